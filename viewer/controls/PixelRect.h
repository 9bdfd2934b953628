#pragma once
// A rectangle in widget pixels that, like a Windows rectangle, includes its
// left column and top row but not its right column and bottom row.

#include <cstdint>

namespace quadrel {

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    [[nodiscard]] int32_t Width() const { return right - left; }
    [[nodiscard]] int32_t Height() const { return bottom - top; }

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace quadrel
