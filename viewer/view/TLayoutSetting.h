#pragma once
// How many image tiles the view shows and how large they are: a grid of
// 1..6 columns by 1..4 rows over an area of 800 x 600 pixels, with square
// tiles whose side follows the program's fixed sizes (576, 384, 256, 192, 128).
// The area is tall enough that in each of the five standard grids (1x1, 2x1,
// 3x2, 4x3, 6x4) every cell holds its whole image with a margin round it.
// Other grids give images as large as their cells or larger, with no room
// for the scale bar beside them: Fits() tells the grids whose tiles show
// whole.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace quadrel {

class TLayoutSetting {
public:
    static constexpr int32_t kAreaWidth = 800;
    static constexpr int32_t kAreaHeight = 600;
    static constexpr int32_t kTopOffset = 36;  // the tool strip above the tiles
    static constexpr int32_t kMaxColumns = 6;
    static constexpr int32_t kMaxRows = 4;

    // Columns, rows.
    using Grid = std::array<int32_t, 2>;

    TLayoutSetting();

    // Side of the square tile image of a grid (columns 1..6, rows 1..4).
    [[nodiscard]] static int32_t TileSizeFor(int32_t columns, int32_t rows);
    // The grid is in range and each of its cells holds the whole image with
    // its scale bar (the texts lie inside the cell by their placement).
    [[nodiscard]] static bool Fits(int32_t columns, int32_t rows);
    // Every grid that fits, by columns, then rows.
    [[nodiscard]] static std::vector<Grid> FittingGrids();

    // Takes each count that is in range (columns 1..6, rows 1..4) and ignores
    // the other; recomputes the sizes and calls OnChange in any case.
    void SetColumnsAndRows(int32_t columns, int32_t rows);

    [[nodiscard]] int32_t Columns() const { return columns_; }
    [[nodiscard]] int32_t Rows() const { return rows_; }
    [[nodiscard]] int32_t TileCount() const { return columns_ * rows_; }
    [[nodiscard]] int32_t CellWidth() const { return kAreaWidth / columns_; }
    [[nodiscard]] int32_t CellHeight() const { return kAreaHeight / rows_; }
    [[nodiscard]] int32_t LeftMargin() const { return (kAreaWidth % columns_) / 2; }
    [[nodiscard]] int32_t Top() const { return (kAreaHeight % rows_) / 2 + kTopOffset; }
    // Side of the square tile image in pixels.
    [[nodiscard]] int32_t TileSize() const { return tileSize_; }

    // Called after every SetColumnsAndRows, with the layout as sender.
    std::function<void(TLayoutSetting& sender)> OnChange;

private:
    int32_t columns_ = 1;
    int32_t rows_ = 1;
    int32_t tileSize_ = 0;
};

}  // namespace quadrel
