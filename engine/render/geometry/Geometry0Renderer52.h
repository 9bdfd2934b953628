#pragma once
// The geometry-0 renderer of grey plus signed colour volumes (128 = zero): its
// planes, cut planes and box export add the signed channel, shown where the
// colour byte of the cell exceeds 2 and the value lies farther than the sample
// threshold from 128; its two-channel 3D modes split the signed values into their
// two sides by the split tables it builds when made.

#include <array>
#include <cstdint>

#include "engine/render/geometry/Geometry0ChannelRenderer.h"

namespace quadrel {

class Geometry0Renderer52
    : public Geometry0ChannelRenderer<GatedSignedChannels, GatedSignedChannels> {
public:
    explicit Geometry0Renderer52(FrameBlendState& frameBlend);
    ~Geometry0Renderer52() override;

protected:
    [[nodiscard]] SignedSplit Split() const override;

private:
    // Magnitudes of the low side (0..127) and of the high side (129..255).
    std::array<int32_t, 256> lowSide_{};
    std::array<int32_t, 256> highSide_{};
};

}  // namespace quadrel
