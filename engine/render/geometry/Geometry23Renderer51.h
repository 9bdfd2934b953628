#pragma once
// The Geometry23 renderer of grey plus colour volumes: planes and export add the colour
// channel, shown above the sample threshold; the 3D view renders modes 20-22 and 25-29.

#include "engine/render/geometry/Geometry23Renderer50.h"

namespace quadrel {

class Geometry23Renderer51 : public AcquisitionColorViewRenderer<Geometry23Renderer50, ThresholdedColorChannels> {
public:
    explicit Geometry23Renderer51(FrameBlendState& frameBlend);
    ~Geometry23Renderer51() override;
};

}  // namespace quadrel
