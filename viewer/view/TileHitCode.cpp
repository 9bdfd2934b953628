/*
 * Tests each centre line on its own and joins the results as bits, so a point near the crossing
 * gives 3.
 */
#include "viewer/view/TileHitCode.h"

#include <cstdlib>

namespace quadrel {

namespace {

constexpr int64_t kHitDistance = 10;

bool Near(int32_t value, int32_t extent)
{
    // For extent 101 the line is at 50, and 41 to 59 are near.
    return std::llabs(static_cast<int64_t>(value) - extent / 2) < kHitDistance;
}

}  // namespace

int32_t TileHitCode(int32_t x, int32_t y, int32_t width, int32_t height)
{
    int32_t code = 0;
    if (Near(x, width)) {
        code |= kHitNearVerticalLine;
    }
    if (Near(y, height)) {
        code |= kHitNearHorizontalLine;
    }
    return code;
}

}  // namespace quadrel
