/*
 * Passes the grey, extra, gate and signed colour volumes to the shared channel templates, which do
 * the sampling for planes and boxes. ColorVolume() is the gate here and SecondColorVolume() the
 * signed channel. The constructor fills the split tables before Split() can hand them out.
 */
#include "engine/render/CartesianRenderer52.h"

#include "engine/render/CartesianChannelSlots.h"
#include "engine/render/LookupTables.h"

namespace quadrel {

CartesianRenderer52::CartesianRenderer52(FrameBlendState& frameBlend)
    : CartesianColorRenderer(frameBlend, ColorFamily::SignedColor)
{
    // For example, byte 100 gives low 27 and high 0, byte 200 low 0 and high 72.
    static_cast<void>(BuildSignedSplitTables(lowSide_.data(), highSide_.data()));
}

CartesianRenderer52::~CartesianRenderer52() = default;

SignedSplit CartesianRenderer52::Split() const
{
    // These point into this object's own arrays, so they must not be used after the renderer is
    // gone.
    return {lowSide_.data(), highSide_.data()};
}

uint32_t CartesianRenderer52::RenderPlaneA(uint32_t, float depth)
{
    return RenderPlane(PLANE_A, depth);
}

uint32_t CartesianRenderer52::RenderPlaneB(uint32_t, float depth)
{
    return RenderPlane(PLANE_B, depth);
}

uint32_t CartesianRenderer52::RenderPlaneC(uint32_t, float depth)
{
    return RenderPlane(PLANE_C, depth);
}

uint32_t CartesianRenderer52::RenderPlane(int32_t planeId, float depth)
{
    // The gated read takes the signed volume first and its gate second.
    return RenderChannelPlane<ChannelRead::Trilinear, ChannelRead::GatedSigned>(
        planeId, depth, {{{GreyVolume()}, {SecondColorVolume(), ColorVolume()}}});
}

uint32_t CartesianRenderer52::ExtractBoxVolumes()
{
    return ExtractChannelBoxes<ChannelRead::Trilinear, ChannelRead::Trilinear,
                               ChannelRead::GateVoxel, ChannelRead::SignedTrilinear>(
        {{{GreyVolume()}, {ExtraVolume()}, {ColorVolume()}, {SecondColorVolume()}}});
}

uint32_t CartesianRenderer52::ExtractBoxToBuffers(uint8_t* grey, uint8_t* gate,
                                                  uint8_t* signedColor)
{
    return ExtractChannelsToBuffers<ChannelRead::Trilinear, ChannelRead::GateVoxel,
                                    ChannelRead::GatedSigned>(
        {{{GreyVolume()}, {ColorVolume()}, {SecondColorVolume(), ColorVolume()}}},
        {grey, gate, signedColor});
}

}  // namespace quadrel
