#include "engine/core/Scene3DMaker.h"

namespace quadrel {

std::unique_ptr<Scene3D> MakeScene3D()
{
    auto manager = std::make_unique<MeasureManager>();
    auto model = std::make_unique<ContourModel3D>(SCENE_DEFAULT_POINTS);
    return std::make_unique<Scene3D>(std::move(manager), std::move(model), nullptr);
}

}  // namespace quadrel
