#pragma once
// A point of a drawn polyline: x and y in whole image pixels.

#include <cstdint>

namespace quadrel {

struct IntPoint2D {
    int32_t x = 0;
    int32_t y = 0;
};

}  // namespace quadrel
