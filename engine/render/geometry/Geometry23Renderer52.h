#pragma once
// The Geometry23 renderer of grey plus signed colour volumes (128 = zero): planes and export
// add the signed channel, shown where the colour byte of the cell exceeds 2 and the value lies
// farther than the sample threshold from 128; the 3D view renders modes 20-22 and 25-29.

#include "engine/render/geometry/Geometry23Renderer50.h"

namespace quadrel {

class Geometry23Renderer52 : public AcquisitionColorViewRenderer<Geometry23Renderer50, GatedSignedChannels> {
public:
    explicit Geometry23Renderer52(FrameBlendState& frameBlend);
    ~Geometry23Renderer52() override;
};

}  // namespace quadrel
