/*
 * Construction only passes the frame blend state on; the header's overrides choose the channels.
 */
#include "engine/render/geometry/Geometry14Renderer51.h"

namespace quadrel {

Geometry14Renderer51::Geometry14Renderer51(FrameBlendState& frameBlend)
    : AcquisitionColorViewRenderer(frameBlend)
{
}

Geometry14Renderer51::~Geometry14Renderer51() = default;

}  // namespace quadrel
