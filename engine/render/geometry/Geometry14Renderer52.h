#pragma once
// The Geometry14 renderer of grey plus signed colour volumes (128 = zero): planes and export
// add the signed channel, shown where the colour byte of the cell exceeds 2 and the value lies
// farther than the sample threshold from 128; the 3D view renders modes 20-22 and 25-29.

#include "engine/render/geometry/Geometry14Renderer50.h"

namespace quadrel {

class Geometry14Renderer52 : public AcquisitionColorViewRenderer<Geometry14Renderer50, GatedSignedChannels> {
public:
    explicit Geometry14Renderer52(FrameBlendState& frameBlend);
    ~Geometry14Renderer52() override;

    [[nodiscard]] uint32_t RenderCutPlane(int16_t planeId, const CutLineView& line) override
    {
        return RenderCutPlaneWith<GatedSignedChannels>(planeId, line, CutSmoothing::WithinWidth);
    }

    [[nodiscard]] uint32_t ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                               int16_t first, int16_t count) override
    {
        return ExtractMaskedSlicesWith<GatedSignedChannels>(mask, maskBytes, first, count);
    }
};

}  // namespace quadrel
