/*
 * Construction only passes the frame blend state on; the class adds no state.
 */
#include "engine/render/geometry/Geometry0MapRenderer.h"

namespace quadrel {

Geometry0MapRenderer::Geometry0MapRenderer(FrameBlendState& frameBlend)
    : SampleMapRenderer(frameBlend)
{
}

Geometry0MapRenderer::~Geometry0MapRenderer() = default;

}  // namespace quadrel
