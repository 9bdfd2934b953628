/*
 * Follows a 4 x 4 row-major matrix with the translation in elements 3, 7 and 11, together with an
 * orientation quaternion and a position that the transform keeps beside it. Translate, Scale and
 * Multiply act on the right of the matrix. Rotate instead updates the orientation and rewrites the
 * 3 x 3 part from it, so the two can differ between a SetOrientation, Scale or Reset and the next
 * Rotate. MoveTo turns a change of the kept position into a translation. Several tests use a
 * rotation by nothing to make the orientation visible in the matrix.
 */
#include "engine/maths/Transform3D.h"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "quadrel/msg3d.h"

namespace {

using Matrix = std::array<double, 16>;
using Components = std::array<double, 4>;

constexpr double kTolerance = 1e-15;
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix MatrixOf(const quadrel::Transform3D& transform)
{
    Matrix out{};
    transform.GetMatrix(out);
    return out;
}

Components OrientationOf(const quadrel::Transform3D& transform)
{
    Components out{};
    transform.GetOrientation(out);
    return out;
}

void ExpectMatrixNear(const Matrix& actual, const Matrix& expected)
{
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], kTolerance) << "element " << i;
    }
}

TEST(Transform3DTest, StartsAsIdentity)
{
    const quadrel::Transform3D transform;
    EXPECT_EQ(MatrixOf(transform), kIdentity);
    EXPECT_EQ(OrientationOf(transform), (Components{1.0, 0.0, 0.0, 0.0}));
}

TEST(Transform3DTest, TranslateAndScalePostMultiply)
{
    quadrel::Transform3D transform;
    transform.Translate(1.0, 2.0, 3.0);
    EXPECT_EQ(MatrixOf(transform), (Matrix{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}));

    // Scaling on the left would give a translation of (2, 6, 12) instead of (1, 2, 3).
    ASSERT_EQ(transform.Scale(2.0, 3.0, 4.0), ERR_OK);
    // Scaling on the right scales the columns; the translation column stays.
    EXPECT_EQ(MatrixOf(transform), (Matrix{2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1}));

    // A later translation is taken through the scale: (2 + 1, 3 + 2, 4 + 3).
    transform.Translate(1.0, 1.0, 1.0);
    EXPECT_EQ(MatrixOf(transform), (Matrix{2, 0, 0, 3, 0, 3, 0, 5, 0, 0, 4, 7, 0, 0, 0, 1}));
}

TEST(Transform3DTest, ScaleRefusesFactorsNotAboveZero)
{
    // NaN compares false with everything, so a check written as factor <= 0 would let it through;
    // the rule is that each factor must be greater than 0. Negative zero equals 0 and is refused
    // too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double sx;
        double sy;
        double sz;
        uint32_t expected;
    };
    const Case cases[] = {
        {"all positive", 1.0, 0.5, 2.0, ERR_OK},
        {"y zero", 1.0, 0.0, 1.0, ERR_OUT_OF_RANGE},
        {"x negative", -1.0, 1.0, 1.0, ERR_OUT_OF_RANGE},
        {"z negative zero", 1.0, 1.0, -0.0, ERR_OUT_OF_RANGE},
        {"z NaN", 1.0, 1.0, nan, ERR_OUT_OF_RANGE},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        quadrel::Transform3D transform;
        // Starts off the identity so that a refused call can be seen to leave the matrix alone,
        // and an accepted one to leave the translation column unscaled.
        transform.Translate(4.0, 5.0, 6.0);
        const Matrix before = MatrixOf(transform);
        EXPECT_EQ(transform.Scale(testCase.sx, testCase.sy, testCase.sz), testCase.expected);
        if (testCase.expected != ERR_OK) {
            EXPECT_EQ(MatrixOf(transform), before);
        } else {
            EXPECT_EQ(MatrixOf(transform),
                      (Matrix{1, 0, 0, 4, 0, 0.5, 0, 5, 0, 0, 2, 6, 0, 0, 0, 1}));
        }
    }
}

TEST(Transform3DTest, MoveToTranslatesByTheScaledChangeOfPosition)
{
    // The matrix moves by (new - old) x scale, while the position itself is stored unscaled: going
    // to 10 and then 15 at scale 2 adds 20 and then 10.
    quadrel::Transform3D transform;
    transform.MoveTo(10.0, 0.0, -1.0, 2.0);  // by (20, 0, -2)
    EXPECT_EQ(MatrixOf(transform), (Matrix{1, 0, 0, 20, 0, 1, 0, 0, 0, 0, 1, -2, 0, 0, 0, 1}));
    transform.MoveTo(15.0, 0.0, -1.0, 2.0);  // by (10, 0, 0)
    EXPECT_EQ(MatrixOf(transform)[3], 30.0);

    transform.SaveReferencePoint();         // reference x = 15
    transform.MoveTo(25.0, 0.0, -1.0, 1.0);  // by 10: matrix x = 40, position x = 25
    // Changes the stored position but not the matrix, so its effect can only be seen through the
    // next moves.
    transform.ScalePositionAboutReference(0.5);
    // position x = (25 - 15) x 0.5 + 15 = 20, so moving to 20 translates by nothing ...
    transform.MoveTo(20.0, 0.0, -1.0, 1.0);
    EXPECT_EQ(MatrixOf(transform)[3], 40.0);
    // ... and moving to 21 by one.
    transform.MoveTo(21.0, 0.0, -1.0, 1.0);
    EXPECT_EQ(MatrixOf(transform), (Matrix{1, 0, 0, 41, 0, 1, 0, 0, 0, 0, 1, -2, 0, 0, 0, 1}));
}

