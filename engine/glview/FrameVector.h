#pragma once
// One axis of the oblique frame: x, y, z and a homogeneous w (1.0 unless
// snapped). Normalising refuses a vector too short to have a direction.

#include <array>
#include <cstdint>

#include "engine/maths/VectorMath.h"

namespace quadrel {

class FrameVector {
public:
    // x, y, z from the values; w = 1.0.
    void Set(double x, double y, double z);
    // ERR_OK after scaling x, y, z to unit length; ERR_VECTOR_TOO_SHORT, with nothing
    // changed, when x^2 + y^2 + z^2 is below 1e-11 or not finite.
    [[nodiscard]] uint32_t Normalize();
    // (x, y, z) = a x b; w is kept.
    void SetCross(const Vec3& a, const Vec3& b);
    // Each of x, y, z, w strictly between -1e-11 and 1e-11 becomes 0.0.
    void SnapSmall();
    // x, y, z, w.
    void CopyTo(std::array<double, 4>& out) const;

    [[nodiscard]] Vec3 Xyz() const { return {x_, y_, z_}; }

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
    double w_ = 1.0;
};

}  // namespace quadrel
