#pragma once
// Contour meshes for the measurement view's tests: a tagged mesh whose
// positions name their contour and point (current (k, j, tag), second
// (k, j, tag + 1)), and a spheroid about the z axis, contour k at k x 6
// degrees, as the measurement model lays out a round object.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/maths/ContourMeshView.h"

namespace quadrel::test {

struct MeshArrays {
    int32_t n = 0;
    std::vector<Vec3> current;
    std::vector<Vec3> second;
    std::vector<Vec3> normal;

    [[nodiscard]] ContourMeshView View() const { return {n, current, second, normal}; }
};

[[nodiscard]] inline MeshArrays TaggedMesh(int32_t n, double tag)
{
    MeshArrays mesh;
    mesh.n = n;
    for (int32_t k = 0; k < ContourMeshView::kContours; ++k) {
        for (int32_t j = 0; j < n; ++j) {
            mesh.current.push_back({double(k), double(j), tag});
            mesh.second.push_back({double(k), double(j), tag + 1});
            mesh.normal.push_back({0.0, 0.0, 1.0});
        }
    }
    return mesh;
}

// Contour k lies in the plane through the z axis at k x 6 degrees; its
// points (x, y) run round an ellipse of half-axes radius (x, the signed
// distance from the axis) and height (y, along z), so the surface is a
// spheroid with outward unit normals. As in the model's meshes, point 0 lies
// at the top pole and point n / 2 at the bottom one, points j and n - j
// mirror each other across the axis (the seam past contour 29 meets them),
// and the drawn quads wind counter-clockwise seen from outside.
[[nodiscard]] inline MeshArrays Spheroid(int32_t n, double radius, double height)
{
    MeshArrays mesh;
    mesh.n = n;
    for (int32_t k = 0; k < ContourMeshView::kContours; ++k) {
        const double theta = k * 6.0 * std::numbers::pi / 180.0;
        for (int32_t j = 0; j < n; ++j) {
            const double phi = 2.0 * std::numbers::pi * j / n;
            const double x = radius * std::sin(phi);
            const double y = height * std::cos(phi);
            mesh.current.push_back({x * std::cos(theta), x * std::sin(theta), y});
            mesh.second.push_back(mesh.current.back());
            const double nx = std::sin(phi) / radius;
            const double ny = std::cos(phi) / height;
            const double length = std::sqrt(nx * nx + ny * ny);
            mesh.normal.push_back({nx / length * std::cos(theta), nx / length * std::sin(theta), ny / length});
        }
    }
    return mesh;
}

}  // namespace quadrel::test
