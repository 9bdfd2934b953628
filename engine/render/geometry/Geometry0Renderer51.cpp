#include "engine/render/geometry/Geometry0Renderer51.h"


namespace quadrel {

Geometry0Renderer51::Geometry0Renderer51(FrameBlendState& frameBlend)
    : Geometry0Renderer50(frameBlend)
{
}

Geometry0Renderer51::~Geometry0Renderer51() = default;

uint32_t Geometry0Renderer51::RenderView(uint32_t flags)
{
    return RenderTwoChannelModes(flags);
}

uint32_t Geometry0Renderer51::RenderPlane(int16_t planeId, float depth)
{
    return RenderPlaneWith<ThresholdedColorChannels>(planeId, depth);
}

uint32_t Geometry0Renderer51::RenderCutPlane(int16_t planeId, const CutLineView& line)
{
    return RenderCutPlaneWith<ThresholdedColorChannels>(planeId, line);
}

uint32_t Geometry0Renderer51::ExtractBoxToBuffers(uint8_t* first, uint8_t* second, uint8_t* third)
{
    return ExtractBoxWith<ThresholdedColorChannels>({first, second, third});
}

}  // namespace quadrel
