#pragma once
// The geometry-0 renderer of grey plus colour volumes: its planes, cut planes
// and box export add the colour channel, kept where it exceeds the sample
// threshold.

#include "engine/render/geometry/Geometry0ChannelRenderer.h"

namespace quadrel {

class Geometry0Renderer51 : public Geometry0ChannelRenderer<ThresholdedColorChannels> {
public:
    explicit Geometry0Renderer51(FrameBlendState& frameBlend);
    ~Geometry0Renderer51() override;
};

}  // namespace quadrel
