#pragma once
// Routines on the contour points of the automatic outlines (x, y in image
// pixels): the window smoothing, the nearest-neighbour ordering of a half, and
// the assembly of a traced outline into two resampled halves.

#include <cstddef>
#include <span>

#include "engine/maths/IntPoint2D.h"
#include "engine/maths/Point2D.h"

namespace quadrel {

// For every index i from k / 2 up to n - k / 2 (and below n), except n / 2, replaces point
// i by the mean of the k points i - k / 2 ... i - k / 2 + k - 1 taken cyclically (index
// modulo n). In place, so later windows see earlier results; the point at n / 2 and the
// first k / 2 points keep their values. Nothing happens for k = 0 or no points.
void SmoothContourPoints(std::span<Point2D> points, size_t window);

// Reorders the points as a nearest-neighbour walk: entry 0 stays first, each next entry is
// the nearest of the points not yet taken (the earlier one on a tie).
void OrderHalfContour(std::span<Point2D> points);

// The index of the outline point nearest to target (the first on a tie); 0 for an empty
// outline.
[[nodiscard]] size_t NearestPointIndex(std::span<const IntPoint2D> outline, IntPoint2D target);

// Splits the traced outline at its point nearest to splitTarget and resamples the part
// before it and the part from it on to half of out's length each (ResamplePolyline). False,
// leaving out as it was, when out's length is odd or 0 or a part has fewer than 2 points.
[[nodiscard]] bool AssembleOutline(std::span<const IntPoint2D> outline, IntPoint2D splitTarget,
                                   std::span<Point2D> out);

// The test a traced outline passes before it becomes a contour: it is closed (at least 8
// pixels, the last beside the first), keeps off the image's first and last rows and columns,
// encloses more than 0 and at least minArea square pixels (the polygon through the traced
// pixels) and passes within reach pixels of both first and second.
[[nodiscard]] bool TracedOutlineHolds(std::span<const IntPoint2D> outline, int32_t width,
                                      int32_t height, IntPoint2D first, IntPoint2D second,
                                      double minArea, double reach);

}  // namespace quadrel
