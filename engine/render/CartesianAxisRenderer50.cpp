/*
 * Supplies only construction and destruction; rendering and cutting come from CartesianAxisBase
 * for data code 50.
 */
#include "engine/render/CartesianAxisRenderer50.h"

namespace quadrel {

CartesianAxisRenderer50::CartesianAxisRenderer50(FrameBlendState& frameBlend)
    : CartesianAxisBase(frameBlend)
{
}

CartesianAxisRenderer50::~CartesianAxisRenderer50() = default;

}  // namespace quadrel
