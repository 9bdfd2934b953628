#pragma once
// A borrowed view of a cut mask: one 16-bit cell per pixel of the 3D view,
// width x height cells, rows of `width` cells, row 0 first. A cell cuts when it
// holds exactly 1. Cells outside the view are never cut, so a mask smaller than
// the image it is laid over cuts only where it reaches. Nothing keeps the view
// beyond the call it is handed to.

#include <cstddef>
#include <cstdint>

namespace quadrel {

struct MaskView {
    const uint16_t* cells = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    // Whether the cell at (row, column) exists and holds 1.
    [[nodiscard]] bool Cuts(int64_t row, int64_t column) const
    {
        return cells != nullptr && row >= 0 && row < height && column >= 0 && column < width &&
               cells[static_cast<size_t>(row) * static_cast<size_t>(width) +
                     static_cast<size_t>(column)] == 1;
    }
};

}  // namespace quadrel
