#pragma once
// The geometry-0 renderer of grey plus signed colour volumes (128 = zero): its
// planes, cut planes and box export add the signed channel, shown where the
// colour byte of the cell exceeds 2 and the value lies farther than the sample
// threshold from 128. The grey 3D view is the grey class's.

#include <cstdint>

#include "engine/render/geometry/Geometry0Renderer50.h"

namespace quadrel {

class Geometry0Renderer52 : public Geometry0Renderer50 {
public:
    explicit Geometry0Renderer52(FrameBlendState& frameBlend);
    ~Geometry0Renderer52() override;

    // Two-channel modes 20-22 and 25-29: 1108, their passes are not built yet; any
    // other mode 1109. The pass quality is set first.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override;
    [[nodiscard]] uint32_t RenderPlane(int16_t planeId, float depth) override;
    [[nodiscard]] uint32_t RenderCutPlane(int16_t planeId, const CutLineView& line) override;
    [[nodiscard]] uint32_t ExtractBoxToBuffers(uint8_t* first, uint8_t* second,
                                               uint8_t* third) override;
};

}  // namespace quadrel
