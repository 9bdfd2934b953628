#include "engine/render/geometry/Geometry0Renderer52.h"


namespace quadrel {

Geometry0Renderer52::Geometry0Renderer52(FrameBlendState& frameBlend)
    : Geometry0Renderer50(frameBlend)
{
}

Geometry0Renderer52::~Geometry0Renderer52() = default;

uint32_t Geometry0Renderer52::RenderView(uint32_t flags)
{
    return RenderTwoChannelModes(flags);
}

uint32_t Geometry0Renderer52::RenderPlane(int16_t planeId, float depth)
{
    return RenderPlaneWith<GatedSignedChannels>(planeId, depth);
}

uint32_t Geometry0Renderer52::RenderCutPlane(int16_t planeId, const CutLineView& line)
{
    return RenderCutPlaneWith<GatedSignedChannels>(planeId, line);
}

uint32_t Geometry0Renderer52::ExtractBoxToBuffers(uint8_t* first, uint8_t* second, uint8_t* third)
{
    return ExtractBoxWith<GatedSignedChannels>({first, second, third});
}

}  // namespace quadrel
