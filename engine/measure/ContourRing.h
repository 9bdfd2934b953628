#pragma once
// The 30 contours of a measurement, contour k at k x 6 degrees, each of the
// same number of points in pixels about the measurement centre (x right, y
// down). Positions past contour 29 continue onto contour 0 seen from the
// other side: position c + 30 is contour c with its points in reverse order
// (point j takes point (n - j) mod n) and x mirrored, so that a blend across
// the seam turns the same way as every other blend.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/Point2D.h"

namespace quadrel {

class ContourRing {
public:
    static constexpr int32_t kContours = 30;

    // 30 contours of `points` points, all at the centre.
    void Reset(int32_t points);
    [[nodiscard]] int32_t Points() const { return points_; }
    [[nodiscard]] bool Empty() const { return points_ == 0; }

    [[nodiscard]] std::span<Point2D> Contour(int32_t k);
    [[nodiscard]] std::span<const Point2D> Contour(int32_t k) const;
    // Point j of the contour at any position c (negative or past 29, as above).
    [[nodiscard]] Point2D At(int32_t c, int32_t j) const;
    // Fills contour `target` (0..29) point by point with the blend of positions `from` and
    // `to` (from < target < to), weighted by the angle between them.
    void Blend(int32_t target, int32_t from, int32_t to);

private:
    int32_t points_ = 0;
    std::vector<Point2D> values_;
};

}  // namespace quadrel
