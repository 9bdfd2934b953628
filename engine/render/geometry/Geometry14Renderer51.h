#pragma once
// The Geometry14 renderer of grey plus colour volumes: planes and export add
// the colour channel, shown above the sample threshold; cut image 2 shows every
// colour value; the 3D view renders modes 20-22 and 25-29.

#include "engine/render/geometry/Geometry14Renderer50.h"

namespace quadrel {

class Geometry14Renderer51 : public AcquisitionColorViewRenderer<Geometry14Renderer50, ThresholdedColorChannels> {
public:
    explicit Geometry14Renderer51(FrameBlendState& frameBlend);
    ~Geometry14Renderer51() override;

    [[nodiscard]] uint32_t RenderCutPlane(int16_t planeId, const CutLineView& line) override
    {
        return RenderCutPlaneWith<UnthresholdedColorChannels>(planeId, line, CutSmoothing::WithinWidth);
    }

    [[nodiscard]] uint32_t ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                               int16_t first, int16_t count) override
    {
        return ExtractMaskedSlicesWith<ThresholdedColorChannels>(mask, maskBytes, first, count);
    }
};

}  // namespace quadrel
