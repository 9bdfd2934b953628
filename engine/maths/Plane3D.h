#pragma once
// A plane a x + b y + c z + d = 0 through three points, used to cut the
// measurement meshes with section planes. The normal (a, b, c) is the cross
// product of two triangle edges and is not normalised, so signed distances
// scale with the triangle.

#include <optional>

#include "engine/maths/Point3D.h"
#include "engine/maths/VectorMath.h"

namespace quadrel {

class Plane3D {
public:
    // Makes this the plane through p1, p2, p3 and returns the triangle's area. Throws
    // std::exception (no message) when two points coincide (equal to 1e-12 in every
    // coordinate) or the three are collinear; the plane is then unchanged.
    double FromPoints(const Point3D& p1, const Point3D& p2, const Point3D& p3);
    // -(a x + b y + c z + d), snapped to 0.0 within 1e-11.
    [[nodiscard]] double SignedDistance(const Point3D& point) const;
    // True when p and q lie on different sides of the plane or either lies on it; for p
    // equal to q, whether that point lies on it.
    [[nodiscard]] bool Straddles(const Point3D& p, const Point3D& q) const;
    // The point where the segment p q meets the plane (an end point on the plane is taken
    // as it is), or nothing when the segment does not reach the plane.
    [[nodiscard]] std::optional<Point3D> IntersectSegment(const Point3D& p, const Point3D& q) const;

    // (a, b, c).
    [[nodiscard]] const Vec3& Normal() const { return normal_; }
    [[nodiscard]] double D() const { return d_; }

private:
    Vec3 normal_{};
    double d_ = 0.0;
};

}  // namespace quadrel
