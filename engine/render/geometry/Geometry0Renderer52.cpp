/*
 * Fills the two signed-split tables once, at construction; Split hands out pointers into them,
 * valid only while this renderer lives.
 */
#include "engine/render/geometry/Geometry0Renderer52.h"

#include "engine/render/LookupTables.h"

namespace quadrel {

Geometry0Renderer52::Geometry0Renderer52(FrameBlendState& frameBlend)
    : Geometry0ChannelRenderer(frameBlend)
{
    static_cast<void>(BuildSignedSplitTables(lowSide_.data(), highSide_.data()));
}

Geometry0Renderer52::~Geometry0Renderer52() = default;

SignedSplit Geometry0Renderer52::Split() const
{
    return {lowSide_.data(), highSide_.data()};
}

}  // namespace quadrel
