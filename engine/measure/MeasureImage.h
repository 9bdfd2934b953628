#pragma once
// One source image of a measurement run: the angle it was taken at and its
// 8-bit pixels, top row first (borrowed for the length of one run; null when
// the caller gave none).

#include <cstdint>

namespace quadrel {

struct MeasureImage {
    // Degrees about the probe axis; contour round(angle / 6) receives the outline.
    double Angle = 0.0;
    int32_t Width = 0;
    int32_t Height = 0;
    // Width x height bytes, row 0 on top; may be null.
    const uint8_t* Pixels = nullptr;
};

}  // namespace quadrel
