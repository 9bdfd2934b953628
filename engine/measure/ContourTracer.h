#pragma once
// The one boundary tracer of the measurement code (the automatic outlines and
// the contour shell): a Moore-neighbour walk over the pixels of one value in a
// byte image, row 0 on top. It keeps its own copy of the image, which it marks
// as it goes; the copy is reused from trace to trace and grows when a larger
// image comes.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/IntPoint2D.h"

namespace quadrel {

class ContourTracer {
public:
    // Directions 0 to 7 as (dx, dy), y down: up, up-left, left, down-left, down,
    // down-right, right, up-right.
    static constexpr int32_t kUp = 0;
    static constexpr int32_t kLeft = 2;
    static constexpr int32_t kDirections = 8;

    // The outline from start: the start first, then each pixel stepped to. From the
    // current pixel the directions d, d + 1, ..., d + 7 (mod 8) are tried and the first
    // neighbour inside the image holding value is taken; after a step in direction k the
    // next search begins at (k + 5) mod 8. A pixel stepped to (other than the start) is
    // appended and marked so that it is not taken again. With no neighbour left the walk
    // backs up: the last point is dropped, the one before becomes current and the search
    // begins at (d + 5) mod 8. The walk ends when it returns to the start; backing up past
    // the start ends it with the start alone. Empty when the sizes do not describe the
    // image or the start lies outside it.
    [[nodiscard]] std::vector<IntPoint2D> Trace(std::span<const uint8_t> image, int32_t width,
                                                int32_t height, IntPoint2D start,
                                                int32_t startDirection, uint8_t value);

private:
    std::vector<uint8_t> copy_;
};

}  // namespace quadrel
