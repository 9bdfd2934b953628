/*
 * Holds the arithmetic of one frame axis: setting, crossing, normalising and snapping work on the
 * stored components, and CopyTo hands them out with w. Normalize and SetCross leave w alone.
 */
#include "engine/glview/FrameVector.h"

#include <cmath>

#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

constexpr double kShortestSquaredLength = 1e-11;

}  // namespace

void FrameVector::Set(double x, double y, double z)
{
    x_ = x;
    y_ = y;
    z_ = z;
    w_ = 1.0;
}

uint32_t FrameVector::Normalize()
{
    const double squaredLength = x_ * x_ + y_ * y_ + z_ * z_;
    // A NaN or infinite length has no direction either; a NaN fails both comparisons.
    if (!(squaredLength >= kShortestSquaredLength) || !std::isfinite(squaredLength)) {
        return ERR_VECTOR_TOO_SHORT;
    }
    // The root is above zero here: (3, 0, 4) has squared length 25 and factor 0.2, and becomes
    // (0.6, 0, 0.8).
    const double inverseLength = 1.0 / std::sqrt(squaredLength);
    x_ *= inverseLength;
    y_ *= inverseLength;
    z_ *= inverseLength;
    return ERR_OK;
}

void FrameVector::SetCross(const Vec3& a, const Vec3& b)
{
    Vec3 cross{};
    Vec3Cross(cross, a, b);
    x_ = cross[0];
    y_ = cross[1];
    z_ = cross[2];
}

void FrameVector::SnapSmall()
{
    x_ = SnapToZero(x_);
    y_ = SnapToZero(y_);
    z_ = SnapToZero(z_);
    w_ = SnapToZero(w_);
}

void FrameVector::CopyTo(std::array<double, 4>& out) const
{
    out = {x_, y_, z_, w_};
}

}  // namespace quadrel
