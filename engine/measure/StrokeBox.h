#pragma once
// The inclusive bounding box of a stroke's points, in mask cells. The points
// carry no range test, so the box may reach outside the mask; the mask rules
// work on ClippedTo's box.

#include <algorithm>
#include <cstdint>

#include "engine/maths/IntPoint2D.h"

namespace quadrel {

struct StrokeBox {
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;

    // The one-cell box of a point.
    [[nodiscard]] static StrokeBox Around(IntPoint2D point)
    {
        return {point.x, point.x, point.y, point.y};
    }

    void Include(IntPoint2D point)
    {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }

    // The part inside 0 <= x < width, 0 <= y < height (width, height >= 1); a box
    // wholly outside gives min > max on that axis, which every rule reads as empty.
    [[nodiscard]] StrokeBox ClippedTo(int32_t width, int32_t height) const
    {
        return {std::max(minX, 0), std::min(maxX, width - 1), std::max(minY, 0),
                std::min(maxY, height - 1)};
    }
};

}  // namespace quadrel
