#pragma once
// Step-by-step references of the cut mask's stroke line and contour fill, on a
// plain cell vector (row by row, index y x width + x). They walk every step and
// every growth pass as the tool's rules are worded, with no production header.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quadrel::cut_test {

struct RefMask {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> cells;

    RefMask(int32_t w, int32_t h) : width(w), height(h), cells(static_cast<size_t>(w * h), 0) {}
    [[nodiscard]] bool Inside(int64_t x, int64_t y) const
    {
        return x >= 0 && x < width && y >= 0 && y < height;
    }
    uint16_t& At(int64_t x, int64_t y) { return cells[static_cast<size_t>(y * width + x)]; }
};

// Bresenham's error-term walk from (x0, y0) to (x1, y1), both ends included,
// along the longer axis (x when both are as long), the minor coordinate moving
// when the error term is above 0; cells inside the mask become 100. Walks every
// step, so keep the points within a few thousand cells.
void ReferenceLine(RefMask& mask, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// The contour fill of tools 60 (inside = true) and 61 over the inclusive box
// minX..maxX, minY..maxY (inside the mask): the four scans, growth passes
// until a pass marks nothing, then the cut.
void ReferenceContourFill(RefMask& mask, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY,
                          bool inside);

}  // namespace quadrel::cut_test
