#pragma once
// The geometry-0 renderer of grey plus signed colour volumes (128 = zero): its
// planes, cut planes and box export add the signed channel, shown where the
// colour byte of the cell exceeds 2 and the value lies farther than the sample
// threshold from 128.

#include "engine/render/geometry/Geometry0ChannelRenderer.h"

namespace quadrel {

class Geometry0Renderer52 : public Geometry0ChannelRenderer<GatedSignedChannels> {
public:
    explicit Geometry0Renderer52(FrameBlendState& frameBlend);
    ~Geometry0Renderer52() override;
};

}  // namespace quadrel
