#pragma once
// Three-double vectors of the geometry code, and the snap that replaces
// results within 1e-11 of zero by an exact 0.0 so that right angles and
// points on a line or plane give exact zeros.

#include <array>

namespace quadrel {

using Vec3 = std::array<double, 3>;

// 0.0 for a value strictly between -1e-11 and 1e-11; the value itself otherwise.
[[nodiscard]] double SnapToZero(double value);

// sqrt(x^2 + y^2 + z^2).
[[nodiscard]] double Vec3Length(const Vec3& vector);
// a_x b_x + a_y b_y + a_z b_z.
[[nodiscard]] double Vec3Dot(const Vec3& a, const Vec3& b);
// out = a x b; out may be a or b.
void Vec3Cross(Vec3& out, const Vec3& a, const Vec3& b);

}  // namespace quadrel
