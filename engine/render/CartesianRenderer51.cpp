/*
 * Serves the grey-plus-colour renderer's plane and box slots by naming, for the shared channel
 * templates, which volumes to read, in what order and by which rule.
 */
#include "engine/render/CartesianRenderer51.h"

#include "engine/render/CartesianChannelSlots.h"

namespace quadrel {

CartesianRenderer51::CartesianRenderer51(FrameBlendState& frameBlend)
    : CartesianColorRenderer(frameBlend, ColorFamily::GreyColor)
{
}

CartesianRenderer51::~CartesianRenderer51() = default;

uint32_t CartesianRenderer51::RenderPlaneA(uint32_t, float depth)
{
    return RenderPlane(PLANE_A, depth);
}

uint32_t CartesianRenderer51::RenderPlaneB(uint32_t, float depth)
{
    return RenderPlane(PLANE_B, depth);
}

uint32_t CartesianRenderer51::RenderPlaneC(uint32_t, float depth)
{
    return RenderPlane(PLANE_C, depth);
}

uint32_t CartesianRenderer51::RenderPlane(int32_t planeId, float depth)
{
    // Read rules and volume groups pair up by position: grey is read plainly, colour through the
    // threshold. Reordering one list alone would threshold the grey instead.
    return RenderChannelPlane<ChannelRead::Trilinear, ChannelRead::AboveThreshold>(
        planeId, depth, {{{GreyVolume()}, {ColorVolume()}}});
}

uint32_t CartesianRenderer51::ExtractBoxVolumes()
{
    return ExtractChannelBoxes<ChannelRead::Trilinear, ChannelRead::Trilinear,
                               ChannelRead::Trilinear>(
        {{{GreyVolume()}, {ExtraVolume()}, {ColorVolume()}}});
}

uint32_t CartesianRenderer51::ExtractBoxToBuffers(uint8_t* grey, uint8_t* color, uint8_t*)
{
    // The buffers follow the order of the volume groups, and two channels leave nothing for the
    // third.
    return ExtractChannelsToBuffers<ChannelRead::Trilinear, ChannelRead::AboveThreshold>(
        {{{GreyVolume()}, {ColorVolume()}}}, {grey, color});
}

}  // namespace quadrel
