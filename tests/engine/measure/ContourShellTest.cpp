// The contour shell: its frame and back, the end-point search on drawn centre
// lines, the split and resampling of a traced outline, and whole runs on circles
// whose inner and outer band outlines lie at R - r and R + r. Bad set-ups,
// contours and outputs end in qexEmpty, never in a crash.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/ContourShell.h"

namespace quadrel {
namespace {

constexpr int32_t kRow = ContourShell::kRowOrientation;
constexpr int32_t kInner = ContourShell::kInnerState;
constexpr int32_t kOuter = ContourShell::kOuterState;

// n points on a circle of radius r about the centre of the shell's frame (y up), point 0
// at angle `start` (0 = top, pi / 2 = right), going clockwise on screen.
std::vector<Point2D> Circle(size_t n, double r, double start = 0.0)
{
    std::vector<Point2D> points;
    for (size_t i = 0; i < n; ++i) {
        const double t = start + 2.0 * std::numbers::pi * static_cast<double>(i) /
                                     static_cast<double>(n);
        points.push_back({r * std::sin(t), r * std::cos(t)});
    }
    return points;
}

bool ThrowsEmpty(ContourShell& shell, const std::vector<Point2D>& contour, size_t outputs,
                 int32_t state)
{
    std::vector<Point2D> output(outputs);
    try {
        static_cast<void>(shell.Run(contour, output, state));
    } catch (const qex::qexEmpty& empty) {
        return empty.Message() == "It is empty parameter!";
    }
    return false;
}

TEST(ContourShell, ToSurfaceAndBack)
{
    struct Case {
        int32_t width, height;
        IntPoint2D centred;
        IntPoint2D surface;
    };
    const Case cases[] = {
        {640, 480, {0, 0}, {320, 240}},
        {640, 480, {10, 20}, {330, 220}},
        {640, 480, {-320, -239}, {0, 479}},
        {641, 481, {1, -1}, {321, 241}},
        {1, 1, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const ContourShell shell(ShellSetup{0, c.width, c.height, 0});
        IntPoint2D point = c.centred;
        shell.ToSurface(std::span<IntPoint2D>(&point, 1));
        EXPECT_EQ(point.x, c.surface.x);
        EXPECT_EQ(point.y, c.surface.y);
        const Point2D back = shell.FromSurface({static_cast<double>(c.surface.x),
                                                static_cast<double>(c.surface.y)});
        EXPECT_EQ(back.x, c.centred.x);
        EXPECT_EQ(back.y, c.centred.y);
    }
    const ContourShell shell(ShellSetup{});
    IntPoint2D far = {std::numeric_limits<int32_t>::max(), 0};
    EXPECT_THROW(shell.ToSurface(std::span<IntPoint2D>(&far, 1)), qex::qexEmpty);
}

// A 40 x 30 surface whose centre line (column 20, or row 15 along rows) holds 255 on
// the given ranges and 0 elsewhere.
std::vector<uint8_t> CentreLine(bool alongRow, std::vector<std::pair<int32_t, int32_t>> bands)
{
    std::vector<uint8_t> grey(40 * 30, 0);
    for (const auto& [first, last] : bands) {
        for (int32_t at = first; at <= last; ++at) {
            const int32_t x = alongRow ? at : 20;
            const int32_t y = alongRow ? 15 : at;
            grey[static_cast<size_t>(y * 40 + x)] = 255;
        }
    }
    return grey;
}

TEST(ContourShell, FindEndsOnTheCentreLine)
{
    struct Case {
        const char* name;
        bool alongRow;
        int32_t state;
        std::vector<std::pair<int32_t, int32_t>> bands;
        int32_t first, middle;  // the contour's end points along the line
        std::optional<std::pair<int32_t, int32_t>> found;
    };
    const std::vector<Case> cases = {
        {"column, inner", false, kInner, {{3, 6}, {22, 25}}, 4, 23, std::pair{7, 21}},
        {"column, outer", false, kOuter, {{3, 6}, {22, 25}}, 4, 23, std::pair{3, 25}},
        {"row, inner", true, kInner, {{3, 6}, {30, 33}}, 4, 31, std::pair{7, 29}},
        {"row, outer", true, kOuter, {{3, 6}, {30, 33}}, 4, 31, std::pair{3, 33}},
        {"inner, no opening before the middle", false, kInner, {{3, 25}}, 4, 20, std::nullopt},
        {"outer, band on the edge: the search misses", false, kOuter, {{0, 6}, {22, 29}}, 4, 23,
         std::pair{0, 0}},
        {"starts outside, clamped", false, kOuter, {{3, 6}, {22, 25}}, -50, 5000,
         std::pair{0, 28}},
        {"other state", false, 163, {{3, 6}, {22, 25}}, 4, 23, std::pair{0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContourShell shell(ShellSetup{0, 40, 30, c.alongRow ? kRow : 7});
        const std::vector<uint8_t> grey = CentreLine(c.alongRow, c.bands);
        const ShellEnds ends = c.alongRow ? ShellEnds{{c.first, 15}, {c.middle, 15}}
                                          : ShellEnds{{20, c.first}, {20, c.middle}};
        const std::optional<ShellEnds> found = shell.FindEnds(grey, ends, c.state);
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (!found) {
            continue;
        }
        if (c.state != kInner && c.state != kOuter) {
            EXPECT_EQ(found->a.x, 0);
            EXPECT_EQ(found->a.y, 0);
            continue;
        }
        const int32_t along0 = c.alongRow ? found->a.x : found->a.y;
        const int32_t along1 = c.alongRow ? found->b.x : found->b.y;
        const int32_t across0 = c.alongRow ? found->a.y : found->a.x;
        EXPECT_EQ(along0, c.found->first);
        EXPECT_EQ(along1, c.found->second);
        EXPECT_EQ(across0, c.alongRow ? 15 : 20);
    }
}

TEST(ContourShell, SplitAndResampleHalvesTheOutline)
{
    // Surface 8 x 8, so the centred frame is (x - 4, 4 - y). The outline runs right along
    // row 0 (six points), then left along row 2 (six points); it splits at (5, 2).
    std::vector<IntPoint2D> outline;
    for (int32_t x = 0; x <= 5; ++x) {
        outline.push_back({x, 0});
    }
    for (int32_t x = 5; x >= 0; --x) {
        outline.push_back({x, 2});
    }
    const ContourShell shell(ShellSetup{0, 8, 8, 0});
    std::vector<Point2D> output(8);
    ASSERT_TRUE(shell.SplitAndResample({5, 2}, outline, output));
    // Each half of six points spread over four outputs by segment parameter: dense steps of
    // 5/4 pixel from the half's first point.
    const double expected[8][2] = {{-4.0, 4.0},  {-2.75, 4.0}, {-1.5, 4.0}, {-0.25, 4.0},
                                   {1.0, 2.0},   {-0.25, 2.0}, {-1.5, 2.0}, {-2.75, 2.0}};
    for (size_t i = 0; i < output.size(); ++i) {
        EXPECT_DOUBLE_EQ(output[i].x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(output[i].y, expected[i][1]) << i;
    }

    struct Refused {
        const char* name;
        IntPoint2D split;
        size_t points;
    };
    const Refused refused[] = {
        {"split after three points", {3, 0}, 12},
        {"three points after the split", {2, 2}, 12},
        {"split not on the outline", {7, 7}, 12},
        {"outline too short", {0, 0}, 0},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(shell.SplitAndResample(
            r.split, std::span<const IntPoint2D>(outline.data(), r.points), output));
    }
}

// How far a run's outline may lie from R - r or R + r. The drawing truncates three times
// (contour points toward the centre, band corners toward the surface's top left, traced
// pixels reported by their top-left corners), traced pixels lie half a pixel inside the
// edge they follow, and the pen of the inner edge adds up to a pixel: each point within
// 3.5 px, the mean of all within 2 px (the whole outline sits at most that far inwards).
constexpr double kPointTolerance = 3.5;
constexpr double kMeanTolerance = 2.0;

TEST(ContourShell, RunGivesTheBandsInnerAndOuterOutlineOfACircle)
{
    struct Case {
        const char* name;
        int32_t orientation;
        int32_t state;
        double radius;    // of the contour
        int32_t band;     // half-width
        double start;     // angle of the contour's first point
        double expected;  // radius of the outline
        size_t outputs;
    };
    // The first point lies where the scan starts: on top for the column, on the left for
    // the row.
    const double left = -std::numbers::pi / 2.0;
    const Case cases[] = {
        {"column, inner", 7, kInner, 100.0, 10, 0.0, 90.0, 80},
        {"column, outer", 7, kOuter, 100.0, 10, 0.0, 110.0, 80},
        {"row, inner", kRow, kInner, 100.0, 10, left, 90.0, 80},
        {"row, outer", kRow, kOuter, 100.0, 10, left, 110.0, 80},
        {"smaller circle, narrow band", 7, kInner, 60.0, 3, 0.0, 57.0, 80},
        {"band too wide: outer still found", 7, kOuter, 30.0, 40, 0.0, 70.0, 80},
        {"one point: the circle's outline", 7, kOuter, 0.0, 25, 0.0, 25.0, 40},
        {"radius 0: the contour itself", 7, kOuter, 60.0, 0, 0.0, 60.0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourShell shell(ShellSetup{c.band, 640, 480, c.orientation});
        const std::vector<Point2D> contour =
            c.radius == 0.0 ? std::vector<Point2D>{{0.0, 0.0}} : Circle(40, c.radius, c.start);
        std::vector<Point2D> output(c.outputs);
        ASSERT_TRUE(shell.Run(contour, output, c.state));
        double sum = 0.0;
        for (size_t i = 0; i < output.size(); ++i) {
            const double radius = std::hypot(output[i].x, output[i].y);
            EXPECT_NEAR(radius, c.expected, kPointTolerance) << "point " << i;
            sum += radius;
        }
        EXPECT_NEAR(sum / static_cast<double>(output.size()), c.expected, kMeanTolerance);
        // The first point lies on the centre line on the scan's start side, the middle one
        // (the split point) on the far side.
        const Point2D& first = output[0];
        const Point2D& middle = output[output.size() / 2];
        if (c.orientation == kRow) {
            EXPECT_EQ(first.y, 0.0);
            EXPECT_LT(first.x, 0.0);
            EXPECT_NEAR(middle.y, 0.0, 1e-9);
            EXPECT_GT(middle.x, 0.0);
        } else {
            EXPECT_EQ(first.x, 0.0);
            EXPECT_GT(first.y, 0.0);
            EXPECT_NEAR(middle.x, 0.0, 1e-9);
            EXPECT_LT(middle.y, 0.0);
        }
    }
}

TEST(ContourShell, FailuresEndInEmpty)
{
    const std::vector<Point2D> circle = Circle(40, 100.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        ShellSetup setup;
        std::vector<Point2D> contour;
        size_t outputs;
        int32_t state;
    };
    const std::vector<Case> cases = {
        {"band too wide for an opening", {40, 640, 480, 0}, Circle(40, 30.0), 80, kInner},
        {"one point has no opening", {25, 640, 480, 0}, {{0.0, 0.0}}, 80, kInner},
        {"state 163", {10, 640, 480, 0}, circle, 80, 163},
        {"state 164", {10, 640, 480, 0}, circle, 80, 164},
        {"empty contour", {10, 640, 480, 0}, {}, 80, kOuter},
        {"odd output", {10, 640, 480, 0}, circle, 81, kOuter},
        {"output below 8", {10, 640, 480, 0}, circle, 6, kOuter},
        {"no output", {10, 640, 480, 0}, circle, 0, kOuter},
        {"width 0", {10, 0, 480, 0}, circle, 80, kOuter},
        {"height 4097", {10, 640, 4097, 0}, circle, 80, kOuter},
        {"negative radius", {-1, 640, 480, 0}, circle, 80, kOuter},
        {"radius 4097", {4097, 640, 480, 0}, circle, 80, kOuter},
        {"NaN point", {10, 640, 480, 0}, {{0.0, 10.0}, {nan, 5.0}, {3.0, -4.0}}, 80, kOuter},
        {"far point", {10, 640, 480, 0}, {{0.0, 10.0}, {1e12, 5.0}, {3.0, -4.0}}, 80, kOuter},
        {"point at the int32 edge", {4096, 640, 480, 0},
         {{0.0, 10.0}, {2147483000.0, 5.0}, {3.0, -4.0}}, 80, kOuter},
        {"contour off the surface", {10, 640, 480, 0}, Circle(40, 50.0, 0.0), 80, kOuter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point2D> contour = c.contour;
        if (std::string(c.name) == "contour off the surface") {
            for (Point2D& p : contour) {
                p.x += 5000.0;
            }
        }
        ContourShell shell(c.setup);
        EXPECT_TRUE(ThrowsEmpty(shell, contour, c.outputs, c.state));
    }
}

}  // namespace
}  // namespace quadrel
