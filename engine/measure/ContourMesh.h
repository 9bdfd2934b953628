#pragma once
// A surface of 30 contours of n points each, contour k at k x 6 degrees
// about the z axis: the contour point (x, y) lies at (x cos t, x sin t, y).
// Holds the built positions and unit normals, and the current positions and
// normals after the model's zoom, rotation and shift; the second positions
// (drawn in the cut-away display) equal the current ones. Arrays are 30 x n,
// contour by contour, in model pixels.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/ContourMeshView.h"
#include "engine/maths/Matrix4.h"
#include "engine/maths/VectorMath.h"
#include "engine/measure/ContourRing.h"

namespace quadrel {

class ContourMesh {
public:
    static constexpr int32_t kContours = ContourRing::kContours;

    // 30 x points positions and normals, all zero.
    void Resize(int32_t points);
    // No points at all.
    void Clear();
    [[nodiscard]] int32_t Points() const { return points_; }
    [[nodiscard]] bool Empty() const { return points_ == 0; }

    // Builds the positions from the ring's contours and normals from the differences along
    // and across the contours (the strip past contour 29 closes onto contour 0 in reverse
    // point order), turned outwards; current = built. Point j of a mesh contour is the
    // ring's point j, or j + n / 2 where that makes the quads the view draws
    // (ContourMeshView::Quad) wind counter-clockwise seen from outside.
    void Build(const ContourRing& ring);
    // current = built x transform (row vectors); normals turned with it and kept unit.
    void Place(const Matrix4& transform);

    [[nodiscard]] Vec3 GetCurrentPoint(int32_t contour, int32_t point) const;
    [[nodiscard]] Vec3 GetSecondPoint(int32_t contour, int32_t point) const;
    [[nodiscard]] Vec3 GetCurrentNormal(int32_t contour, int32_t point) const;

    // The current, second and normal arrays as the drawing code reads them; valid until the
    // mesh next changes.
    [[nodiscard]] ContourMeshView View() const
    {
        return ContourMeshView{points_, current_, current_, normals_};
    }
    [[nodiscard]] std::span<const Vec3> Built() const { return built_; }
    [[nodiscard]] std::span<const Vec3> Current() const { return current_; }
    [[nodiscard]] std::span<const Vec3> Second() const { return current_; }
    [[nodiscard]] std::span<const Vec3> Normals() const { return normals_; }

private:
    [[nodiscard]] size_t Index(int32_t contour, int32_t point) const;

    int32_t points_ = 0;
    std::vector<Vec3> built_;
    std::vector<Vec3> builtNormals_;
    std::vector<Vec3> current_;
    std::vector<Vec3> normals_;
};

}  // namespace quadrel
