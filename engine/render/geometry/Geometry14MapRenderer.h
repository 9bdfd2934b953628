#pragma once
// The geometry 1/4 renderer of volumes with precomputed sample maps: the grey
// class Geometry14Renderer50 with the mapped planes and the mapped 3D view, whose
// mode 0 searches every fourth entry for the first one either volume shows and
// composites from three entries before it (a stretch lying wholly between two
// searched entries is passed over).

#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/SampleMapRenderer.h"

namespace quadrel {

class Geometry14MapRenderer
    : public SampleMapRenderer<Geometry14Renderer50, MappedCompositeStart::CoarseSearch> {
public:
    explicit Geometry14MapRenderer(FrameBlendState& frameBlend);
    ~Geometry14MapRenderer() override;
};

}  // namespace quadrel
