#pragma once
// The geometry-0 renderers of two-channel volumes share everything but the
// channel policy: planes, cut planes and box export write the policy's second
// channel; the grey 3D view is the grey class's, reached by a qualified call of
// Geometry0Renderer50::RenderView (the engine's grey-channel render).

#include <cstdint>

#include "engine/core/GreyChannelRenderer.h"
#include "engine/render/geometry/Geometry0Renderer50.h"

namespace quadrel {

template <typename Channels>
class Geometry0ChannelRenderer : public Geometry0Renderer50, public GreyChannelRenderer {
public:
    using Geometry0Renderer50::Geometry0Renderer50;

    // Grey modes 0-17 on the grey channel alone.
    [[nodiscard]] uint32_t RenderGreyChannel(uint32_t flags) override
    {
        return Geometry0Renderer50::RenderView(flags);
    }

    // Two-channel modes 20-22 and 25-29: 1108, their passes are not built yet; any
    // other mode 1109. The pass quality is set first.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override
    {
        return RenderTwoChannelModes(flags);
    }

    [[nodiscard]] uint32_t RenderPlane(int16_t planeId, float depth) override
    {
        return RenderPlaneWith<Channels>(planeId, depth);
    }

    [[nodiscard]] uint32_t RenderCutPlane(int16_t planeId, const CutLineView& line) override
    {
        return RenderCutPlaneWith<Channels>(planeId, line);
    }

    [[nodiscard]] uint32_t ExtractBoxToBuffers(uint8_t* first, uint8_t* second,
                                               uint8_t* third) override
    {
        return ExtractBoxWith<Channels>({first, second, third});
    }
};

}  // namespace quadrel
