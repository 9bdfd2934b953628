/*
 * Sorts each pair of coordinates and assigns it to x or y by the axis, so that a box made by Of
 * has left <= right and top <= bottom, which Holds needs to find any pixel.
 */
#include "engine/measure/ReferenceBox.h"

#include <algorithm>

namespace quadrel {

ReferenceBox ReferenceBox::Of(char axis, int32_t start, int32_t end, int32_t acrossStart,
                              int32_t acrossEnd)
{
    const int64_t alongFirst = std::min(start, end);
    const int64_t alongLast = std::max(start, end);
    const int64_t acrossFirst = std::min(acrossStart, acrossEnd);
    const int64_t acrossLast = std::max(acrossStart, acrossEnd);
    if (axis == 'X') {
        return {alongFirst, acrossFirst, alongLast, acrossLast};
    }
    return {acrossFirst, alongFirst, acrossLast, alongLast};
}

// A negative amount shrinks the box; once left exceeds right or top exceeds bottom, Holds is false
// for every pixel.
ReferenceBox ReferenceBox::Grown(int64_t by) const
{
    return {left - by, top - by, right + by, bottom + by};
}

bool ReferenceBox::Holds(int64_t x, int64_t y) const
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace quadrel
