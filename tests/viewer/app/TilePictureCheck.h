#pragma once
// Where the view's tiles lie in a screenshot of the main window (the layout
// rules plus the view's fixed offset) and what their pictures show.

#include <cstdint>

#include "tests/viewer/app/ProgramRun.h"

namespace quadrel::testing {

struct PixelBox {
    int32_t left;
    int32_t top;
    int32_t right;   // excluded
    int32_t bottom;  // excluded
};

// The cell of tile `tile` in a columns x rows layout: the whole tile.
[[nodiscard]] PixelBox TileCellBox(int32_t columns, int32_t rows, int32_t tile);
// The square image of tile `tile` in a columns x rows layout, cut to the part
// the view shows.
[[nodiscard]] PixelBox TileImageBox(int32_t columns, int32_t rows, int32_t tile);
// Pixels of pure white, the colour of the tiles' texts, in the box.
[[nodiscard]] int32_t WhitePixels(const BmpPicture& picture, const PixelBox& box);
// Non-black pixels in the central half of the tile's image (away from the
// texts and the scale bar).
[[nodiscard]] int32_t NonBlackCentrePixels(const BmpPicture& picture, int32_t columns, int32_t rows,
                                           int32_t tile);

}  // namespace quadrel::testing
