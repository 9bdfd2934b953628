#pragma once
// A read-only view of a contour mesh as the drawing code reads it: 30
// contours of n points each, stored contour by contour (contour k, point j at
// k x n + j), with current positions, second positions and unit normals.
// The mesh's owner keeps the three arrays alive while the view is used.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/maths/VectorMath.h"

namespace quadrel {

struct ContourMeshView {
    static constexpr int32_t kContours = 30;

    // Points per contour.
    int32_t n = 0;
    std::span<const Vec3> current;
    std::span<const Vec3> second;
    std::span<const Vec3> normal;

    // Every span holds exactly 30 x n entries (n >= 0).
    [[nodiscard]] bool IsComplete() const
    {
        if (n < 0) {
            return false;
        }
        const size_t count = static_cast<size_t>(kContours) * static_cast<size_t>(n);
        return current.size() == count && second.size() == count && normal.size() == count;
    }
    [[nodiscard]] size_t Index(int32_t contour, int32_t point) const
    {
        return static_cast<size_t>(contour) * static_cast<size_t>(n) + static_cast<size_t>(point);
    }
};

}  // namespace quadrel
