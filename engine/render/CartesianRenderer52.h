#pragma once
// The renderer of a grey-plus-signed-colour volume on a Cartesian grid (data code
// 52): grey, a colour gate and a signed colour channel, one byte per voxel each,
// plus the extra volume. A position is coloured where the gate voxel at its cell's
// first corner is above 2; a signed byte carries a magnitude on one side of the
// neutral byte 128, decoded only by the split tables this class fills once.
// Its 3D view renders the two-channel modes 20-22 and 25-29 with signed images
// (the grey modes through RenderGreyChannel); its planes carry the signed channel
// in their second image, and its box slots carry every channel.

#include <array>
#include <cstdint>

#include "engine/render/CartesianColorRenderer.h"

namespace quadrel {

class CartesianRenderer52 : public CartesianColorRenderer {
public:
    // Fills the split tables: low side 127 - s for s = 0..127, high side s - 128 for
    // s = 128..255, 0 elsewhere.
    explicit CartesianRenderer52(FrameBlendState& frameBlend);
    ~CartesianRenderer52() override;

    // Slots 6, 5, 4: the grey image gets the trilinear grey sample, the second image
    // the signed sample where the gate holds and it lies farther than the sample
    // threshold from 128, else 128; outside the volume 0 and 128. Results as
    // RenderChannelPlane (1108 also without a gate or signed volume).
    [[nodiscard]] uint32_t RenderPlaneA(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneB(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneC(uint32_t flags, float depth) override;

    // Slot 13: four box volumes, the trilinear grey and extra samples, the gate voxel
    // (not interpolated) and the trilinear signed sample (no gate, no threshold;
    // border and outside 128); see ExtractChannelBoxes.
    [[nodiscard]] uint32_t ExtractBoxVolumes() override;

    // Slot 15: the trilinear grey sample, the gate voxel and the signed sample under
    // the plane rule (outside 0, 0, 128). 1108 when any buffer is null; see
    // ExtractChannelsToBuffers.
    [[nodiscard]] uint32_t ExtractBoxToBuffers(uint8_t* grey, uint8_t* gate,
                                               uint8_t* signedColor) override;

    [[nodiscard]] const std::array<int32_t, 256>& LowSideTable() const { return lowSide_; }
    [[nodiscard]] const std::array<int32_t, 256>& HighSideTable() const { return highSide_; }

protected:
    [[nodiscard]] SignedSplit Split() const override;

private:
    [[nodiscard]] uint32_t RenderPlane(int32_t planeId, float depth);

    std::array<int32_t, 256> lowSide_{};
    std::array<int32_t, 256> highSide_{};
};

}  // namespace quadrel