// The three pieces of state are checked separately: the matrix and the orientation through their
// getters, the position through the translation that the next MoveTo produces.
TEST(Transform3DTest, ResetKeepsOnlyTheOrientation)
{
    quadrel::Transform3D transform;
    transform.MoveTo(3.0, 4.0, 5.0, 1.0);
    ASSERT_EQ(transform.Rotate(0.0, 0.0, 90.0), ERR_OK);
    const Components orientation = OrientationOf(transform);

    transform.Reset();
    EXPECT_EQ(MatrixOf(transform), kIdentity);
    EXPECT_EQ(OrientationOf(transform), orientation);
    // The position is back at the origin: moving to (1, 0, 0) translates by (1, 0, 0).
    transform.MoveTo(1.0, 0.0, 0.0, 1.0);
    EXPECT_EQ(MatrixOf(transform), (Matrix{1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // A rotation by nothing brings the kept orientation back into the matrix.
    ASSERT_EQ(transform.Rotate(0.0, 0.0, 0.0), ERR_OK);
    // The 1 in element 3 comes from the MoveTo after the reset; the rotation rewrites the 3 x 3
    // part and leaves it there.
    ExpectMatrixNear(MatrixOf(transform), {0, 1, 0, 1, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    transform.ResetOrientation();
    EXPECT_EQ(OrientationOf(transform), (Components{1.0, 0.0, 0.0, 0.0}));
}

TEST(Transform3DTest, RotateTwiceByNinetyEqualsOnceByOneEighty)
{
    quadrel::Transform3D twice;
    ASSERT_EQ(twice.Rotate(90.0, 0.0, 0.0), ERR_OK);
    ASSERT_EQ(twice.Rotate(90.0, 0.0, 0.0), ERR_OK);
    quadrel::Transform3D once;
    ASSERT_EQ(once.Rotate(180.0, 0.0, 0.0), ERR_OK);
    // Sines and cosines of the half angles are rounded, so the two routes agree within the
    // tolerance rather than exactly.
    ExpectMatrixNear(MatrixOf(twice), MatrixOf(once));
    ExpectMatrixNear(MatrixOf(once), {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
}

TEST(Transform3DTest, RotateReplacesTheRotationPartAndKeepsTheTranslation)
{
    quadrel::Transform3D transform;
    transform.Translate(1.0, 2.0, 3.0);
    ASSERT_EQ(transform.Rotate(0.0, 0.0, 90.0), ERR_OK);
    // The rotation does not turn the translation: it stays (1, 2, 3).
    const Matrix rotated = {0, 1, 0, 1, -1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    ExpectMatrixNear(MatrixOf(transform), rotated);

    // A scale applied in between is dropped by the next rotation: the 3x3 part always
    // holds the whole accumulated orientation and nothing else.
    ASSERT_EQ(transform.Scale(2.0, 2.0, 2.0), ERR_OK);
    ASSERT_EQ(transform.Rotate(0.0, 0.0, 0.0), ERR_OK);
    ExpectMatrixNear(MatrixOf(transform), rotated);
}

TEST(Transform3DTest, RotateAccumulatesStepTimesOrientation)
{
    quadrel::Transform3D transform;
    ASSERT_EQ(transform.Rotate(90.0, 0.0, 0.0), ERR_OK);
    ASSERT_EQ(transform.Rotate(0.0, 90.0, 0.0), ERR_OK);
    // qy x qx, worked by hand from the Hamilton product.
    const Components orientation = OrientationOf(transform);
    // The order matters: qx x qy would give z = +0.5 instead of -0.5.
    const Components expected = {0.5, 0.5, 0.5, -0.5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(orientation[i], expected[i], kTolerance) << "component " << i;
    }
    // Its rotation matrix through the quaternion table.
    ExpectMatrixNear(MatrixOf(transform), {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1});
}

// Setting the orientation does not touch the matrix; the two disagree until Rotate writes the 3 x
// 3 part. The quaternion (0, 1, 0, 0) is 180 degrees about x and a step of 0 degrees is the exact
// identity, so the last comparison needs no tolerance.
TEST(Transform3DTest, SetOrientationIsUsedByTheNextRotation)
{
    quadrel::Transform3D transform;
    transform.SetOrientation(Components{0.0, 1.0, 0.0, 0.0});
    EXPECT_EQ(OrientationOf(transform), (Components{0.0, 1.0, 0.0, 0.0}));
    EXPECT_EQ(MatrixOf(transform), kIdentity);
    ASSERT_EQ(transform.Rotate(0.0, 0.0, 0.0), ERR_OK);
    EXPECT_EQ(MatrixOf(transform), (Matrix{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}));
}

TEST(Transform3DTest, MultiplyPostMultipliesAndSetMatrixCopies)
{
    quadrel::Transform3D transform;
    transform.SetMatrix(Matrix{1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    transform.Multiply(Matrix{1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // [[1,2],[0,1]] x [[1,0],[3,1]] = [[7,2],[3,1]] (the other order would give [[1,2],[3,7]]).
    EXPECT_EQ(MatrixOf(transform), (Matrix{7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

// The result is matrix x vector over all four components, with no division by the fourth: row 0
// gives 1 - 3 + 8 = 6 and the last row 13 - 15 + 32 = 30. The transposed product would start with
// 1 - 9 + 26 = 18.
TEST(Transform3DTest, TransformVectorMultipliesAColumnVector)
{
    quadrel::Transform3D transform;
    transform.SetMatrix(Matrix{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    std::array<double, 4> out{};
    transform.TransformVector(std::array<double, 4>{1.0, 0.0, -1.0, 2.0}, out);
    EXPECT_EQ(out, (std::array<double, 4>{6.0, 14.0, 22.0, 30.0}));
}

}  // namespace
