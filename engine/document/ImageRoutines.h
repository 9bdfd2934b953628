#pragma once
// Free routines on point lists and raw byte images (width x height bytes, row
// by row, row 0 on top) for the measurement and segmentation code. Each one
// does nothing when its sizes do not describe a usable input.

#include <cstdint>
#include <span>

#include "engine/maths/IntPoint2D.h"
#include "engine/maths/Point2D.h"

namespace quadrel {

// Fills out with out.size() points spread along the polyline by segment parameter: each
// segment is cut into out.size() equal steps, and every (points.size() - 1)-th of these
// dense points, from the first, is taken. Needs at least two points and one output point.
void ResamplePolyline(std::span<const IntPoint2D> points, std::span<Point2D> out);

// Closes the diagonal gaps of a one-pixel contour drawn with value, against the background
// 255 - value. Inner pixels are visited row by row and changed in place, so later tests see
// earlier changes. Images of fewer than three rows or columns stay as they are.
void FillContourCorners(std::span<uint8_t> image, int32_t width, int32_t height, uint8_t value);

// Sets the first and last row and the first and last column to value.
void PaintImageBorder(std::span<uint8_t> image, int32_t width, int32_t height, uint8_t value);

}  // namespace quadrel
