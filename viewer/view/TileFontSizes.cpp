/*
 * Picks point sizes from the image side by falling thresholds, the first match deciding, and
 * converts points to pixels.
 */
#include "viewer/view/TileFontSizes.h"

#include "viewer/numbers/RoundHalfEven.h"

namespace quadrel {

int32_t TileTextPointSize(int32_t imageSize)
{
    if (imageSize >= 384) {
        return 12;
    }
    if (imageSize >= 192) {
        return 11;
    }
    if (imageSize >= 128) {
        return 9;
    }
    return 10;
}

int32_t ScaleLabelPointSize(int32_t imageSize)
{
    if (imageSize >= 384) {
        return 11;
    }
    if (imageSize >= 192) {
        return 10;
    }
    if (imageSize >= 128) {
        return 7;
    }
    return 10;
}

int32_t PointsToPixels(int32_t points)
{
    // 12 points give 16 pixels, 11 give 14.67 and so 15; 0 is returned when rounding yields no
    // value.
    return RoundHalfEven(static_cast<double>(points) * 96.0 / 72.0).value_or(0);
}

}  // namespace quadrel
