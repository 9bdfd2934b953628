/*
 * Adds no behaviour of its own: construction only hands the blend state to the colour base.
 */
#include "engine/render/geometry/Geometry23Renderer52.h"

namespace quadrel {

Geometry23Renderer52::Geometry23Renderer52(FrameBlendState& frameBlend)
    : AcquisitionColorViewRenderer(frameBlend)
{
}

Geometry23Renderer52::~Geometry23Renderer52() = default;

}  // namespace quadrel
