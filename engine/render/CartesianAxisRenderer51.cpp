/*
 * Sends the uncut grey pass of this renderer to the axis-walk grey loops of its base class.
 */
#include "engine/render/CartesianAxisRenderer51.h"

namespace quadrel {

CartesianAxisRenderer51::CartesianAxisRenderer51(FrameBlendState& frameBlend)
    : CartesianAxisBase(frameBlend)
{
}

CartesianAxisRenderer51::~CartesianAxisRenderer51() = default;

uint32_t CartesianAxisRenderer51::RenderGreyChannel(uint32_t flags)
{
    return RenderAxisGrey(flags);
}

}  // namespace quadrel
