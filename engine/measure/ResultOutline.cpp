#include "engine/measure/ResultOutline.h"

#include <cmath>

#include "engine/exceptions/qexException.h"

namespace quadrel {

namespace {

constexpr int32_t kFirstSet = 161;
constexpr int32_t kSecondSet = 162;

}  // namespace

void ResultOutline::Build(std::span<const Point2D> contour, int32_t state, double halfWidth,
                          const OrientationPair&, std::vector<Point2D>& outline)
{
    if (state != kFirstSet && state != kSecondSet) {
        throw qex::qexInvalidArgument();
    }
    const double step = state == kFirstSet ? -halfWidth : halfWidth;
    std::vector<Point2D> built;
    built.reserve(contour.size());
    for (const Point2D& point : contour) {
        const double radius = std::hypot(point.x, point.y);
        const double moved = radius + step;
        if (radius == 0.0 || moved <= 0.0) {
            throw qex::qexEmpty();
        }
        const double factor = moved / radius;
        built.push_back(Point2D{point.x * factor, point.y * factor});
    }
    outline = std::move(built);
}

}  // namespace quadrel
