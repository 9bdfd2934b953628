/*
 * Checks the free vector functions against hand-worked values, including a cross product written
 * over its own operand.
 */
#include "engine/maths/VectorMath.h"

#include <gtest/gtest.h>

namespace {

using quadrel::Vec3;

TEST(VectorMathTest, LengthDotAndCross)
{
    EXPECT_EQ(quadrel::Vec3Length({3.0, 4.0, 12.0}), 13.0);
    EXPECT_EQ(quadrel::Vec3Dot({1.0, 2.0, 3.0}, {4.0, -5.0, 6.0}), 12.0);

    Vec3 out{};
    quadrel::Vec3Cross(out, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    EXPECT_EQ(out, (Vec3{0.0, 0.0, 1.0}));
    // (a_y b_z - a_z b_y, a_z b_x - a_x b_z, a_x b_y - a_y b_x) for (1, 2, 3) x (4, 5, 6).
    quadrel::Vec3Cross(out, {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0});
    EXPECT_EQ(out, (Vec3{-3.0, 6.0, -3.0}));
}

TEST(VectorMathTest, CrossMayWriteIntoAnOperand)
{
    Vec3 a = {1.0, 2.0, 3.0};
    // Overwriting x with -3 first would give y = 3 x 4 - (-3) x 6 = 30 instead of 6, so the
    // operands must be read before the result is stored.
    quadrel::Vec3Cross(a, a, {4.0, 5.0, 6.0});
    EXPECT_EQ(a, (Vec3{-3.0, 6.0, -3.0}));
}

TEST(VectorMathTest, SnapReplacesOnlyValuesStrictlyInsideTheThreshold)
{
    struct Case {
        double value;
        double expected;
    };
    // 1e-11 itself is kept in both signs: the magnitude has to be strictly below it.
    const Case cases[] = {
        {9.9e-12, 0.0},   {-9.9e-12, 0.0}, {1e-11, 1e-11},
        {-1e-11, -1e-11}, {2e-11, 2e-11},  {0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(quadrel::SnapToZero(c.value), c.expected);
    }
}

}  // namespace
