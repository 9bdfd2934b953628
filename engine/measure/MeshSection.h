#pragma once
// The cut of a contour mesh by a plane through the origin or parallel to one
// of the axis planes: the points where the mesh's edges meet the plane, in the
// plane's (u, v) coordinates, ordered by angle about the plane's origin so
// that a section of a surface that is star-shaped about its axis is a simple
// polygon. Plane codes: 145 normal to z (u, v = x, y), 146 normal to x
// (y, z), 147 normal to y (x, z).

#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/Point2D.h"
#include "engine/maths/VectorMath.h"

namespace quadrel {

class ContourMesh;

class MeshSection {
public:
    // The section of the mesh's current positions (built ones when `built`) with the plane
    // of the code at `offset` along its normal. Raises qexInvalidArgument for another code.
    [[nodiscard]] static std::vector<Point2D> Cut(const ContourMesh& mesh, int32_t planeCode,
                                                  double offset, bool built);
    // The area the ordered points enclose (shoelace), never negative.
    [[nodiscard]] static double Area(std::span<const Point2D> polygon);
    // Whether p lies inside the polygon (even-odd rule).
    [[nodiscard]] static bool Contains(std::span<const Point2D> polygon, const Point2D& p);
};

}  // namespace quadrel
