/*
 * Sends the uncut grey pass of the signed-colour renderer to the axis-walk grey loops of its base.
 */
#include "engine/render/CartesianAxisRenderer52.h"

namespace quadrel {

CartesianAxisRenderer52::CartesianAxisRenderer52(FrameBlendState& frameBlend)
    : CartesianAxisBase(frameBlend)
{
}

CartesianAxisRenderer52::~CartesianAxisRenderer52() = default;

uint32_t CartesianAxisRenderer52::RenderGreyChannel(uint32_t flags)
{
    return RenderAxisGrey(flags);
}

}  // namespace quadrel
