/*
 * Construction only passes the frame blend state on; the header's overrides choose the channels.
 */
#include "engine/render/geometry/Geometry14Renderer52.h"

namespace quadrel {

Geometry14Renderer52::Geometry14Renderer52(FrameBlendState& frameBlend)
    : AcquisitionColorViewRenderer(frameBlend)
{
}

Geometry14Renderer52::~Geometry14Renderer52() = default;

}  // namespace quadrel
