/*
 * Gives SceneView's virtual destructor its one out-of-line definition, with defaulted behaviour.
 */
#include "engine/core/SceneView.h"

namespace quadrel {

SceneView::~SceneView() = default;

}  // namespace quadrel
