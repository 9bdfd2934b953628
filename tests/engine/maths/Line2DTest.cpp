/*
 * Checks a 2D line stored as the coefficients of a x + b y + c = 0, built from two points. Set and
 * FromPoints must give the same coefficients; Set also returns the distance between the points.
 * The signed value of a point then tells its side of the line, and the segment tests build on
 * that: ends on opposite sides, or an end on the line, mean a crossing. Results are compared
 * exactly, so the inputs are picked to give predictable rounding.
 */
#include "engine/maths/Line2D.h"

#include <cmath>
#include <exception>

#include <gtest/gtest.h>

namespace {

using quadrel::Line2D;
using quadrel::Point2D;

TEST(Line2DTest, SetGivesCoefficientsAndDistance)
{
    struct Case {
        Point2D p;
        Point2D q;
        // A vertical line has no slope and takes b = 0; the others are scaled to b = -1, which
        // leaves a as the slope and c as the value of y at x = 0.
        double a, b, c;
        double distance;
    };
    const Case cases[] = {
        // Horizontal: (0, -1, P.y).
        {{1, 2}, {3, 2}, 0.0, -1.0, 2.0, 2.0},
        // Vertical: (1, 0, -P.x).
        {{1, 2}, {1, 5}, 1.0, 0.0, -1.0, 3.0},
        // Slope m = (1 - 5) / (0 - 2) = 2, c = 1 - 2 x 0 = 1.
        {{0, 1}, {2, 5}, 2.0, -1.0, 1.0, std::sqrt(20.0)},
        // Slope (2 - 0) / (0 - 2) = -1, c = 2 - (-1) x 0 = 2.
        {{0, 2}, {2, 0}, -1.0, -1.0, 2.0, std::sqrt(8.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y);
        Line2D line;
        EXPECT_EQ(line.Set(c.p, c.q), c.distance);
        EXPECT_EQ(line.A(), c.a);
        EXPECT_EQ(line.B(), c.b);
        EXPECT_EQ(line.C(), c.c);
        const Line2D built = Line2D::FromPoints(c.p, c.q);
        EXPECT_EQ(built.A(), c.a);
        EXPECT_EQ(built.B(), c.b);
        EXPECT_EQ(built.C(), c.c);
    }
}

TEST(Line2DTest, EqualPointsThrowAndKeepTheLine)
{
    Line2D line;
    // Gives the line known coefficients (0, -1, 2), so the checks after the throw can tell that
    // the failed Set changed none of them.
    ASSERT_EQ(line.Set({1, 2}, {3, 2}), 2.0);
    EXPECT_THROW(line.Set({4, 4}, {4, 4}), std::exception);
    EXPECT_EQ(line.A(), 0.0);
    EXPECT_EQ(line.B(), -1.0);
    EXPECT_EQ(line.C(), 2.0);
    EXPECT_THROW(static_cast<void>(Line2D::FromPoints({0, 0}, {0, 0})), std::exception);
}

TEST(Line2DTest, SignedValueSnapsWithinTheThreshold)
{
    const Line2D line = Line2D::FromPoints({1, 2}, {3, 2});
    // a x + b y + c = 2 - y.
    EXPECT_EQ(line.SignedDistance({7.0, 2.0 + 5e-12}), 0.0);
    const double justOff = 2.0 + 5e-11;
    // The expected value repeats the subtraction instead of using -5e-11, because 2.0 + 5e-11 is
    // already rounded when stored and the comparison is exact.
    EXPECT_EQ(line.SignedDistance({7.0, justOff}), 2.0 - justOff);
    EXPECT_EQ(line.SignedDistance({0.0, -1.0}), 3.0);
}

TEST(Line2DTest, IntersectSegment)
{
    struct Case {
        const char* name;
        Point2D lineP, lineQ;
        Point2D p, q;
        bool meets;
        Point2D expected;
    };
    const Case cases[] = {
        {"horizontal line, sloped segment", {0, 2}, {5, 2}, {0, 0}, {4, 4}, true, {2, 2}},
        {"vertical line, sloped segment", {1, 0}, {1, 5}, {0, 0}, {2, 4}, true, {1, 2}},
        {"horizontal line, vertical segment", {0, 2}, {5, 2}, {3, 0}, {3, 5}, true, {3, 2}},
        {"sloped lines", {0, 0}, {1, 1}, {0, 2}, {2, 0}, true, {1, 1}},
        // An end within 1e-11 of the line counts as on it and is the crossing itself.
        {"end on the line", {0, 2}, {5, 2}, {7, 2.0 + 5e-12}, {9, 8}, true, {7, 2.0 + 5e-12}},
        {"other end on the line", {0, 2}, {5, 2}, {9, 8}, {7, 2}, true, {7, 2}},
        {"same side", {0, 2}, {5, 2}, {0, 3}, {4, 7}, false, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Line2D line = Line2D::FromPoints(c.lineP, c.lineQ);
        // Straddles and IntersectSegment have to agree on whether there is a crossing, including
        // when an end merely touches the line.
        EXPECT_EQ(line.Straddles(c.p, c.q), c.meets);
        // The preset (-1, -1) is also the expected point of the "same side" case, which shows that
        // a miss leaves the output as it was.
        Point2D out{-1, -1};
        EXPECT_EQ(line.IntersectSegment(c.p, c.q, out), c.meets);
        EXPECT_EQ(out.x, c.expected.x);
        EXPECT_EQ(out.y, c.expected.y);
    }
}

}  // namespace
