#include "viewer/view/TLayoutSetting.h"

#include <algorithm>

namespace quadrel {

TLayoutSetting::TLayoutSetting()
{
    ComputeTileSize();
}

void TLayoutSetting::SetColumnsAndRows(int32_t columns, int32_t rows)
{
    if (columns >= 1 && columns <= kMaxColumns) {
        columns_ = columns;
    }
    if (rows >= 1 && rows <= kMaxRows) {
        rows_ = rows;
    }
    ComputeTileSize();
    if (OnChange) {
        OnChange(*this);
    }
}

void TLayoutSetting::ComputeTileSize()
{
    int32_t size = std::min(CellWidth(), CellHeight());
    // The five standard layouts 1x1, 2x1, 3x2, 4x3 and 6x4 (and any grid with
    // the same tile count) get the fixed sizes of the image buffers.
    switch (TileCount()) {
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
    if (size == 133) {
        size = 128;
    } else if (size == 266) {
        size = 256;
    } else if (size > 540) {
        size = 576;
    }
    tileSize_ = size;
}

}  // namespace quadrel
