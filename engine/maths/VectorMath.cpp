/*
 * Snaps near-zero doubles to an exact zero and computes the length, dot product and cross product
 * of three-component vectors, with no shared state.
 */
#include "engine/maths/VectorMath.h"

#include <cmath>

namespace quadrel {

namespace {

constexpr double kSnapThreshold = 1e-11;

}  // namespace

double SnapToZero(double value)
{
    // A NaN fails both comparisons and is returned unchanged.
    if (value > -kSnapThreshold && value < kSnapThreshold) {
        return 0.0;
    }
    return value;
}

double Vec3Length(const Vec3& vector)
{
    return std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
}

double Vec3Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Vec3Cross(Vec3& out, const Vec3& a, const Vec3& b)
{
    const Vec3 cross = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                        a[0] * b[1] - a[1] * b[0]};
    out = cross;
}

}  // namespace quadrel
