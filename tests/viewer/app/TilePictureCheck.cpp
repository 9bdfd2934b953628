/*
 * Computes the pixel boxes of tiles from TLayoutSetting and counts pixels of a loaded screenshot
 * inside such boxes. TileImageBox centres the image in the cell from TileCellBox, and
 * NonBlackCentrePixels narrows that image box further before counting. Right and bottom edges are
 * excluded throughout, so the loops stop before them.
 */
#include "tests/viewer/app/TilePictureCheck.h"

#include <algorithm>

#include "viewer/app/TDlgVsView.h"
#include "viewer/view/TLayoutSetting.h"
#include "viewer/view/TVSMode.h"

namespace quadrel::testing {

PixelBox TileCellBox(int32_t columns, int32_t rows, int32_t tile)
{
    TLayoutSetting layout;
    layout.SetColumnsAndRows(columns, rows);
    // Tiles count from 0 along each row: in a 3 x 2 layout tile 4 has column 4 % 3 = 1 and row 4 /
    // 3 = 1.
    const int32_t left =
        TDlgVsView::kViewOffset.x() + layout.LeftMargin() + (tile % columns) * layout.CellWidth();
    const int32_t top =
        TDlgVsView::kViewOffset.y() + layout.Top() + (tile / columns) * layout.CellHeight();
    return {left, top, left + layout.CellWidth(), top + layout.CellHeight()};
}

PixelBox TileImageBox(int32_t columns, int32_t rows, int32_t tile)
{
    TLayoutSetting layout;
    layout.SetColumnsAndRows(columns, rows);
    const int32_t size = layout.TileSize();
    const PixelBox cell = TileCellBox(columns, rows, tile);
    const int32_t left = cell.left + (layout.CellWidth() - size) / 2;
    const int32_t top = cell.top + (layout.CellHeight() - size) / 2;
    const int32_t viewBottom = TDlgVsView::kViewOffset.y() + TVSMode::kHeight;
    const int32_t viewTop = TDlgVsView::kViewOffset.y();
    // Just the top and bottom are cut, so the box of a tile at the view's edge can be less tall
    // than wide.
    return {left, std::max(top, viewTop), left + size, std::min(top + size, viewBottom)};
}

int32_t WhitePixels(const BmpPicture& picture, const PixelBox& box)
{
    int32_t count = 0;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        for (int32_t x = box.left; x < box.right; ++x) {
            count += picture.Rgb(x, y) == std::array<uint8_t, 3>{255, 255, 255} ? 1 : 0;
        }
    }
    return count;
}

int32_t NonBlackCentrePixels(const BmpPicture& picture, int32_t columns, int32_t rows, int32_t tile)
{
    const PixelBox box = TileImageBox(columns, rows, tile);
    // A quarter goes from each side: a box from 0 to 100 is counted from 25 up to, not including,
    // 75. The height is that of the cut box.
    const int32_t quarterWidth = (box.right - box.left) / 4;
    const int32_t quarterHeight = (box.bottom - box.top) / 4;
    int32_t count = 0;
    for (int32_t y = box.top + quarterHeight; y < box.bottom - quarterHeight; ++y) {
        for (int32_t x = box.left + quarterWidth; x < box.right - quarterWidth; ++x) {
            const std::array<uint8_t, 3> rgb = picture.Rgb(x, y);
            count += (rgb[0] | rgb[1] | rgb[2]) != 0 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace quadrel::testing
