#pragma once
// The renderer of grey volumes stored in acquisition geometry 1 or 4: frames
// fanned about X at the frame radius, lines fanned within each frame from the
// line radius; every sample goes through the two-radius mapping, and the planes
// and cut planes apply the plane invert flag. Its grey 3D view follows the
// geometry-1/4 ray rules; its thick slabs go through the shared slab walk.
// Its planes, box volumes and box export sample through the shared walks with
// the grey channel policy, as do its cut planes and masked slices; the
// two-channel classes derive from it.

#include <cstddef>
#include <cstdint>

#include "engine/render/geometry/AcquisitionViewRenderer.h"
#include "engine/render/geometry/TwoRadiusMapping.h"

namespace quadrel {

class Geometry14Renderer50 : public AcquisitionViewRenderer<TwoRadiusMapping, Geometry14RayRules> {
public:
    explicit Geometry14Renderer50(FrameBlendState& frameBlend);
    ~Geometry14Renderer50() override;

    [[nodiscard]] TwoRadiusMapping SamplingMapping() const override;

    // The cut images of the renderer's cut line, once it is finished; before that
    // (no line, or a line still being drawn) the pair is only cleared. 1 (nothing
    // written without cut images).
    [[nodiscard]] uint32_t RenderCutPlaneC(uint32_t flags) override;
    [[nodiscard]] uint32_t RenderCutPlaneB(uint32_t flags) override;
    [[nodiscard]] uint32_t RenderCutPlaneA(uint32_t flags) override;

    // The thick slab of plane A, B or C at `depth` (plane C's slab mode 0 is the
    // mean of P + s and P - s): the grey image only, whatever the data code. 1;
    // nothing written without the plane's grey image or the grey input.
    [[nodiscard]] uint32_t RenderSlabPlaneA(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderSlabPlaneB(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderSlabPlaneC(uint32_t flags, float depth) override;

    // The cut plane of plane 70, 71 or 72 along `line` with the class's channels:
    // clears the cut pair over the plane's image size, writes one row per visited
    // point and records the size it wrote for the image hand-out. 1; 1 with
    // nothing written when the cut images are missing; 1109 for another plane id;
    // 1108 for a missing input.
    [[nodiscard]] virtual uint32_t RenderCutPlane(int16_t planeId, const CutLineView& line);

    // `count` plane-A slices from depth `first` into box volumes 1-2 (50), 1-3
    // (51) or 1-4 (52) of count x W x H bytes, sampled where the mask (read only
    // inside its maskBytes) is not 0. 1; 1111 for a negative count; 1110 for
    // volumes above the largest box volume; 1108 for a missing input or when
    // memory runs out. Refusals keep the old volumes.
    [[nodiscard]] uint32_t ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                               int16_t first, int16_t count) override;
    [[nodiscard]] bool ExtractsMaskedSlices() const override { return true; }

protected:
    // The cut plane of plane 70, 71 or 72 along the base's cut line.
    [[nodiscard]] uint32_t RenderCutLine(int16_t planeId);
};

}  // namespace quadrel
