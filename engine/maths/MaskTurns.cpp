/*
 * Turns and flips a mask by moving each cell to a computed place in a new buffer. The four public
 * functions differ just in the result's sizes and in the small position formula they hand to
 * Remap, which does the size check and the copying for them.
 */
#include "engine/maths/MaskTurns.h"

#include <cstddef>

namespace quadrel {

namespace {

bool FitsCells(std::span<const uint16_t> cells, int32_t width, int32_t height)
{
    // The signs are tested first because a negative size would turn into a huge size_t;
    // multiplying as size_t also avoids int32 overflow.
    return width >= 0 && height >= 0 &&
           cells.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Moves every old (r, c) to the new position `place` gives, in an image of
// newWidth x newHeight cells.
template <typename Place>
std::optional<MaskImage> Remap(std::span<const uint16_t> cells, int32_t width, int32_t height,
                               int32_t newWidth, int32_t newHeight, const Place& place)
{
    if (!FitsCells(cells, width, height)) {
        return std::nullopt;
    }
    // The buffer keeps the old cell count, so newWidth x newHeight must equal width x height and
    // place must give each old cell a different position inside the new image.
    MaskImage out{std::vector<uint16_t>(cells.size()), newWidth, newHeight};
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    const auto stride = static_cast<size_t>(newWidth);
    for (size_t r = 0; r < h; ++r) {
        for (size_t c = 0; c < w; ++c) {
            const auto [row, column] = place(r, c, w, h);
            out.Cells[row * stride + column] = cells[r * w + c];
        }
    }
    return out;
}

// Remap unpacks this by position into row and column, so the order of the members matters.
struct Cell {
    size_t Row;
    size_t Column;
};

}  // namespace

std::optional<MaskImage> RotateMaskQuarterTurn(std::span<const uint16_t> cells, int32_t width,
                                               int32_t height)
{
    // Rows a b c / d e f become d a / e b / f c: the bottom row turns into the left column.
    return Remap(cells, width, height, height, width,
                 [](size_t r, size_t c, size_t, size_t h) { return Cell{c, h - 1 - r}; });
}

std::optional<MaskImage> TransposeMask(std::span<const uint16_t> cells, int32_t width,
                                       int32_t height)
{
    // Rows a b c / d e f become a d / b e / c f.
    return Remap(cells, width, height, height, width,
                 [](size_t r, size_t c, size_t, size_t) { return Cell{c, r}; });
}

std::optional<MaskImage> FlipMaskRows(std::span<const uint16_t> cells, int32_t width,
                                      int32_t height)
{
    return Remap(cells, width, height, width, height,
                 [](size_t r, size_t c, size_t, size_t h) { return Cell{h - 1 - r, c}; });
}

std::optional<MaskImage> FlipMaskColumns(std::span<const uint16_t> cells, int32_t width,
                                         int32_t height)
{
    return Remap(cells, width, height, width, height,
                 [](size_t r, size_t c, size_t w, size_t) { return Cell{r, w - 1 - c}; });
}

}  // namespace quadrel
