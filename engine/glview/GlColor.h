#pragma once
// An RGB colour of three single-precision components 0 to 1, set from 0-255
// integers.

#include <cstdint>

namespace quadrel {

struct GlColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    // Each value times 1/255 in single precision; values outside 0-255 are kept
    // as they scale.
    void SetRgb(int32_t r, int32_t g, int32_t b);
};

}  // namespace quadrel
