#pragma once
// The renderer of a grey-plus-colour volume on a Cartesian grid (data code 51):
// grey and colour, one byte per voxel each, on one grid, plus the extra volume.
// Its 3D view renders the two-channel modes 20-22 and 25-29 (the grey modes
// through RenderGreyChannel); its planes carry the colour channel in their second
// image, and its box slots carry grey, extra and colour.

#include <cstdint>

#include "engine/render/CartesianColorRenderer.h"

namespace quadrel {

class CartesianRenderer51 : public CartesianColorRenderer {
public:
    explicit CartesianRenderer51(FrameBlendState& frameBlend);
    ~CartesianRenderer51() override;

    // Slots 6, 5, 4: every pixel of the plane's grey image gets the trilinear grey
    // sample, of its second image the trilinear colour sample when above the sample
    // threshold, else 0; both 0 outside the volume. The render box does not limit
    // planes and the plane invert flag is not applied. Results as
    // RenderChannelPlane (1108 also without a colour volume).
    [[nodiscard]] uint32_t RenderPlaneA(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneB(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneC(uint32_t flags, float depth) override;

    // Slot 13: three box volumes, the trilinear grey, extra and colour samples (no
    // threshold); see ExtractChannelBoxes.
    [[nodiscard]] uint32_t ExtractBoxVolumes() override;

    // Slot 15: `grey` gets the trilinear grey sample, `color` the colour sample above
    // the threshold, else 0 (both 0 outside); the third buffer is not used. 1108 when
    // either is null; see ExtractChannelsToBuffers.
    [[nodiscard]] uint32_t ExtractBoxToBuffers(uint8_t* grey, uint8_t* color,
                                               uint8_t* third) override;

private:
    [[nodiscard]] uint32_t RenderPlane(int32_t planeId, float depth);
};

}  // namespace quadrel
