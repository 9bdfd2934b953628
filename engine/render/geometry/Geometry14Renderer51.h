#pragma once
// The Geometry14 renderer of grey plus colour volumes: planes and export add the colour channel, shown above the sample threshold.

#include "engine/render/geometry/Geometry14Renderer50.h"

namespace quadrel {

class Geometry14Renderer51 : public AcquisitionChannelRenderer<Geometry14Renderer50, ThresholdedColorChannels> {
public:
    explicit Geometry14Renderer51(FrameBlendState& frameBlend);
    ~Geometry14Renderer51() override;
};

}  // namespace quadrel
