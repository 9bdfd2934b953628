/*
 * Checks that clearing a point with mixed-sign coordinates leaves all three at zero.
 */
#include "engine/maths/Point3D.h"

#include <gtest/gtest.h>

namespace {

TEST(Point3DTest, ClearZeroesAllCoordinates)
{
    quadrel::Point3D point{1.0, -2.0, 3.0};
    point.Clear();
    EXPECT_EQ(point.x, 0.0);
    EXPECT_EQ(point.y, 0.0);
    EXPECT_EQ(point.z, 0.0);
}

}  // namespace
