#pragma once
// A point in display pixels, as the oblique messages carry it.

#include <cstdint>

namespace quadrel {

struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

}  // namespace quadrel
