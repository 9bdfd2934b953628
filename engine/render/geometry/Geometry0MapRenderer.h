#pragma once
// The geometry-0 renderer of volumes with precomputed sample maps: the grey class
// Geometry0Renderer50 with the mapped planes and the mapped 3D view, whose mode 0
// composites every flagged entry from the box's near side on.

#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/SampleMapRenderer.h"

namespace quadrel {

class Geometry0MapRenderer
    : public SampleMapRenderer<Geometry0Renderer50, MappedCompositeStart::EveryEntry> {
public:
    explicit Geometry0MapRenderer(FrameBlendState& frameBlend);
    ~Geometry0MapRenderer() override;
};

}  // namespace quadrel
