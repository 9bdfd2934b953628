#pragma once
// The contour fill of the two contour tools: marks the cells outside a closed
// outline of MASK_STROKE cells with scans from the four sides of the stroke's
// box (column scans 10, row scans 20) and grows those marks through untouched
// cells (30); then cuts the inside (tool 60) or the outside (tool 61).
//
// The fill bounds are half-open, as the outline found them: left L and top T
// are the first stroke cells the scans meet, right R and bottom Bm the last
// ones, so the outline's right-most column and bottom row stay MASK_STROKE on
// an inside cut. Only cells inside the grid are read or written.

#include <cstdint>

#include "engine/measure/MaskGrid.h"
#include "engine/measure/StrokeBox.h"

namespace quadrel {

enum class ContourCut : uint8_t {
    Inside,   // cells in the bounds holding 0 or MASK_STROKE become MASK_CUT
    Outside,  // cells outside the bounds and outside markers within them become
              // MASK_CUT; 0 and MASK_STROKE within them become MASK_STROKE
};

void FillContour(const MaskGrid& grid, const StrokeBox& box, ContourCut cut);

}  // namespace quadrel
