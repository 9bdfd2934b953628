#pragma once
// The renderer of grey volumes stored in acquisition geometry 1 or 4: frames
// fanned about X at the frame radius, lines fanned within each frame from the
// line radius; every sample goes through the two-radius mapping, and the planes
// apply the plane invert flag.
// Its planes and box export sample through the shared walks with the grey
// channel policy; the two-channel classes derive from it.

#include "engine/render/geometry/AcquisitionFamilyRenderer.h"
#include "engine/render/geometry/TwoRadiusMapping.h"

namespace quadrel {

class Geometry14Renderer50 : public AcquisitionFamilyRenderer<TwoRadiusMapping> {
public:
    explicit Geometry14Renderer50(FrameBlendState& frameBlend);
    ~Geometry14Renderer50() override;

    [[nodiscard]] TwoRadiusMapping SamplingMapping() const override;
};

}  // namespace quadrel
