#pragma once
// The viewing transform of a camera at eye looking at centre with the given up
// direction: the rows side, up and minus forward, followed by a move of the
// eye to the origin.

#include <array>

#include "engine/glview/GlApi.h"
#include "engine/maths/VectorMath.h"

namespace quadrel {

// The rotation part as a column-major 4 x 4 matrix, as glMultMatrixd takes it.
[[nodiscard]] std::array<double, 16> LookAtRotation(const Vec3& eye, const Vec3& centre, const Vec3& up);

// Multiplies the current matrix by the rotation, then translates by -eye.
void LookAt(const GlApi& gl, const Vec3& eye, const Vec3& centre, const Vec3& up);

}  // namespace quadrel
