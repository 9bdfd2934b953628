/*
 * Turns a plane code into axis indices, spans the plane with three points, intersects the mesh's
 * edges with it and orders the hits into a polygon. Area and Contains take their points in stored
 * order and join the last to the first, so they depend on the sorting that ends Cut. No state is
 * kept between calls.
 */
#include "engine/measure/MeshSection.h"

#include <algorithm>
#include <cmath>

#include "engine/exceptions/qexException.h"
#include "engine/maths/Plane3D.h"
#include "engine/measure/ContourMesh.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// Normal axis and the two in-plane axes of each plane code.
struct PlaneAxes {
    size_t Normal;
    size_t U;
    size_t V;
};

PlaneAxes AxesOf(int32_t planeCode)
{
    switch (planeCode) {
        case SCENE_PLANE_Z:
            return {2, 0, 1};
        case SCENE_PLANE_X:
            return {0, 1, 2};
        case SCENE_PLANE_Y:
            return {1, 0, 2};
        default:
            throw qex::qexInvalidArgument();
    }
}

Point3D ToPoint(const Vec3& v)
{
    return Point3D{v[0], v[1], v[2]};
}

}  // namespace

std::vector<Point2D> MeshSection::Cut(const ContourMesh& mesh, int32_t planeCode, double offset,
                                      bool built)
{
    const PlaneAxes axes = AxesOf(planeCode);
    // The origin and the unit steps along u and v, all lifted to the offset: for SCENE_PLANE_Z at
    // offset 5 they are (0, 0, 5), (1, 0, 5) and (0, 1, 5). They are never collinear, so they fix
    // one plane.
    std::array<Vec3, 3> corners{};
    corners[1][axes.U] = 1.0;
    corners[2][axes.V] = 1.0;
    for (Vec3& corner : corners) {
        corner[axes.Normal] = offset;
    }
    Plane3D plane;
    static_cast<void>(
        plane.FromPoints(ToPoint(corners[0]), ToPoint(corners[1]), ToPoint(corners[2])));

    const std::span<const Vec3> positions = built ? mesh.Built() : mesh.Current();
    const int32_t n = mesh.Points();
    std::vector<Point2D> points;
    auto cutEdge = [&](const Vec3& p, const Vec3& q) {
        const std::optional<Point3D> hit = plane.IntersectSegment(ToPoint(p), ToPoint(q));
        if (hit) {
            const Vec3 at{hit->x, hit->y, hit->z};
            points.push_back(Point2D{at[axes.U], at[axes.V]});
        }
    };
    for (int32_t k = 0; k < ContourMesh::kContours; ++k) {
        for (int32_t j = 0; j < n; ++j) {
            const size_t here = static_cast<size_t>(k * n + j);
            cutEdge(positions[here], positions[static_cast<size_t>(k * n + (j + 1) % n)]);
            // Past the last contour, point j joins contour 0 in reversed order: with n = 8, point
            // 3 meets point 5. The remainder keeps point 0 on index 0, since n itself would be the
            // first point of contour 1.
            const size_t next = k + 1 < ContourMesh::kContours
                                    ? static_cast<size_t>((k + 1) * n + j)
                                    : static_cast<size_t>((n - j) % n);
            cutEdge(positions[here], positions[next]);
        }
    }
    // By angle about the origin; a point met through several edges (a mesh point on the
    // plane) then stands next to its copies and is kept once.
    std::sort(points.begin(), points.end(), [](const Point2D& a, const Point2D& b) {
        const double angleA = std::atan2(a.y, a.x);
        const double angleB = std::atan2(b.y, b.x);
        if (angleA != angleB) {
            return angleA < angleB;
        }
        // Points on one ray from the origin have equal angles; ordering them by x, then y, brings
        // exact copies together.
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    // std::unique compares neighbours only, so the sort must come first. The tolerance absorbs
    // rounding between hits computed from different edges.
    const auto copies = std::unique(points.begin(), points.end(), [](const Point2D& a, const Point2D& b) {
        return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
    });
    points.erase(copies, points.end());
    return points;
}

double MeshSection::Area(std::span<const Point2D> polygon)
{
    double twice = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2D& a = polygon[i];
        const Point2D& b = polygon[(i + 1) % polygon.size()];
        // The sign follows the walking direction and is dropped at the end. Fewer than three
        // points sum to 0.
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

bool MeshSection::Contains(std::span<const Point2D> polygon, const Point2D& p)
{
    bool inside = false;
    // For an empty polygon the starting value of last wraps around, but the loop does not run and
    // the answer is false.
    for (size_t i = 0, last = polygon.size() - 1; i < polygon.size(); last = i++) {
        const Point2D& a = polygon[i];
        const Point2D& b = polygon[last];
        // The first test holds only when the edge's ends lie on different sides of p's height. It
        // therefore also rules out a division by zero, and a vertex exactly at that height is not
        // counted twice where the outline passes through it.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace quadrel
