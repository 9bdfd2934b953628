/*
 * Adds no behaviour of its own: construction only hands the blend state to the colour base.
 */
#include "engine/render/geometry/Geometry23Renderer51.h"

namespace quadrel {

Geometry23Renderer51::Geometry23Renderer51(FrameBlendState& frameBlend)
    : AcquisitionColorViewRenderer(frameBlend)
{
}

Geometry23Renderer51::~Geometry23Renderer51() = default;

}  // namespace quadrel
