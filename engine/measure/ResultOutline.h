#pragma once
// The outline of a result set built from one measured contour: the first set
// (state 161) lies inside the contour, the second (state 162) outside it.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/Point2D.h"
#include "engine/measure/MeasureSetup.h"

namespace quadrel {

class ResultOutline {
public:
    // contour: points in pixels about the measurement centre. halfWidth: the set's value in
    // pixels (value A for 161, value B for 162). Replaces outline with the result outline,
    // whose point count the result meshes take. Each point moves halfWidth along the line
    // through the centre, towards it for 161 and away from it for 162. Raises qexEmpty when
    // a point would reach or cross the centre, qexInvalidArgument for another state; outline
    // is then left as it was.
    static void Build(std::span<const Point2D> contour, int32_t state, double halfWidth,
                      const OrientationPair& orientation, std::vector<Point2D>& outline);
};

}  // namespace quadrel
