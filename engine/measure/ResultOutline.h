#pragma once
// The outline of a result set built from one measured contour: the first set
// (state 161) is the inner outline, the second (state 162) the outer outline of
// the band of the set's half-width drawn round the contour by ContourShell on a
// 640 x 480 surface.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/Point2D.h"
#include "engine/measure/MeasureSetup.h"

namespace quadrel {

class ResultOutline {
public:
    static constexpr int32_t kSurfaceWidth = 640;
    static constexpr int32_t kSurfaceHeight = 480;
    // The values a set may have, in pixels.
    static constexpr double kSmallestValue = 1.0;
    static constexpr double kLargestValue = 1024.0;

    // contour: points in pixels about the measurement centre, y down as the algorithms give
    // them, point 0 where the shell's scan starts (on top; on the left for the first
    // orientation code 131074). halfWidth: the set's value in pixels (value A for 161, value
    // B for 162), truncated. Replaces outline with as many points as the contour has, in the
    // same frame. Raises qexEmpty for a half-width outside 1..1024 and when the shell finds
    // no outline (no opening for 161, a point count that is odd or below 8, points off the
    // frame), qexInvalidArgument for another state; outline is then left as it was.
    static void Build(std::span<const Point2D> contour, int32_t state, double halfWidth,
                      const OrientationPair& orientation, std::vector<Point2D>& outline);
};

}  // namespace quadrel
