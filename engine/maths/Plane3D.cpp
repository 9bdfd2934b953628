/*
 * Derives a plane from three points and finds where segments cross it. FromPoints must succeed
 * before the queries mean anything, as they work from the stored normal and offset. SignedDistance
 * carries the side test in Straddles, and IntersectSegment uses both to sort out end points on the
 * plane before it interpolates.
 */
#include "engine/maths/Plane3D.h"

#include <cmath>
#include <exception>

namespace quadrel {

namespace {

// Coordinates are compared at a resolution of 1e-12 model units, rounded half away from
// zero. The rounding stays in doubles, so large coordinates cannot overflow an integer.
constexpr double kCoincidenceScale = 1e12;

bool SameCoordinate(double first, double second)
{
    // Both values are rounded to a grid, so 0.4e-12 and 0.6e-12 count as different although they
    // are closer than 1e-12. A NaN equals nothing and passes on to the length test in FromPoints.
    return std::round(first * kCoincidenceScale) == std::round(second * kCoincidenceScale);
}

bool Coincide(const Point3D& first, const Point3D& second)
{
    return SameCoordinate(first.x, second.x) && SameCoordinate(first.y, second.y) &&
           SameCoordinate(first.z, second.z);
}

Vec3 Difference(const Point3D& to, const Point3D& from)
{
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

Point3D Snapped(const Point3D& point)
{
    return {SnapToZero(point.x), SnapToZero(point.y), SnapToZero(point.z)};
}

}  // namespace

double Plane3D::FromPoints(const Point3D& p1, const Point3D& p2, const Point3D& p3)
{
    if (Coincide(p1, p2) || Coincide(p1, p3) || Coincide(p2, p3)) {
        throw std::exception();
    }
    const Vec3 edge1 = Difference(p2, p1);
    const Vec3 edge2 = Difference(p3, p1);
    Vec3 normal{};
    Vec3Cross(normal, edge1, edge2);
    // Written as !(length > 0) so that points with a NaN coordinate are refused as well.
    if (!(Vec3Length(normal) > 0.0)) {
        throw std::exception();
    }
    // Stored after both checks, so a throw leaves the old plane intact.
    normal_ = normal;
    d_ = -(normal[0] * p1.x + normal[1] * p1.y + normal[2] * p1.z);
    const double dot = Vec3Dot(edge1, edge2);
    // The root equals the length of the edges' cross product. For (0, 0, 0), (2, 0, 0), (0, 3, 0)
    // it is sqrt(4 x 9 - 0) = 6, giving an area of 3.
    return 0.5 * std::sqrt(Vec3Dot(edge1, edge1) * Vec3Dot(edge2, edge2) - dot * dot);
}

double Plane3D::SignedDistance(const Point3D& point) const
{
    // The minus sign makes the value negative on the side the normal points to; IntersectSegment
    // relies on that sign.
    return SnapToZero(-(normal_[0] * point.x + normal_[1] * point.y + normal_[2] * point.z + d_));
}

bool Plane3D::Straddles(const Point3D& p, const Point3D& q) const
{
    if (p.x == q.x && p.y == q.y && p.z == q.z) {
        return SignedDistance(p) == 0.0;
    }
    const double distanceP = SignedDistance(p);
    const double distanceQ = SignedDistance(q);
    return distanceP * distanceQ < 0.0 || distanceP == 0.0 || distanceQ == 0.0;
}

std::optional<Point3D> Plane3D::IntersectSegment(const Point3D& p, const Point3D& q) const
{
    if (!Straddles(p, q)) {
        return std::nullopt;
    }
    // q is tested before p, so a segment lying in the plane yields q.
    if (SignedDistance(q) == 0.0) {
        return Snapped(q);
    }
    const double distanceP = SignedDistance(p);
    if (distanceP == 0.0) {
        return Snapped(p);
    }
    const Vec3 direction = Difference(q, p);
    const double denominator =
        normal_[0] * direction[0] + normal_[1] * direction[1] + normal_[2] * direction[2];
    const double inverse = 1.0 / denominator;
    // The crossing lies at p + t x direction with t = distanceP / denominator. For normal (0, 0,
    // 6) and d 0, going from z = 1 to z = -2 gives -6 / -18 = 1/3 and z = 1 - 1 = 0.
    return Point3D{SnapToZero(p.x) + SnapToZero(direction[0] * inverse * distanceP),
                   SnapToZero(p.y) + SnapToZero(direction[1] * inverse * distanceP),
                   SnapToZero(p.z) + SnapToZero(direction[2] * inverse * distanceP)};
}

}  // namespace quadrel
