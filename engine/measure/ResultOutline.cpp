#include "engine/measure/ResultOutline.h"


#include "engine/exceptions/qexException.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/measure/ContourShell.h"

namespace quadrel {

void ResultOutline::Build(std::span<const Point2D> contour, int32_t state, double halfWidth,
                          const OrientationPair& orientation, std::vector<Point2D>& outline)
{
    if (state != ContourShell::kInnerState && state != ContourShell::kOuterState) {
        throw qex::qexInvalidArgument();
    }
    // A set's value counts from 1 to 1024 pixels (NaN fails the test as well).
    if (!(halfWidth >= kSmallestValue && halfWidth <= kLargestValue)) {
        throw qex::qexEmpty();
    }
    const int32_t radius = TruncToInt32(halfWidth).value_or(0);
    ContourShell shell(
        ShellSetup{radius, kSurfaceWidth, kSurfaceHeight, orientation.First});
    // The shell works y up; the contours come y down.
    std::vector<Point2D> upright;
    upright.reserve(contour.size());
    for (const Point2D& point : contour) {
        upright.push_back({point.x, -point.y});
    }
    std::vector<Point2D> built(contour.size());
    static_cast<void>(shell.Run(upright, built, state));
    for (Point2D& point : built) {
        point.y = -point.y;
    }
    outline = std::move(built);
}

}  // namespace quadrel
