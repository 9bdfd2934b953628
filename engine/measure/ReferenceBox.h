#pragma once
// The user's reference box as the automatic contour search reads it: the range
// along the axis and the box's pair across it, as the rectangle of pixels they
// span (both ends included). 64-bit, so that growing it never overflows.

#include <cstdint>

namespace quadrel {

struct ReferenceBox {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;

    // The box of a range along the axis ('X': the x pair, else the y pair) and the pair
    // across it, each pair in either order.
    [[nodiscard]] static ReferenceBox Of(char axis, int32_t start, int32_t end, int32_t acrossStart,
                                         int32_t acrossEnd);
    // The box grown by the given pixels on every side.
    [[nodiscard]] ReferenceBox Grown(int64_t by) const;
    [[nodiscard]] bool Holds(int64_t x, int64_t y) const;
};

}  // namespace quadrel
