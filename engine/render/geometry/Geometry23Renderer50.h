#pragma once
// The renderer of grey volumes stored in acquisition geometry 2 or 3: parallel
// frames one unit apart, lines fanned from one centre (2) or side by side (3);
// every sample goes through the geometry-2/3 mapping, and the planes ignore the
// plane invert flag. Its grey 3D view follows the geometry-2/3 ray rules.
// Its planes and box export sample through the shared walks with the grey
// channel policy; the two-channel classes derive from it.

#include "engine/render/geometry/AcquisitionViewRenderer.h"
#include "engine/render/geometry/Geometry23Mapping.h"

namespace quadrel {

class Geometry23Renderer50 : public AcquisitionViewRenderer<Geometry23Mapping, Geometry23RayRules> {
public:
    explicit Geometry23Renderer50(FrameBlendState& frameBlend);
    ~Geometry23Renderer50() override;

    [[nodiscard]] Geometry23Mapping SamplingMapping() const override;
};

}  // namespace quadrel
