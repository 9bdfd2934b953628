#include "engine/measure/ContourMesh.h"

#include <cmath>

namespace quadrel {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

Vec3 Difference(const Vec3& a, const Vec3& b)
{
    return Vec3{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The unit vector of v, or the fallback when v has no length.
Vec3 UnitOr(const Vec3& v, const Vec3& fallback)
{
    const double length = Vec3Length(v);
    if (length == 0.0) {
        return fallback;
    }
    return Vec3{v[0] / length, v[1] / length, v[2] / length};
}

// Six times the volume the drawn quads enclose, positive when they wind
// counter-clockwise seen from outside (each quad as two triangles from its
// first corner).
double SignedVolumeTimesSix(std::span<const Vec3> positions, int32_t n)
{
    double sum = 0.0;
    for (int32_t i = 0; i < ContourMeshView::kContours; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            const std::array<ContourMeshView::Corner, 4> quad = ContourMeshView::Quad(n, 1, i, j);
            std::array<Vec3, 4> p{};
            for (size_t c = 0; c < p.size(); ++c) {
                p[c] = positions[static_cast<size_t>(quad[c].contour) * static_cast<size_t>(n) +
                                 static_cast<size_t>(quad[c].point)];
            }
            for (size_t c = 1; c + 1 < p.size(); ++c) {
                Vec3 cross{};
                Vec3Cross(cross, p[c], p[c + 1]);
                sum += Vec3Dot(p[0], cross);
            }
        }
    }
    return sum;
}

}  // namespace

size_t ContourMesh::Index(int32_t contour, int32_t point) const
{
    return static_cast<size_t>(contour) * static_cast<size_t>(points_) + static_cast<size_t>(point);
}

void ContourMesh::Resize(int32_t points)
{
    points_ = points;
    const size_t count = static_cast<size_t>(kContours) * static_cast<size_t>(points);
    built_.assign(count, Vec3{});
    builtNormals_.assign(count, Vec3{});
    current_.assign(count, Vec3{});
    normals_.assign(count, Vec3{});
}

void ContourMesh::Clear()
{
    Resize(0);
}

void ContourMesh::Build(const ContourRing& ring)
{
    Resize(ring.Points());
    const int32_t n = points_;
    // Mesh point j is ring point j + shift. The outlines come with point 0 on
    // top of the image and y down, which winds the drawn quads clockwise seen
    // from outside: the view, which culls back faces, would drop every face
    // toward the camera. Starting each contour half way round (the same
    // points, the same seam) turns every quad outwards.
    int32_t shift = 0;
    auto position = [&](int32_t contour, int32_t point) {
        const double angle = static_cast<double>(contour) * 6.0 * kRadiansPerDegree;
        const Point2D p = ring.At(contour, (point + shift) % n);
        return Vec3{SnapToZero(p.x * std::cos(angle)), SnapToZero(p.x * std::sin(angle)), p.y};
    };
    auto place = [&] {
        for (int32_t k = 0; k < kContours; ++k) {
            for (int32_t j = 0; j < n; ++j) {
                built_[Index(k, j)] = position(k, j);
            }
        }
    };
    place();
    if (SignedVolumeTimesSix(built_, n) < 0.0) {
        shift = n / 2;
        place();
    }
    Vec3 centre{};
    for (const Vec3& p : built_) {
        for (size_t axis = 0; axis < 3; ++axis) {
            centre[axis] += p[axis] / static_cast<double>(built_.size());
        }
    }
    for (int32_t k = 0; k < kContours; ++k) {
        for (int32_t j = 0; j < n; ++j) {
            const Vec3 along = Difference(position(k, (j + 1) % n), position(k, (j + n - 1) % n));
            const Vec3 across = Difference(position(k + 1, j), position(k - 1, j));
            Vec3 normal{};
            Vec3Cross(normal, along, across);
            const Vec3 outwards = Difference(built_[Index(k, j)], centre);
            normal = UnitOr(normal, UnitOr(outwards, Vec3{0.0, 0.0, 1.0}));
            if (Vec3Dot(normal, outwards) < 0.0) {
                normal = Vec3{-normal[0], -normal[1], -normal[2]};
            }
            builtNormals_[Index(k, j)] = normal;
        }
    }
    current_ = built_;
    normals_ = builtNormals_;
}

void ContourMesh::Place(const Matrix4& transform)
{
    std::array<double, 3> origin{0.0, 0.0, 0.0};
    transform.TransformPoint(origin);
    for (size_t i = 0; i < built_.size(); ++i) {
        std::array<double, 3> point = built_[i];
        transform.TransformPoint(point);
        current_[i] = point;
        std::array<double, 3> tip = builtNormals_[i];
        transform.TransformPoint(tip);
        normals_[i] = UnitOr(Difference(tip, origin), builtNormals_[i]);
    }
}

Vec3 ContourMesh::GetCurrentPoint(int32_t contour, int32_t point) const
{
    return current_[Index(contour, point)];
}

Vec3 ContourMesh::GetSecondPoint(int32_t contour, int32_t point) const
{
    return current_[Index(contour, point)];
}

Vec3 ContourMesh::GetCurrentNormal(int32_t contour, int32_t point) const
{
    return normals_[Index(contour, point)];
}

}  // namespace quadrel
