/*
 * Works out the tile grid and the side of its square images, and lists the grids that fit. The
 * constructor, SetColumnsAndRows and Fits all take the side from TileSizeFor, so the grids offered
 * are judged by the size they will really get.
 */
#include "viewer/view/TLayoutSetting.h"

#include <algorithm>

#include "viewer/view/ScaleBarGeometry.h"

namespace quadrel {

// columns_ and rows_ are declared before tileSize_, so their defaults are set when this reads
// them, and the side starts at 576.
TLayoutSetting::TLayoutSetting() : tileSize_(TileSizeFor(columns_, rows_)) {}

void TLayoutSetting::SetColumnsAndRows(int32_t columns, int32_t rows)
{
    if (columns >= 1 && columns <= kMaxColumns) {
        columns_ = columns;
    }
    if (rows >= 1 && rows <= kMaxRows) {
        rows_ = rows;
    }
    tileSize_ = TileSizeFor(columns_, rows_);
    if (OnChange) {
        OnChange(*this);
    }
}

int32_t TLayoutSetting::TileSizeFor(int32_t columns, int32_t rows)
{
    // The largest square in the cell: 5 x 4 gives min(160, 150) = 150. Neither count may be 0.
    int32_t size = std::min(kAreaWidth / columns, kAreaHeight / rows);
    // The five standard layouts 1x1, 2x1, 3x2, 4x3 and 6x4 (and any grid with
    // the same tile count) get the fixed sizes of the image buffers.
    switch (columns * rows) {
        case 1:
            size = 576;
            break;
        case 2:
            size = 384;
            break;
        case 6:
            size = 256;
            break;
        case 12:
            size = 192;
            break;
        case 24:
            size = 128;
            break;
        default:
            break;
    }
    // 6 x 3 gives 800 / 6 = 133 and becomes 128; 3 x 1 gives 266 and becomes 256.
    if (size == 133) {
        size = 128;
    } else if (size == 266) {
        size = 256;
    } else if (size > 540) {
        size = 576;
    }
    return size;
}

bool TLayoutSetting::Fits(int32_t columns, int32_t rows)
{
    // Has to come before TileSizeFor, which divides by both counts.
    if (columns < 1 || columns > kMaxColumns || rows < 1 || rows > kMaxRows) {
        return false;
    }
    return ScaleBarFitsTile(TileSizeFor(columns, rows), kAreaWidth / columns,
                            kAreaHeight / rows);
}

std::vector<TLayoutSetting::Grid> TLayoutSetting::FittingGrids()
{
    std::vector<Grid> grids;
    for (int32_t columns = 1; columns <= kMaxColumns; ++columns) {
        for (int32_t rows = 1; rows <= kMaxRows; ++rows) {
            if (Fits(columns, rows)) {
                grids.push_back({columns, rows});
            }
        }
    }
    return grids;
}

}  // namespace quadrel
