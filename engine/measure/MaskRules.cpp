#include "engine/measure/MaskRules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace quadrel {

namespace {

// The large brush's half width at each row distance 0..4 from the centre.
constexpr std::array<int32_t, 5> LARGE_BRUSH_HALF_WIDTH = {4, 4, 3, 2, 1};
// Cells a large-brush centre keeps from the left and top border, and from the
// right and bottom one.
constexpr int32_t LARGE_BRUSH_LEAD = 5;
constexpr int32_t LARGE_BRUSH_TRAIL = 4;

using Wide = __int128;

// Minor-axis offset of step `step` on a line of `major` x `minor` cells
// (minor <= major, major >= 1): round(step x minor / major), a tie rounding
// toward the start. The same cells as the error-term walk, without walking
// the steps outside the grid; 128 bits hold 2 x step x minor for 32-bit points.
int64_t MinorOffset(int64_t step, int64_t major, int64_t minor)
{
    const Wide numerator = Wide{2} * step * minor + major - 1;
    return static_cast<int64_t>(numerator / (Wide{2} * major));
}

// The steps 0..length whose major coordinate start + direction x step lies in
// 0..extent-1, as [first, last]; first > last when none.
void StepsInside(int64_t start, int64_t direction, int64_t length, int64_t extent, int64_t& first,
                 int64_t& last)
{
    if (direction > 0) {
        first = std::max<int64_t>(0, -start);
        last = std::min<int64_t>(length, extent - 1 - start);
    } else {
        first = std::max<int64_t>(0, start - (extent - 1));
        last = std::min<int64_t>(length, start);
    }
}

}  // namespace

void DrawStrokeLine(const MaskGrid& grid, IntPoint2D from, IntPoint2D to)
{
    const int64_t dx = std::llabs(int64_t{to.x} - from.x);
    const int64_t dy = std::llabs(int64_t{to.y} - from.y);
    const int64_t sx = to.x >= from.x ? 1 : -1;
    const int64_t sy = to.y >= from.y ? 1 : -1;
    const bool alongX = dx >= dy;
    const int64_t major = alongX ? dx : dy;
    const int64_t minor = alongX ? dy : dx;
    const int64_t majorStart = alongX ? from.x : from.y;
    const int64_t minorStart = alongX ? from.y : from.x;
    const int64_t majorDirection = alongX ? sx : sy;
    const int64_t minorDirection = alongX ? sy : sx;
    int64_t first = 0;
    int64_t last = 0;
    StepsInside(majorStart, majorDirection, major, alongX ? grid.width : grid.height, first, last);
    for (int64_t step = first; step <= last; ++step) {
        const int64_t majorAt = majorStart + majorDirection * step;
        const int64_t minorAt =
            minorStart + minorDirection * (major == 0 ? 0 : MinorOffset(step, major, minor));
        const int64_t x = alongX ? majorAt : minorAt;
        const int64_t y = alongX ? minorAt : majorAt;
        if (grid.Contains(x, y)) {
            grid.At(static_cast<int32_t>(x), static_cast<int32_t>(y)) = MASK_STROKE;
        }
    }
}

void BrushSmall(const MaskGrid& grid)
{
    for (int32_t x = 0; x + 1 < grid.width; ++x) {
        for (int32_t y = 0; y + 1 < grid.height; ++y) {
            if (grid.At(x, y) != MASK_STROKE) {
                continue;
            }
            grid.At(x, y) = MASK_CUT;
            grid.At(x + 1, y) = MASK_CUT;
            grid.At(x, y + 1) = MASK_CUT;
            grid.At(x + 1, y + 1) = MASK_CUT;
        }
    }
}

void BrushLarge(const MaskGrid& grid)
{
    for (int32_t x = LARGE_BRUSH_LEAD; x + LARGE_BRUSH_TRAIL < grid.width; ++x) {
        for (int32_t y = LARGE_BRUSH_LEAD; y + LARGE_BRUSH_TRAIL < grid.height; ++y) {
            if (grid.At(x, y) != MASK_STROKE) {
                continue;
            }
            for (int32_t distance = 0;
                 distance < static_cast<int32_t>(LARGE_BRUSH_HALF_WIDTH.size()); ++distance) {
                const int32_t half = LARGE_BRUSH_HALF_WIDTH[static_cast<size_t>(distance)];
                for (int32_t column = x - half; column <= x + half; ++column) {
                    grid.At(column, y - distance) = MASK_CUT;
                    grid.At(column, y + distance) = MASK_CUT;
                }
            }
        }
    }
}

void CutInsideBox(const MaskGrid& grid, const StrokeBox& box)
{
    const StrokeBox inside = box.ClippedTo(grid.width, grid.height);
    for (int32_t y = inside.minY; y <= inside.maxY; ++y) {
        for (int32_t x = inside.minX; x <= inside.maxX; ++x) {
            grid.At(x, y) = MASK_CUT;
        }
    }
}

void CutOutsideBox(const MaskGrid& grid, const StrokeBox& box)
{
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            const bool inside = x >= box.minX && x <= box.maxX && y >= box.minY && y <= box.maxY;
            grid.At(x, y) = inside ? MASK_UNTOUCHED : MASK_CUT;
        }
    }
}

}  // namespace quadrel
