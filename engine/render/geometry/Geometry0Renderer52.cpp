#include "engine/render/geometry/Geometry0Renderer52.h"

namespace quadrel {

Geometry0Renderer52::Geometry0Renderer52(FrameBlendState& frameBlend)
    : Geometry0ChannelRenderer(frameBlend)
{
}

Geometry0Renderer52::~Geometry0Renderer52() = default;

}  // namespace quadrel
