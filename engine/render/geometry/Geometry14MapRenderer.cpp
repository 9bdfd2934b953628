/*
 * Construction only passes the frame blend state on; the start rule is a template argument.
 */
#include "engine/render/geometry/Geometry14MapRenderer.h"

namespace quadrel {

Geometry14MapRenderer::Geometry14MapRenderer(FrameBlendState& frameBlend)
    : SampleMapRenderer(frameBlend)
{
}

Geometry14MapRenderer::~Geometry14MapRenderer() = default;

}  // namespace quadrel
