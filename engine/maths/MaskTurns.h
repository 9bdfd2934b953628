#pragma once
// Quarter turns and flips of a cut mask: one 16-bit cell per pixel, rows of
// `width` cells, `height` rows, cell (r, c) at r x width + c. Each function
// returns the turned image in a new buffer with its own sizes, or nothing
// when cells.size() is not width x height (or a size is negative).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quadrel {

struct MaskImage {
    std::vector<uint16_t> Cells;
    int32_t Width = 0;
    int32_t Height = 0;
};

// A quarter turn clockwise: new (c, h - 1 - r) = old (r, c); the result is
// h wide and w high.
[[nodiscard]] std::optional<MaskImage> RotateMaskQuarterTurn(std::span<const uint16_t> cells,
                                                             int32_t width, int32_t height);
// new (c, r) = old (r, c); h wide and w high.
[[nodiscard]] std::optional<MaskImage> TransposeMask(std::span<const uint16_t> cells,
                                                     int32_t width, int32_t height);
// new (h - 1 - r, c) = old (r, c).
[[nodiscard]] std::optional<MaskImage> FlipMaskRows(std::span<const uint16_t> cells, int32_t width,
                                                    int32_t height);
// new (r, w - 1 - c) = old (r, c).
[[nodiscard]] std::optional<MaskImage> FlipMaskColumns(std::span<const uint16_t> cells,
                                                       int32_t width, int32_t height);

}  // namespace quadrel
