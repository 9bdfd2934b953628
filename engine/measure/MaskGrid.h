#pragma once
// The cut mask's cells as the mask rules write them: width x height 16-bit
// cells, row by row (index y x width + x), and the values a cell may hold.
// Only MASK_CUT means "cut" to the renderer.

#include <cstddef>
#include <cstdint>

namespace quadrel {

inline constexpr uint16_t MASK_UNTOUCHED = 0;
inline constexpr uint16_t MASK_CUT = 1;
inline constexpr uint16_t MASK_OUTSIDE_BY_COLUMN = 10;
inline constexpr uint16_t MASK_OUTSIDE_BY_ROW = 20;
inline constexpr uint16_t MASK_OUTSIDE_BY_GROWTH = 30;
// A stroke cell; also the kept inside of an outside cut.
inline constexpr uint16_t MASK_STROKE = 100;

struct MaskGrid {
    uint16_t* cells = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    [[nodiscard]] bool Contains(int64_t x, int64_t y) const
    {
        return x >= 0 && x < width && y >= 0 && y < height;
    }
    // (x, y) inside the grid.
    [[nodiscard]] uint16_t& At(int32_t x, int32_t y) const
    {
        return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

}  // namespace quadrel
