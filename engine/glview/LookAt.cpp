/*
 * Builds a camera basis from two cross products and multiplies it into the current GL matrix. The
 * translation comes second in the calls so that GL applies it to points first.
 */
#include "engine/glview/LookAt.h"

#include <cmath>

namespace quadrel {

namespace {

Vec3 Normalised(const Vec3& v)
{
    const double length = Vec3Length(v);
    // A zero vector comes back unchanged, so an eye equal to the centre causes no division by
    // zero.
    if (length == 0.0) {
        return v;
    }
    return {v[0] / length, v[1] / length, v[2] / length};
}

}  // namespace

std::array<double, 16> LookAtRotation(const Vec3& eye, const Vec3& centre, const Vec3& up)
{
    const Vec3 forward = Normalised({centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]});
    Vec3 side{};
    Vec3Cross(side, forward, up);
    side = Normalised(side);
    Vec3 trueUp{};
    Vec3Cross(trueUp, side, forward);
    // Rows side, up, -forward, stored column by column.
    return {side[0], trueUp[0], -forward[0], 0.0, side[1], trueUp[1], -forward[1], 0.0,
            side[2], trueUp[2], -forward[2], 0.0, 0.0,     0.0,       0.0,         1.0};
}

void LookAt(const GlApi& gl, const Vec3& eye, const Vec3& centre, const Vec3& up)
{
    const std::array<double, 16> rotation = LookAtRotation(eye, centre, up);
    gl.MultMatrixd(rotation.data());
    gl.Translated(-eye[0], -eye[1], -eye[2]);
}

}  // namespace quadrel
