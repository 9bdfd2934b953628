#include "engine/glview/OrientationRenderer.h"

namespace quadrel {

OrientationRenderer::~OrientationRenderer() = default;

}  // namespace quadrel
