/*
 * Checks the resampling of a polyline, the filling of corner gaps in a one-pixel contour and the
 * painting of an image border against small results worked out by hand. The routines write into
 * buffers that the caller has sized, so each check looks at the buffer after the call: either the
 * exact new contents or proof that nothing changed. Images are flat, row by row, with pixel (row,
 * column) at row x width + column. Resampling takes its point count from the output's length
 * alone.
 */
#include "engine/document/ImageRoutines.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using quadrel::IntPoint2D;
using quadrel::Point2D;
using Pixels = std::vector<uint8_t>;

// With n output points each segment is cut into n equal steps, and output k is dense point k x
// (number of segments). Points are therefore even in the segment parameter, not in arc length, and
// the polyline's last point is not produced: (0,0)-(10,0) into 5 ends at 8, not 10.
TEST(ImageRoutinesTest, ResamplePolylineStepsBySegmentParameter)
{
    struct Case {
        const char* name;
        std::vector<IntPoint2D> points;
        std::vector<Point2D> expected;
    };
    const Case cases[] = {
        {"(0,0)-(10,0) into 5", {{0, 0}, {10, 0}}, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}},
        // Dense points 0, 2, 4, 6 of 8 (4 per segment, steps of 2.5).
        {"two segments into 4", {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {5, 0}, {10, 0}, {10, 5}}},
        // Dense points 0 and 3 of 6 (2 per segment): the second is step 1 of segment 1.
        {"three segments into 2", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{0, 0}, {3, 1.5}}},
        {"descending into 2", {{4, 8}, {0, 0}}, {{4, 8}, {2, 4}}},
        {"one output point", {{7, -3}, {10, 0}}, {{7, -3}}},
        // Extreme coordinates: the difference 2^32 - 1 does not overflow.
        {"int32 extremes into 2",
         {{std::numeric_limits<int32_t>::min(), 0}, {std::numeric_limits<int32_t>::max(), 0}},
         {{-2147483648.0, 0}, {-0.5, 0}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The output's size is the requested point count. No expected coordinate is -1, so an
        // output point that was skipped shows up.
        std::vector<Point2D> out(testCase.expected.size(), Point2D{-1.0, -1.0});
        quadrel::ResamplePolyline(testCase.points, out);
        for (size_t k = 0; k < out.size(); ++k) {
            // Exact comparison works here because every expected value is a binary fraction. For
            // the int32 extremes, half of 4294967295 is 2147483647.5, and adding -2147483648 gives
            // -0.5.
            EXPECT_EQ(out[k].x, testCase.expected[k].x) << "point " << k;
            EXPECT_EQ(out[k].y, testCase.expected[k].y) << "point " << k;
        }
    }

    // Thirds have no exact binary form, so the two inner points are compared within a few units in
    // the last place, while the start must be exact.
    std::vector<Point2D> thirds(3);
    const std::vector<IntPoint2D> unit = {{0, 0}, {1, 0}};
    quadrel::ResamplePolyline(unit, thirds);
    EXPECT_EQ(thirds[0].x, 0.0);
    EXPECT_DOUBLE_EQ(thirds[1].x, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(thirds[2].x, 2.0 / 3.0);
}

// Fewer than two points make no segment, so the output must keep its -1 fill instead of being
// zeroed or set to the single point.
TEST(ImageRoutinesTest, ResamplePolylineIgnoresTooFewPoints)
{
    const std::vector<IntPoint2D> single = {{5, 5}};
    std::vector<Point2D> out(3, Point2D{-1.0, -1.0});
    quadrel::ResamplePolyline(single, out);
    quadrel::ResamplePolyline({}, out);
    for (const Point2D& point : out) {
        EXPECT_EQ(point.x, -1.0);
        EXPECT_EQ(point.y, -1.0);
    }
    // The opposite case, a valid segment with no room for output. There is nothing to compare; the
    // call only has to return without dividing by the zero count or writing.
    const std::vector<IntPoint2D> pair = {{0, 0}, {1, 1}};
    quadrel::ResamplePolyline(pair, {});
}

// A pixel becomes v when one diagonal neighbour is 255 - v and the two direct neighbours touching
// that corner are both v. Each of the first four cases meets this for one corner only; the others
// break one condition each.
TEST(ImageRoutinesTest, FillContourCornersAppliesEachRule)
{
    constexpr uint8_t v = 200;  // contour
    constexpr uint8_t o = 55;   // 255 - v
    struct Case {
        const char* name;
        Pixels image;  // 3 x 3, centre pixel 0
        bool filled;
    };
    const Case cases[] = {
        {"1: upper-left o, upper and left v", {o, v, 0, v, 0, 0, 0, 0, 0}, true},
        {"2: lower-left o, left and lower v", {0, 0, 0, v, 0, 0, o, v, 0}, true},
        {"3: lower-right o, lower and right v", {0, 0, 0, 0, 0, v, 0, v, o}, true},
        {"4: upper-right o, right and upper v", {0, v, o, 0, 0, v, 0, 0, 0}, true},
        {"corner 0 is not the background", {0, v, 0, v, 0, 0, 0, 0, 0}, false},
        {"upper is not v", {o, o, 0, v, 0, 0, 0, 0, 0}, false},
        {"diagonal pair without corner", {0, 0, o, 0, 0, 0, v, 0, 0}, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Pixels image = testCase.image;
        quadrel::FillContourCorners(image, 3, 3, v);
        Pixels expected = testCase.image;
        if (testCase.filled) {
            // Index 4 is (1,1), the only pixel of a 3 x 3 image with all eight neighbours.
            // Comparing the whole image also shows that the outer pixels stay as they were.
            expected[4] = v;
        }
        EXPECT_EQ(image, expected);
    }
}

// The fill works in place, from left to right within a row. Working from a snapshot would leave
// (1,2) at 9, because its left neighbour is not v in the input.
TEST(ImageRoutinesTest, FillContourCornersSeesItsOwnEarlierChanges)
{
    constexpr uint8_t v = 255;
    constexpr uint8_t o = 0;
    // (1,1) is filled by rule 1; (1,2) then has a v on its left and is filled by rule 2.
    Pixels image = {
        o, v, 9, 9,  //
        v, 9, 9, 9,  //
        9, o, v, 9,
    };
    quadrel::FillContourCorners(image, 4, 3, v);
    const Pixels expected = {
        o, v, 9, 9,  //
        v, v, v, 9,  //
        9, o, v, 9,
    };
    EXPECT_EQ(image, expected);
}

// An image needs at least three rows and three columns to have a pixel with all its neighbours,
// and a buffer of at least width x height bytes. Otherwise the fill must do nothing.
TEST(ImageRoutinesTest, RoutinesLeaveUnusableImagesAlone)
{
    struct Case {
        const char* name;
        size_t bytes;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"two rows", 10, 5, 2},          {"two columns", 10, 2, 5},  {"buffer too short", 8, 3, 3},
        {"zero width", 9, 0, 3},         {"negative height", 9, 3, -3},
        {"empty buffer", 0, 3, 3},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Pixel (1, 1) would match rule 1 if it were visited.
        const size_t stride = testCase.width > 0 ? static_cast<size_t>(testCase.width) : 3u;
        // The pattern is a corner of 55 (255 - 200) with 200 to its right and below it. A width of
        // 0 gives no row length, so 3 stands in to place the lower 200.
        Pixels image(testCase.bytes, 0);
        for (const auto& [index, value] : {std::pair<size_t, uint8_t>{0, 55}, {1, 200},
                                           {stride, 200}}) {
            // The empty buffer has no room for the pattern.
            if (index < image.size()) {
                image[index] = value;
            }
        }
        const Pixels before = image;
        quadrel::FillContourCorners(image, testCase.width, testCase.height, 200);
        EXPECT_EQ(image, before);
    }
    // Five bytes are one short of 3 x 2, so the border must not be painted even in part. The zero
    // width and the empty buffer are refused in the same way.
    Pixels shortImage(5, 1);
    quadrel::PaintImageBorder(shortImage, 3, 2, 9);
    quadrel::PaintImageBorder(shortImage, 0, 5, 9);
    quadrel::PaintImageBorder({}, 3, 3, 9);
    EXPECT_EQ(shortImage, Pixels(5, 1));
}

// Unlike the corner fill, the border has no minimum size beyond one pixel: in a 1 x 3 image every
// pixel lies on an edge. In the 4 x 3 image only indices 5 and 6 are inside and keep their 1.
TEST(ImageRoutinesTest, PaintImageBorderSetsOuterRowsAndColumns)
{
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        Pixels expected;
    };
    const Case cases[] = {
        {"4 x 3", 4, 3, {9, 9, 9, 9, 9, 1, 1, 9, 9, 9, 9, 9}},
        {"3 x 4", 3, 4, {9, 9, 9, 9, 1, 9, 9, 1, 9, 9, 9, 9}},
        {"1 x 1", 1, 1, {9}},
        {"1 x 3", 1, 3, {9, 9, 9}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Pixels image(testCase.expected.size(), 1);
        quadrel::PaintImageBorder(image, testCase.width, testCase.height, 9);
        EXPECT_EQ(image, testCase.expected);
    }
}

}  // namespace
