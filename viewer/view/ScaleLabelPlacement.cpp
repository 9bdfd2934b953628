/*
 * Moves a label box upward in steps, first into the tile, then above the counter if the boxes
 * still overlap, and last down to row 0 if it went too high.
 */
#include "viewer/view/ScaleLabelPlacement.h"

#include <algorithm>

namespace quadrel {

namespace {

bool ShareColumns(const PixelRect& first, const PixelRect& second)
{
    return first.left < second.right && second.left < first.right;
}

bool ShareRows(int32_t top, int32_t height, const PixelRect& other)
{
    return top < other.bottom && other.top < top + height;
}

}  // namespace

int32_t ScaleLabelTop(const PixelRect& label, const std::optional<PixelRect>& counter,
                      int32_t tileHeight)
{
    const int32_t height = label.Height();
    // In a tile 512 high, a label 16 high at row 505 moves to 496. A counter spanning rows 490 to
    // 510 in shared columns then lifts it to 474.
    int32_t top = std::min(label.top, tileHeight - height);
    if (counter && ShareColumns(label, *counter) && ShareRows(top, height, *counter)) {
        top = counter->top - height;
    }
    return std::max(top, 0);
}

}  // namespace quadrel
