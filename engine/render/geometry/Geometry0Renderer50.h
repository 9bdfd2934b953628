#pragma once
// The renderer of grey volumes stored in acquisition geometry 0: lines side by
// side along the model's X axis, frames fanned about it. Every sample goes
// through the geometry-0 mapping; the section planes (grey inverted when asked),
// box volumes, box export, masked slices and the cut planes along the base's cut
// line through the family's shared walks with the grey channel policy, the thick
// slabs through the slab walk, the 3D view (grey modes 0-17) through the
// acquisition ray engine. The two-channel classes derive from this one and keep
// its grey 3D view and its slabs.
//
// Images stay bottom-up as the base stores them: planes 70 and 71 put view
// coordinate c = height - 1 - r on buffer row r, plane 72 puts b = r there.

#include <cstdint>

#include "engine/render/geometry/AcquisitionFamilyRenderer.h"
#include "engine/render/geometry/Geometry0Mapping.h"

namespace quadrel {

class Geometry0Renderer50 : public AcquisitionFamilyRenderer<Geometry0Mapping> {
public:
    explicit Geometry0Renderer50(FrameBlendState& frameBlend);
    ~Geometry0Renderer50() override;

    // The mapping constants of the current geometry and lookups.
    [[nodiscard]] Geometry0Mapping SamplingMapping() const override;

    // Grey modes 0-17. Sets the pass quality (1.0 when the flags' low 16 bits are
    // non-zero, else 0.96) before the mode is tested. 1; 1109 for another mode or
    // for low bits other than 0 and 1; 1111 for a box beyond the ray limits; 1108
    // for missing images, inputs or pass buffers (nothing written).
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override;

    // The cut images of the base's cut line, once it is finished; before that (no
    // line, or a line still being drawn) the pair is only cleared. 1 (nothing
    // written without cut images).
    [[nodiscard]] uint32_t RenderCutPlaneC(uint32_t flags) override;
    [[nodiscard]] uint32_t RenderCutPlaneB(uint32_t flags) override;
    [[nodiscard]] uint32_t RenderCutPlaneA(uint32_t flags) override;

    // The thick slab of plane A, B or C at `depth`: the grey image only, whatever
    // the data code. 1; nothing written without the plane's grey image or the
    // grey input.
    [[nodiscard]] uint32_t RenderSlabPlaneA(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderSlabPlaneB(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderSlabPlaneC(uint32_t flags, float depth) override;

    // The cut plane of plane 70, 71 or 72 along `line` with the class's channels,
    // flagged rows averaged within the width bound. 1; 1 with nothing written when
    // the cut images are missing; 1109 for another plane id; 1108 for a missing
    // input.
    [[nodiscard]] virtual uint32_t RenderCutPlane(int16_t planeId, const CutLineView& line);

    // Masked plane-A slices into box volumes 1-2; see ExtractMaskedSlicesWith.
    [[nodiscard]] uint32_t ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                               int16_t first, int16_t count) override;
    [[nodiscard]] bool ExtractsMaskedSlices() const override { return true; }

protected:
    // The flag bits that choose the quality (0 preview, 1 full) and the pass scale
    // of a preview.
    static constexpr uint32_t kQualityMask = 0xFFFFu;
    static constexpr double kPreviewScale = 0.96;

    // The grey pass of mode `mode` with the flags' quality; the caller has set the
    // pass quality.
    [[nodiscard]] uint32_t RenderGreyModes(uint32_t flags);

private:
    [[nodiscard]] uint32_t RenderCutLine(int16_t planeId);
};

}  // namespace quadrel
