// Result outlines through the contour shell: a circle about the centre, y down
// with point 0 on top, moved inwards by A (161) and outwards by B (162); an A too
// wide for an opening, a value outside 1..1024 or no number, and another state
// leave the outline as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/ResultOutline.h"

namespace quadrel {
namespace {

std::vector<Point2D> DownCircle(size_t n, double r)
{
    std::vector<Point2D> points;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        points.push_back({r * std::sin(t), -r * std::cos(t)});
    }
    return points;
}

TEST(ResultOutline, MovesACircleInwardsByAAndOutwardsByB)
{
    struct Case {
        int32_t state;
        double halfWidth;
        double expected;
    };
    // Tolerances as for the shell's runs: the drawing truncates and traces whole pixels.
    const Case cases[] = {{161, 10.0, 90.0}, {162, 10.0, 110.0}, {161, 1.0, 99.0},
                          {162, 25.9, 125.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.halfWidth);
        std::vector<Point2D> outline;
        ResultOutline::Build(DownCircle(40, 100.0), c.state, c.halfWidth, OrientationPair{7, 0},
                             outline);
        ASSERT_EQ(outline.size(), 40u);
        for (const Point2D& p : outline) {
            EXPECT_NEAR(std::hypot(p.x, p.y), c.expected, 3.5);
        }
        // Point 0 stays on top (y down), on the centre column.
        EXPECT_EQ(outline[0].x, 0.0);
        EXPECT_LT(outline[0].y, 0.0);
    }
}

TEST(ResultOutline, FailuresLeaveTheOutline)
{
    const std::vector<Point2D> kept = {{1.0, 2.0}};
    struct Case {
        const char* name;
        int32_t state;
        double halfWidth;
        bool invalidArgument;
    };
    const Case cases[] = {
        {"A too wide for an opening", 161, 120.0, false},
        {"no number", 162, std::numeric_limits<double>::quiet_NaN(), false},
        {"huge B", 162, 1e300, false},
        {"negative", 162, -3.0, false},
        {"A of 0", 161, 0.0, false},
        {"above 1024", 162, 1024.5, false},
        {"state 163", 163, 10.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point2D> outline = kept;
        if (c.invalidArgument) {
            EXPECT_THROW(ResultOutline::Build(DownCircle(40, 100.0), c.state, c.halfWidth, {},
                                              outline),
                         qex::qexInvalidArgument);
        } else {
            EXPECT_THROW(ResultOutline::Build(DownCircle(40, 100.0), c.state, c.halfWidth, {},
                                              outline),
                         qex::qexEmpty);
        }
        ASSERT_EQ(outline.size(), 1u);
        EXPECT_EQ(outline[0].x, 1.0);
    }
}

}  // namespace
}  // namespace quadrel
