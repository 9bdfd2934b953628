#pragma once
// The oblique line in image pixels: points, the bounds test, the centre of
// rotation and the turn of an end point about it, which slides a point that
// leaves the image back along the turned line onto the border.

#include <cstdint>
#include <optional>

namespace sweepcast {

struct LinePoint {
    int32_t X = 0;
    int32_t Y = 0;

    bool operator==(const LinePoint&) const = default;
};

// 0 <= x < width and 0 <= y < height.
[[nodiscard]] bool InsideImage(LinePoint point, int32_t width, int32_t height);

// ((a + b) / 2) per coordinate, integer division.
[[nodiscard]] LinePoint LineCentre(LinePoint a, LinePoint b);

// P turned by `degrees` about M inside a width x height image. A turned point
// off the image moves along the line from M to it onto the border; when that
// line runs along the border's axis (a zero divisor) the point is clamped
// into the image directly. Empty for an image without pixels or when a value
// does not fit 32 bits.
[[nodiscard]] std::optional<LinePoint> RotateLinePoint(LinePoint p, LinePoint m, int32_t degrees,
                                                       int32_t width, int32_t height);

}  // namespace sweepcast
