/*
 * Pins down a quaternion stored as w, x, y, z and built from an axis and angle, from three Euler
 * angles or from raw components, with angles in degrees. Raw components go in and out through Set
 * and Get, which two helpers wrap so that whole arrays can be compared. Products follow the order
 * of application: SetProduct(first, second) yields second x first, and Multiply puts its argument
 * on the left. ToMatrix changes the quaternion as well as the output, so its table test checks
 * both.
 */
#include "engine/maths/Quaternion.h"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

namespace {

using Components = std::array<double, 4>;  // w, x, y, z
using Matrix = std::array<double, 16>;

// A few units of double rounding near 1 (epsilon is about 2.2e-16), for results that pass through
// sine, cosine or a square root.
constexpr double kTolerance = 1e-15;

Components ComponentsOf(const quadrel::Quaternion& quaternion)
{
    Components out{};
    quaternion.Get(out);
    return out;
}

// Set stores the values as given, without normalising; the product and Normalize tests rely on
// this to start from lengths other than 1.
quadrel::Quaternion FromComponents(const Components& values)
{
    quadrel::Quaternion quaternion;
    quaternion.Set(values);
    return quaternion;
}

void ExpectComponentsNear(const Components& actual, const Components& expected)
{
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], kTolerance) << "component " << i;
    }
}

TEST(QuaternionTest, DefaultIsIdentity)
{
    EXPECT_EQ(ComponentsOf(quadrel::Quaternion()), (Components{1.0, 0.0, 0.0, 0.0}));
}

