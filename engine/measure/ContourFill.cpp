#include "engine/measure/ContourFill.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/maths/IntPoint2D.h"

namespace quadrel {

namespace {

// The fill's working bounds: L <= x < R, T <= y < Bm.
struct FillBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    [[nodiscard]] bool Contains(int32_t x, int32_t y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

// Top scan down each column, then bottom scan up it; finds T and Bm.
void ScanColumns(const MaskGrid& grid, const StrokeBox& box, FillBounds& bounds)
{
    for (int32_t x = box.minX; x < box.maxX; ++x) {
        for (int32_t y = box.minY; y < box.maxY; ++y) {
            uint16_t& cell = grid.At(x, y);
            if (cell == MASK_STROKE) {
                bounds.top = std::min(bounds.top, y);
                break;
            }
            cell = MASK_OUTSIDE_BY_COLUMN;
        }
    }
    for (int32_t x = box.minX; x < box.maxX; ++x) {
        for (int32_t y = box.maxY; y >= bounds.top; --y) {
            uint16_t& cell = grid.At(x, y);
            if (cell == MASK_OUTSIDE_BY_COLUMN) {
                break;
            }
            if (cell == MASK_STROKE) {
                bounds.bottom = std::max(bounds.bottom, y);
                break;
            }
            if (cell == MASK_UNTOUCHED) {
                cell = MASK_OUTSIDE_BY_COLUMN;
            }
        }
    }
}

// Left scan along each row of T..Bm-1, then right scan back; finds L and R.
void ScanRows(const MaskGrid& grid, const StrokeBox& box, FillBounds& bounds)
{
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
        for (int32_t x = box.minX; x < box.maxX; ++x) {
            uint16_t& cell = grid.At(x, y);
            if (cell == MASK_STROKE) {
                bounds.left = std::min(bounds.left, x);
                break;
            }
            if (cell == MASK_UNTOUCHED) {
                cell = MASK_OUTSIDE_BY_ROW;
            }
        }
    }
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
        for (int32_t x = box.maxX; x >= bounds.left; --x) {
            uint16_t& cell = grid.At(x, y);
            if (cell == MASK_OUTSIDE_BY_ROW) {
                break;
            }
            if (cell == MASK_STROKE) {
                bounds.right = std::max(bounds.right, x);
                break;
            }
            if (cell == MASK_UNTOUCHED) {
                cell = MASK_OUTSIDE_BY_ROW;
            }
        }
    }
}

// A cell above 0 (as a signed 16-bit value) that is not a stroke cell spreads
// the outside to its untouched 4-neighbours; spreading cells lie in the bounds,
// their neighbours up to and including column R and row Bm. Repeated passes
// until nothing changes reach the same cells as this worklist: every cell that
// can spread does, whatever the order.
void GrowOutside(const MaskGrid& grid, const FillBounds& bounds)
{
    const auto spreads = [&](int32_t x, int32_t y) {
        const auto value = static_cast<int16_t>(grid.At(x, y));
        return bounds.Contains(x, y) && value > 0 && grid.At(x, y) != MASK_STROKE;
    };
    std::vector<IntPoint2D> pending;
    for (int32_t x = bounds.left; x < bounds.right; ++x) {
        for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
            if (spreads(x, y)) {
                pending.push_back({x, y});
            }
        }
    }
    const auto mark = [&](int32_t x, int32_t y) {
        uint16_t& cell = grid.At(x, y);
        if (cell != MASK_UNTOUCHED) {
            return;
        }
        cell = MASK_OUTSIDE_BY_GROWTH;
        if (bounds.Contains(x, y)) {
            pending.push_back({x, y});
        }
    };
    while (!pending.empty()) {
        const IntPoint2D at = pending.back();
        pending.pop_back();
        if (at.x > bounds.left) {
            mark(at.x - 1, at.y);
        }
        if (at.x < bounds.right) {
            mark(at.x + 1, at.y);
        }
        if (at.y > bounds.top) {
            mark(at.x, at.y - 1);
        }
        if (at.y < bounds.bottom) {
            mark(at.x, at.y + 1);
        }
    }
}

}  // namespace

void FillContour(const MaskGrid& grid, const StrokeBox& box, ContourCut cut)
{
    const StrokeBox inside = box.ClippedTo(grid.width, grid.height);
    FillBounds bounds{inside.maxX, inside.maxY, 0, 0};
    if (inside.minX <= inside.maxX && inside.minY <= inside.maxY) {
        ScanColumns(grid, inside, bounds);
        ScanRows(grid, inside, bounds);
        GrowOutside(grid, bounds);
    }
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) {
            uint16_t& cell = grid.At(x, y);
            const bool kept = cell == MASK_UNTOUCHED || cell == MASK_STROKE;
            if (cut == ContourCut::Inside) {
                if (bounds.Contains(x, y) && kept) {
                    cell = MASK_CUT;
                }
            } else if (bounds.Contains(x, y)) {
                cell = kept ? MASK_STROKE : MASK_CUT;
            } else {
                cell = MASK_CUT;
            }
        }
    }
}

}  // namespace quadrel
