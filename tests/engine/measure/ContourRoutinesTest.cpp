// The small routines of the automatic outlines, against values worked out by hand
// from their rules: index reflection at and past the ends, the mask combination
// with NaN, the in-place window smoothing with its skipped points, the
// nearest-neighbour ordering and the outline assembly.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/ContourRoutines.h"
#include "engine/measure/PlaneRoutines.h"

namespace quadrel {
namespace {

TEST(PlaneRoutines, MirrorIndexReflectsUntilInside)
{
    struct Case {
        int64_t index;
        int32_t count;
        int32_t even;
        int32_t odd;
    };
    const Case cases[] = {
        {0, 5, 0, 0},   {4, 5, 4, 4},    {-1, 5, 1, 1},  {-4, 5, 4, 4},  {5, 5, 3, 4},
        {6, 5, 2, 3},   {-5, 5, 3, 4},   {9, 5, 1, 0},   {12, 5, 4, 3},  {-9, 5, 1, 0},
        {0, 1, 0, 0},   {7, 1, 0, 0},    {-3, 1, 0, 0},  {2, 2, 0, 1},   {-1, 2, 1, 1},
        {3000000001LL, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
        EXPECT_EQ(MirrorIndexEven(c.index, c.count), c.even);
        EXPECT_EQ(MirrorIndexOdd(c.index, c.count), c.odd);
    }
    EXPECT_THROW(static_cast<void>(MirrorIndexEven(0, 0)), qex::qexInvalidArgument);
    EXPECT_THROW(static_cast<void>(MirrorIndexOdd(1, -3)), qex::qexInvalidArgument);
}

TEST(PlaneRoutines, CombineMasksNeedsTwoNonZeroNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> a = {1.0F, 0.0F, 5.0F, nan, 2.0F, -3.0F};
    const std::vector<float> b = {7.0F, 4.0F, 0.0F, 1.0F, nan, 9.0F};
    std::vector<float> out(6, 42.0F);
    CombineMasks(a, b, out, 2, 3);
    EXPECT_EQ(out, (std::vector<float>{255.0F, 0.0F, 0.0F, 0.0F, 0.0F, 255.0F}));
    std::vector<float> shortOut(5);
    EXPECT_THROW(CombineMasks(a, b, shortOut, 2, 3), qex::qexInvalidArgument);
    std::vector<float> copy(6);
    CopyFloatPlane(a, copy, 3, 2);
    EXPECT_EQ(copy[5], -3.0F);
    EXPECT_THROW(CopyFloatPlane(a, shortOut, 3, 2), qex::qexInvalidArgument);
}

TEST(ContourRoutines, SmoothingWorksInPlaceAndSkipsTheMiddle)
{
    // x = i^2 for eight points, window 3: point i becomes the mean of i - 1, i, i + 1 as they
    // stand when i is reached (cyclic); points 0 and 4 (= n / 2) keep their values.
    std::vector<Point2D> points;
    for (int i = 0; i < 8; ++i) {
        points.push_back({static_cast<double>(i * i), 1.0});
    }
    SmoothContourPoints(points, 3);
    const double expected[8] = {0.0,        5.0 / 3.0,  44.0 / 9.0,  269.0 / 27.0,
                                16.0,       77.0 / 3.0, 332.0 / 9.0, 773.0 / 27.0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(points[static_cast<size_t>(i)].x, expected[i]) << i;
        EXPECT_DOUBLE_EQ(points[static_cast<size_t>(i)].y, 1.0) << i;
    }
    // A window wider than the list changes nothing.
    std::vector<Point2D> two = {{1.0, 1.0}, {3.0, 3.0}};
    SmoothContourPoints(two, 5);
    EXPECT_EQ(two[1].x, 3.0);
}

TEST(ContourRoutines, OrderHalfContourWalksToTheNearest)
{
    std::vector<Point2D> points = {{0, 0}, {3, 0}, {1, 0}, {10, 0}, {2, 0}};
    OrderHalfContour(points);
    const double expected[5] = {0, 1, 2, 3, 10};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(points[i].x, expected[i]);
    }
}

TEST(ContourRoutines, AssembleSplitsAtTheNearestPoint)
{
    // Six points right along row 0, six back along row 2; (5, 2) is nearest (6, 3).
    std::vector<IntPoint2D> outline;
    for (int32_t x = 0; x <= 5; ++x) {
        outline.push_back({x, 0});
    }
    for (int32_t x = 5; x >= 0; --x) {
        outline.push_back({x, 2});
    }
    std::vector<Point2D> out(8);
    ASSERT_TRUE(AssembleOutline(outline, {6, 3}, out));
    EXPECT_EQ(out[0].x, 0.0);
    EXPECT_EQ(out[1].x, 1.25);
    EXPECT_EQ(out[4].x, 5.0);
    EXPECT_EQ(out[4].y, 2.0);
    EXPECT_EQ(out[7].x, 1.25);
    EXPECT_EQ(NearestPointIndex(outline, {6, 3}), 6u);
    // A split on the second point, or on the last, leaves a half of fewer than two points.
    EXPECT_FALSE(AssembleOutline(outline, {1, -5}, out));
    EXPECT_FALSE(AssembleOutline(outline, {-5, 3}, out));
    std::vector<Point2D> odd(7);
    EXPECT_FALSE(AssembleOutline(outline, {6, 3}, odd));
}

}  // namespace
}  // namespace quadrel