TEST(QuaternionTest, AxisAngleNormalisesTheAxis)
{
    const double half = std::sqrt(0.5);  // cos 45 = sin 45
    struct Case {
        const char* name;
        double angle;
        double axisX;
        double axisY;
        double axisZ;
        Components expected;
    };
    // The components are cos(angle / 2) and sin(angle / 2) times the unit axis: 120 degrees about
    // (1, 1, 1) gives cos 60 = 0.5 and sin 60 / sqrt(3) = 0.5. An axis of length 0 cannot be
    // divided by, so it yields the identity whatever the angle.
    const Case cases[] = {
        {"90 about long z", 90.0, 0.0, 0.0, 2.0, {half, 0.0, 0.0, half}},
        {"180 about x", 180.0, 1.0, 0.0, 0.0, {0.0, 1.0, 0.0, 0.0}},
        {"120 about (1,1,1)", 120.0, 1.0, 1.0, 1.0, {0.5, 0.5, 0.5, 0.5}},
        {"-90 about y", -90.0, 0.0, 3.0, 0.0, {half, 0.0, -half, 0.0}},
        {"zero axis", 90.0, 0.0, 0.0, 0.0, {1.0, 0.0, 0.0, 0.0}},
        {"zero axis, angle 0", 0.0, 0.0, 0.0, 0.0, {1.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const quadrel::Quaternion rotation(testCase.angle, testCase.axisX, testCase.axisY,
                                           testCase.axisZ);
        const Components actual = ComponentsOf(rotation);
        ExpectComponentsNear(actual, testCase.expected);
        for (const double component : actual) {
            EXPECT_FALSE(std::isnan(component));
        }
    }
}

TEST(QuaternionTest, ProductsAreHamiltonProductsInTheStatedOrder)
{
    const Components p = {1.0, 2.0, 3.0, 4.0};
    const Components q = {5.0, 6.0, 7.0, 8.0};
    // Worked by hand from the Hamilton product.
    const Components pTimesQ = {-60.0, 12.0, 30.0, 24.0};
    const Components qTimesP = {-60.0, 20.0, 14.0, 32.0};

    quadrel::Quaternion product;
    product.SetProduct(FromComponents(q), FromComponents(p));  // p x q
    EXPECT_EQ(ComponentsOf(product), pTimesQ);
    product.SetProduct(FromComponents(p), FromComponents(q));  // q x p
    EXPECT_EQ(ComponentsOf(product), qTimesP);

    quadrel::Quaternion multiplied = FromComponents(q);
    multiplied.Multiply(FromComponents(p));  // p x q
    EXPECT_EQ(ComponentsOf(multiplied), pTimesQ);

    // Storing w = -28 before computing x would make x = 2 x (-28 x 2) = -112 instead of 4, so the
    // operands must be read in full before the result is stored.
    quadrel::Quaternion self = FromComponents(p);
    self.SetProduct(self, self);  // p x p, operands aliasing the result
    EXPECT_EQ(ComponentsOf(self), (Components{-28.0, 4.0, 6.0, 8.0}));
}

// The two orders differ only in the sign of z, because i x j = k but j x i = -k.
TEST(QuaternionTest, RotationsAboutXAndYDoNotCommute)
{
    const quadrel::Quaternion aboutX(90.0, 1.0, 0.0, 0.0);
    const quadrel::Quaternion aboutY(90.0, 0.0, 1.0, 0.0);
    quadrel::Quaternion yThenX;
    yThenX.SetProduct(aboutY, aboutX);  // qx x qy
    quadrel::Quaternion xThenY;
    xThenY.SetProduct(aboutX, aboutY);  // qy x qx
    ExpectComponentsNear(ComponentsOf(yThenX), {0.5, 0.5, 0.5, 0.5});
    ExpectComponentsNear(ComponentsOf(xThenY), {0.5, 0.5, 0.5, -0.5});

    quadrel::Quaternion multiplied = aboutX;
    multiplied.Multiply(aboutY);  // qy x qx
    ExpectComponentsNear(ComponentsOf(multiplied), {0.5, 0.5, 0.5, -0.5});
}

TEST(QuaternionTest, EulerAnglesComposeZTimesYTimesX)
{
    const double half = std::sqrt(0.5);
    struct Case {
        const char* name;
        double angleX;
        double angleY;
        double angleZ;
        Components expected;
    };
    // The x turn acts first and the z turn last. All three at 90 degrees collapse into a single
    // 90-degree turn about y.
    const Case cases[] = {
        {"none", 0.0, 0.0, 0.0, {1.0, 0.0, 0.0, 0.0}},
        {"x only", 90.0, 0.0, 0.0, {half, half, 0.0, 0.0}},
        {"z only", 0.0, 0.0, 90.0, {half, 0.0, 0.0, half}},
        // qy x qx, worked by hand.
        {"x and y", 90.0, 90.0, 0.0, {0.5, 0.5, 0.5, -0.5}},
        // qz x qy = (0.5, -0.5, 0.5, 0.5), then times qx.
        {"x, y and z", 90.0, 90.0, 90.0, {half, 0.0, half, 0.0}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        quadrel::Quaternion set;
        set.SetFromEulerDegrees(testCase.angleX, testCase.angleY, testCase.angleZ);
        ExpectComponentsNear(ComponentsOf(set), testCase.expected);
        // Three arguments select the Euler constructor, four the axis and angle one; the exact
        // comparison holds it to the same result as SetFromEulerDegrees.
        const quadrel::Quaternion constructed(testCase.angleX, testCase.angleY, testCase.angleZ);
        EXPECT_EQ(ComponentsOf(constructed), ComponentsOf(set));
    }
}

TEST(QuaternionTest, NormalizeScalesToUnitLengthAndLeavesZeroAlone)
{
    // Length 2 divides exactly, so equality can be asked for here; 0.6 and 0.8 below are not
    // representable and need the tolerance.
    quadrel::Quaternion quaternion = FromComponents({1.0, 1.0, 1.0, 1.0});
    quaternion.Normalize();
    EXPECT_EQ(ComponentsOf(quaternion), (Components{0.5, 0.5, 0.5, 0.5}));

    quaternion = FromComponents({0.0, 3.0, 0.0, 4.0});
    quaternion.Normalize();
    ExpectComponentsNear(ComponentsOf(quaternion), {0.0, 0.6, 0.0, 0.8});

    // Length 0 must not be divided by: the components stay 0 rather than turning into NaN.
    quaternion = FromComponents({0.0, 0.0, 0.0, 0.0});
    quaternion.Normalize();
    EXPECT_EQ(ComponentsOf(quaternion), (Components{0.0, 0.0, 0.0, 0.0}));
}

TEST(QuaternionTest, ToMatrixWritesTheRotationOfTheNormalisedQuaternion)
{
    struct Case {
        const char* name;
        Components quaternion;
        Matrix expected;
        Components afterwards;  // ToMatrix normalises the quaternion itself
    };
    // Row 0 of the first case is 1 - 2 (0.25 + 0.25) = 0, 2 (0.25 + 0.25) = 1 and 2 (0.25 - 0.25)
    // = 0. With a zero quaternion all products vanish, which leaves the 1s on the diagonal.
    const Case cases[] = {
        // w = x = y = z = 0.5: every product is 0.25, worked through the table by hand.
        {"unit (0.5, 0.5, 0.5, 0.5)",
         {0.5, 0.5, 0.5, 0.5},
         {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
         {0.5, 0.5, 0.5, 0.5}},
        {"(2, 2, 2, 2) normalised first",
         {2.0, 2.0, 2.0, 2.0},
         {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
         {0.5, 0.5, 0.5, 0.5}},
        // 180 degrees about x: w = 0, x = 1.
        {"(0, 3, 0, 0)",
         {0.0, 3.0, 0.0, 0.0},
         {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1},
         {0.0, 1.0, 0.0, 0.0}},
        {"zero quaternion gives the identity",
         {0.0, 0.0, 0.0, 0.0},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         {0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        quadrel::Quaternion quaternion = FromComponents(testCase.quaternion);
        Matrix out{};
        // Filled with a value no expected matrix holds, so an element ToMatrix fails to write
        // shows up, including the constant last row and column.
        out.fill(-7.0);
        quaternion.ToMatrix(out);
        EXPECT_EQ(out, testCase.expected);
        EXPECT_EQ(ComponentsOf(quaternion), testCase.afterwards);
    }
}

TEST(QuaternionTest, ToMatrixOfNinetyDegreesAboutZ)
{
    quadrel::Quaternion quaternion(90.0, 0.0, 0.0, 1.0);
    Matrix out{};
    quaternion.ToMatrix(out);
    // Row 0 is 1 - 2 z^2, 2 w z, 0: the rotation carries x into row 0's y slot.
    const Matrix expected = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(out[i], expected[i], kTolerance) << "element " << i;
    }
}

}  // namespace
