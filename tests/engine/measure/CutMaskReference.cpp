/*
 * Draws a line and fills a contour on a grid of cells in the plainest way, so that tests can
 * compare the engine's results cell for cell. The line writes 100, and the fill reads those cells
 * as walls. It marks what its scans reach from outside with 10 or 20 and what the growth reaches
 * with 30, then turns the marks into the cut. The outline has to be drawn before the fill, and
 * both change the mask in place.
 */
#include "tests/engine/measure/CutMaskReference.h"

#include <algorithm>
#include <cstdlib>

namespace quadrel::cut_test {

void ReferenceLine(RefMask& mask, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    const int64_t dx = std::llabs(x1 - x0);
    const int64_t dy = std::llabs(y1 - y0);
    const int64_t sx = x1 >= x0 ? 1 : -1;
    const int64_t sy = y1 >= y0 ? 1 : -1;
    const auto plot = [&](int64_t x, int64_t y) {
        if (mask.Inside(x, y)) {
            mask.At(x, y) = 100;
        }
    };
    int64_t x = x0;
    int64_t y = y0;
    if (dx >= dy) {
        // From (0, 0) to (4, 2) the error is 0, 4, 0, 4, 0 at the plots, giving (0, 0), (1, 0),
        // (2, 1), (3, 1), (4, 2). Drawn from the other end, (3, 2) and (1, 1) replace (3, 1) and
        // (1, 0), so the direction matters.
        int64_t error = 2 * dy - dx;
        for (int64_t i = 0; i <= dx; ++i) {
            plot(x, y);
            if (error > 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x += sx;
        }
    } else {
        int64_t error = 2 * dx - dy;
        for (int64_t i = 0; i <= dy; ++i) {
            plot(x, y);
            if (error > 0) {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y += sy;
        }
    }
}

void ReferenceContourFill(RefMask& mask, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY,
                          bool inside)
{
    // Left and top start high and only shrink, right and bottom start at 0 and only grow. If no
    // scan meets a 100 cell, the bounds stay empty.
    int32_t left = maxX;
    int32_t top = maxY;
    int32_t right = 0;
    int32_t bottom = 0;
    // Top scan.
    for (int32_t x = minX; x < maxX; ++x) {
        for (int32_t y = minY; y < maxY; ++y) {
            if (mask.At(x, y) == 100) {
                top = std::min(top, y);
                break;
            }
            // This scan overwrites whatever it passes, a leftover 1 too, while the later scans
            // write only cells that are 0.
            mask.At(x, y) = 10;
        }
    }
    // Bottom scan.
    for (int32_t x = minX; x < maxX; ++x) {
        for (int32_t y = maxY; y >= top; --y) {
            if (mask.At(x, y) == 10) {
                break;
            }
            if (mask.At(x, y) == 100) {
                bottom = std::max(bottom, y);
                break;
            }
            if (mask.At(x, y) == 0) {
                mask.At(x, y) = 10;
            }
        }
    }
    // Left scan.
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = minX; x < maxX; ++x) {
            if (mask.At(x, y) == 100) {
                left = std::min(left, x);
                break;
            }
            if (mask.At(x, y) == 0) {
                mask.At(x, y) = 20;
            }
        }
    }
    // Right scan.
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = maxX; x >= left; --x) {
            if (mask.At(x, y) == 20) {
                break;
            }
            if (mask.At(x, y) == 100) {
                right = std::max(right, x);
                break;
            }
            if (mask.At(x, y) == 0) {
                mask.At(x, y) = 20;
            }
        }
    }
    // Growth passes, in place, until a pass marks nothing.
    for (int marked = 1; marked > 0;) {
        marked = 0;
        for (int32_t x = left; x < right; ++x) {
            for (int32_t y = top; y < bottom; ++y) {
                const uint16_t value = mask.At(x, y);
                // Values from 0x8000 up count as negative here and don't spread.
                if (static_cast<int16_t>(value) <= 0 || value == 100) {
                    continue;
                }
                const auto spread = [&](int32_t nx, int32_t ny) {
                    if (mask.At(nx, ny) == 0) {
                        mask.At(nx, ny) = 30;
                        ++marked;
                    }
                };
                if (x > left) {
                    spread(x - 1, y);
                }
                if (x < right) {
                    spread(x + 1, y);
                }
                if (y > top) {
                    spread(x, y - 1);
                }
                if (y < bottom) {
                    spread(x, y + 1);
                }
            }
        }
    }
    // The cut.
    for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
            const bool inBounds = x >= left && x < right && y >= top && y < bottom;
            uint16_t& cell = mask.At(x, y);
            // 0 is a cell that nothing reached and 100 the outline; both count as inside.
            const bool kept = cell == 0 || cell == 100;
            if (inside) {
                if (inBounds && kept) {
                    cell = 1;
                }
            } else if (!inBounds) {
                cell = 1;
            } else {
                cell = kept ? 100 : 1;
            }
        }
    }
}

}  // namespace quadrel::cut_test
