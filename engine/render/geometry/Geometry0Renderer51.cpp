/*
 * Construction only passes the frame blend state on; the template base chooses the channels.
 */
#include "engine/render/geometry/Geometry0Renderer51.h"

namespace quadrel {

Geometry0Renderer51::Geometry0Renderer51(FrameBlendState& frameBlend)
    : Geometry0ChannelRenderer(frameBlend)
{
}

Geometry0Renderer51::~Geometry0Renderer51() = default;

}  // namespace quadrel
