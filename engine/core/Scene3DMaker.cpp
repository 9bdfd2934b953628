/*
 * Creates the three parts as local owners first, so those already made are freed if a later
 * allocation throws.
 */
#include "engine/core/Scene3DMaker.h"

#include "engine/core/MeasureGlSceneView.h"

namespace quadrel {

std::unique_ptr<Scene3D> MakeScene3D()
{
    auto manager = std::make_unique<MeasureManager>();
    auto model = std::make_unique<ContourModel3D>(SCENE_DEFAULT_POINTS);
    auto view = std::make_unique<MeasureGlSceneView>();
    return std::make_unique<Scene3D>(std::move(manager), std::move(model), std::move(view));
}

}  // namespace quadrel
