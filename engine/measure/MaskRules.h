#pragma once
// The mask rules of the cut tools other than the contour fill: the stroke line,
// the two brushes and the two box cuts. Each writes only cells inside the grid,
// whatever its points or box.

#include "engine/maths/IntPoint2D.h"
#include "engine/measure/MaskGrid.h"
#include "engine/measure/StrokeBox.h"

namespace quadrel {

// Bresenham's line from `from` to `to`, both end cells included, stepping along
// the longer axis (along x when both are as long); the minor coordinate moves
// on the step where the error passes half a cell (a tie stays). Every cell of the
// line inside the grid becomes MASK_STROKE; the end points may lie outside.
void DrawStrokeLine(const MaskGrid& grid, IntPoint2D from, IntPoint2D to);

// Small brush: columns outer, rows inner, in place; a cell still holding
// MASK_STROKE with x + 1 < width and y + 1 < height cuts the 2 x 2 block at (x, y).
void BrushSmall(const MaskGrid& grid);

// Large brush: the same scan; a cell still holding MASK_STROKE with x >= 5,
// y >= 5, x + 4 < width and y + 4 < height cuts the 57-cell disc around it
// (half widths 4, 4, 4, 3, 2, 1 for rows 0, +-1, ..., +-4 away).
void BrushLarge(const MaskGrid& grid);

// Every cell inside the box (inclusive) becomes MASK_CUT.
void CutInsideBox(const MaskGrid& grid, const StrokeBox& box);

// Every cell outside the box becomes MASK_CUT, every cell inside MASK_UNTOUCHED.
void CutOutsideBox(const MaskGrid& grid, const StrokeBox& box);

}  // namespace quadrel
