/*
 * Exercises a plane built from three points, whose raw normal is the cross product of the edges p2
 * - p1 and p3 - p1 and whose area result is half that normal's length. Nothing is normalised, so
 * signed distances grow with the size of the triangle. The distance, straddle and crossing checks
 * depend on the coefficients FromPoints stored, so each test builds a known plane first.
 */
#include "engine/maths/Plane3D.h"

#include <exception>
#include <optional>

#include <gtest/gtest.h>

namespace {

using quadrel::Plane3D;
using quadrel::Point3D;
using quadrel::Vec3;

TEST(Plane3DTest, FromPointsGivesUnnormalisedCoefficientsAndArea)
{
    struct Case {
        Point3D p1, p2, p3;
        Vec3 normal;
        double d;
        double area;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.0, 0.5},
        // Twice the edges: four times the normal and the area.
        {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 4}, 0.0, 2.0},
        // The plane x = 3: e1 = (0, 2, 0), e2 = (0, 0, 1), n = (2, 0, 0), d = -(2 x 3).
        {{3, 0, 0}, {3, 2, 0}, {3, 0, 1}, {2, 0, 0}, -6.0, 1.0},
        // Large coordinates one unit apart are far from coincident.
        {{1e9, 0, 0}, {1e9 + 1, 0, 0}, {1e9, 1, 0}, {0, 0, 1}, 0.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        Plane3D plane;
        EXPECT_EQ(plane.FromPoints(c.p1, c.p2, c.p3), c.area);
        EXPECT_EQ(plane.Normal(), c.normal);
        EXPECT_EQ(plane.D(), c.d);
    }
}

// Each case starts from the plane z = 0, so a throwing FromPoints that had already overwritten the
// normal would show up in the checks after the throw.
TEST(Plane3DTest, DegenerateTrianglesThrowAndKeepThePlane)
{
    struct Case {
        const char* name;
        Point3D p1, p2, p3;
    };
    // The collinear points are pairwise far apart, so only the zero cross product (1, 1, 1) x (2,
    // 2, 2) gives them away; the 1e-13 cases are nearly coincident rather than equal.
    const Case cases[] = {
        {"p1 equals p2", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
        {"p1 and p3 differ by 1e-13", {1, 2, 3}, {0, 0, 0}, {1, 2, 3 + 1e-13}},
        {"p2 and p3 differ by 1e-13", {0, 0, 0}, {1e-13, 1, 1}, {0, 1, 1}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plane3D plane;
        ASSERT_EQ(plane.FromPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0.5);
        EXPECT_THROW(plane.FromPoints(c.p1, c.p2, c.p3), std::exception);
        EXPECT_EQ(plane.Normal(), (Vec3{0, 0, 1}));
        EXPECT_EQ(plane.D(), 0.0);
    }
}

TEST(Plane3DTest, SignedDistanceIsNegatedAndSnapped)
{
    Plane3D plane;
    ASSERT_EQ(plane.FromPoints({0, 0, 0}, {2, 0, 0}, {0, 2, 0}), 2.0);
    // -(4 z): the value scales with the unnormalised normal.
    EXPECT_EQ(plane.SignedDistance({5, 5, 1}), -4.0);
    EXPECT_EQ(plane.SignedDistance({5, 5, -0.5}), 2.0);
    // The raw value -(4 x 2e-12) = -8e-12 must read as exactly 0.
    EXPECT_EQ(plane.SignedDistance({5, 5, 2e-12}), 0.0);
}

TEST(Plane3DTest, StraddlesAndIntersectSegment)
{
    struct Case {
        const char* name;
        Point3D p, q;
        bool meets;
        std::optional<Point3D> expected;
    };
    // A coincident pair has no direction to divide by, so the point itself is the crossing if it
    // lies on the plane. In the snapped case the crossing's own y and z must come out as 0, not as
    // q's 1e-12 and 5e-12.
    const Case cases[] = {
        {"crosses at the origin", {0, 0, -1}, {0, 0, 1}, true, Point3D{0, 0, 0}},
        // D = (2, 2, 4), den = 4, SignedDistance(P) = 1: P + D x 0.25.
        {"crosses obliquely", {1, 2, -1}, {3, 4, 3}, true, Point3D{1.5, 2.5, 0}},
        {"q on the plane, snapped", {7, 3, 5}, {7, 1e-12, 5e-12}, true, Point3D{7, 0, 0}},
        {"p on the plane", {2, 3, 0}, {4, 4, 4}, true, Point3D{2, 3, 0}},
        {"both on one side", {0, 0, 1}, {3, 3, 2}, false, std::nullopt},
        {"one point on the plane", {4, 5, 0}, {4, 5, 0}, true, Point3D{4, 5, 0}},
        {"one point off the plane", {4, 5, 1}, {4, 5, 1}, false, std::nullopt},
    };
    Plane3D plane;
    ASSERT_EQ(plane.FromPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plane.Straddles(c.p, c.q), c.meets);
        const std::optional<Point3D> crossing = plane.IntersectSegment(c.p, c.q);
        ASSERT_EQ(crossing.has_value(), c.expected.has_value());
        // The assertion above makes both optionals agree, so expected holds a point here.
        if (crossing) {
            EXPECT_EQ(crossing->x, c.expected->x);
            EXPECT_EQ(crossing->y, c.expected->y);
            EXPECT_EQ(crossing->z, c.expected->z);
        }
    }
}

}  // namespace
