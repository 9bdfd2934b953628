#pragma once
// The measurement scene as the message layer creates it: a manager, a
// contour model for 40 points per contour and the GL view.

#include <memory>

#include "engine/core/Scene3D.h"

namespace quadrel {

// Raises std::bad_alloc when any part cannot be allocated; nothing is kept then.
[[nodiscard]] std::unique_ptr<Scene3D> MakeScene3D();

}  // namespace quadrel
