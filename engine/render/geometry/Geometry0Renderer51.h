#pragma once
// The geometry-0 renderer of grey plus colour volumes: its planes and box export
// add the colour channel, kept where it exceeds the sample threshold; its cut
// images show every colour value; its box volumes and masked slices add the
// colour fetch.

#include "engine/render/geometry/Geometry0ChannelRenderer.h"

namespace quadrel {

class Geometry0Renderer51
    : public Geometry0ChannelRenderer<ThresholdedColorChannels, UnthresholdedColorChannels> {
public:
    explicit Geometry0Renderer51(FrameBlendState& frameBlend);
    ~Geometry0Renderer51() override;
};

}  // namespace quadrel
