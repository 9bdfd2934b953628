#pragma once
// A read-only view of a contour mesh as the drawing code reads it: 30
// contours of n points each, stored contour by contour (contour k, point j at
// k x n + j), with current positions, second positions and unit normals.
// The mesh's owner keeps the three arrays alive while the view is used.
//
// The surface is drawn as quads (Quad below). Their corner order turns at the
// half contour, where a contour's points cross the axis to the other side, so
// every quad of a mesh winds the same way; the mesh's builder lays its points
// out so that this way is counter-clockwise seen from outside.

#include <array>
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

    // One corner of a drawn quad: a contour and a point of it.
    struct Corner {
        int32_t contour = 0;
        int32_t point = 0;
        bool operator==(const Corner&) const = default;
    };

    // The quad drawn at contour i and point j (0 <= j < n) with step s (1 every contour and
    // point, 2 every second): it joins contour i to contour i + s, or past contour 29 to
    // contour 0 taken in reverse point order (the same places seen from the other side).
    [[nodiscard]] static constexpr std::array<Corner, 4> Quad(int32_t n, int32_t s, int32_t i,
                                                              int32_t j)
    {
        const auto wrap = [n](int32_t k) { return ((k % n) + n) % n; };
        const int32_t next = i + s;
        const int32_t step = wrap(j + s);
        const bool firstHalf = j < n / 2;
        if (next < kContours) {
            if (firstHalf) {
                return {Corner{i, j}, Corner{i, step}, Corner{next, step}, Corner{next, j}};
            }
            return {Corner{i, j}, Corner{next, j}, Corner{next, step}, Corner{i, step}};
        }
        if (firstHalf) {
            return {Corner{i, j}, Corner{i, step}, Corner{0, wrap(n - s - j)}, Corner{0, wrap(n - j)}};
        }
        return {Corner{i, j}, Corner{0, wrap(n - j)}, Corner{0, wrap(n - s - j)}, Corner{i, step}};
    }
};

}  // namespace quadrel
