/*
 * Flips an image top to bottom in place by swapping whole rows from both ends toward the middle.
 */
#include "engine/document/RowOrder.h"

#include <algorithm>

namespace quadrel {

void RowOrder::Reverse(std::span<uint8_t> image, int64_t rows, int64_t rowBytes)
{
    if (rows < 1 || rowBytes < 1) {
        return;
    }
    const auto width = static_cast<uint64_t>(rowBytes);
    // Five rows asked of an image holding three and a half give count 3: rows 0 and 2 swap, the
    // rest stays.
    const uint64_t count = std::min(static_cast<uint64_t>(rows), image.size() / width);
    if (count < 2) {
        return;
    }
    for (uint64_t top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(image.begin() + static_cast<ptrdiff_t>(top * width),
                         image.begin() + static_cast<ptrdiff_t>((top + 1) * width),
                         image.begin() + static_cast<ptrdiff_t>(bottom * width));
    }
}

}  // namespace quadrel
