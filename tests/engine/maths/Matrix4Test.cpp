/*
 * Checks a 4 x 4 matrix of doubles that works on row vectors: a point is multiplied from the left,
 * and the translation sits in elements 12 to 14. PreMultiply, Translate, Scale and Rotate put the
 * new matrix on the left, so the step added last acts on a point first. Values within about 1e-11
 * of zero are snapped to exactly 0 in rotations, product terms and transformed points, which is
 * why nearly all comparisons here can be exact. The last test covers who owns the block of 16
 * values as it is copied, adopted and released.
 */
#include "engine/maths/Matrix4.h"

#include <algorithm>
#include <array>
#include <memory>

#include <gtest/gtest.h>

namespace {

using Matrix = std::array<double, 16>;
using Point = std::array<double, 3>;

Matrix ValuesOf(const quadrel::Matrix4& matrix)
{
    // Values gives a view of the matrix's own block, so the elements are copied out into an array
    // that can be compared as a whole.
    Matrix out{};
    const auto values = matrix.Values();
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

TEST(Matrix4Test, ConstructionAndSetters)
{
    quadrel::Matrix4 matrix;
    // A new matrix is all zeros, not the identity, so it must be set before it can transform
    // points usefully.
    EXPECT_EQ(ValuesOf(matrix), Matrix{});
    matrix.SetIdentity();
    EXPECT_EQ(ValuesOf(matrix), (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    matrix.SetTranslation(1.0, 2.0, 3.0);
    EXPECT_EQ(ValuesOf(matrix), (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    // The setters replace the whole matrix: the translation 1, 2, 3 from the call before is gone
    // after this one, unlike with Scale, which multiplies.
    matrix.SetScale(2.0, 3.0, 4.0);
    EXPECT_EQ(ValuesOf(matrix), (Matrix{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
}

TEST(Matrix4Test, SetRotationSnapsNearZeroElements)
{
    quadrel::Matrix4 matrix;
    // cos 90 degrees is about 6e-17: m0 and m5 become exactly 0; sin 90 is exactly 1.
    matrix.SetRotation(90.0, 0.0, 0.0, 1.0);
    // An exact comparison, since the unsnapped cosine of about 6e-17 would pass a tolerance but
    // fail here.
    EXPECT_EQ(matrix.Values()[0], 0.0);
    EXPECT_EQ(matrix.Values()[1], 1.0);
    EXPECT_EQ(ValuesOf(matrix), (Matrix{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    // The axis is normalised first.
    quadrel::Matrix4 longAxis;
    longAxis.SetRotation(90.0, 0.0, 0.0, 5.0);
    EXPECT_EQ(ValuesOf(longAxis), ValuesOf(matrix));

    // 180 about x: sin is about 1.2e-16 and snaps to 0 in m6 and m9.
    matrix.SetRotation(180.0, 1.0, 0.0, 0.0);
    EXPECT_EQ(ValuesOf(matrix), (Matrix{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}));
}

TEST(Matrix4Test, SetRotationWithZeroAxisLeavesCosineOnTheDiagonal)
{
    quadrel::Matrix4 matrix;
    // The old translation gives SetRotation something to clear; elements 12 to 14 are expected to
    // be 0 afterwards.
    matrix.SetTranslation(5.0, 6.0, 7.0);
    // A zero axis has no direction, and dividing by its length would give NaN. The expected result
    // has only the cosine part left: cos 60 degrees = 0.5 on the diagonal.
    matrix.SetRotation(60.0, 0.0, 0.0, 0.0);
    const auto values = matrix.Values();
    for (const size_t diagonal : {0u, 5u, 10u}) {
        // The cosine goes through a conversion to radians and may miss 0.5 by a rounding error,
        // hence the comparison with a few units of slack.
        EXPECT_DOUBLE_EQ(values[diagonal], 0.5) << "element " << diagonal;
    }
    for (const size_t other : {1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u, 11u, 12u, 13u, 14u}) {
        EXPECT_EQ(values[other], 0.0) << "element " << other;
    }
    EXPECT_EQ(values[15], 1.0);
}

TEST(Matrix4Test, PreMultiplyPutsTheOtherMatrixOnTheLeft)
{
    quadrel::Matrix4 matrix(Matrix{1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const quadrel::Matrix4 other(Matrix{1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    matrix.PreMultiply(other);
    // [[1,0],[3,1]] x [[1,2],[0,1]] = [[1,2],[3,7]].
    EXPECT_EQ(ValuesOf(matrix), (Matrix{1, 2, 0, 0, 3, 7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    // With itself as the other operand: [[1,2],[0,1]] squared is [[1,4],[0,1]].
    quadrel::Matrix4 square(Matrix{1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    square.PreMultiply(square);
    EXPECT_EQ(ValuesOf(square), (Matrix{1, 4, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(Matrix4Test, PreMultiplySnapsEachTermBeforeAdding)
{
    // Element 0 sums 2e-6 x 3e-6 + 3e-6 x 2e-6: two terms of 6e-12 that would add up to
    // 1.2e-11, but each is snapped to 0 first.
    quadrel::Matrix4 matrix(Matrix{3e-6, 0, 0, 0, 2e-6, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const quadrel::Matrix4 other(Matrix{2e-6, 3e-6, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    matrix.PreMultiply(other);
    // The sum of 1.2e-11 lies above the snapping threshold, so snapping only the finished element
    // would leave it non-zero.
    EXPECT_EQ(matrix.Values()[0], 0.0);
    // Element 4 is 0 x 3e-6 + 1 x 2e-6: a term of 2e-6 is kept.
    EXPECT_EQ(matrix.Values()[4], 2e-6);
}

TEST(Matrix4Test, TranslateScaleAndRotateMultiplyFromTheLeft)
{
    // Row vectors: a point goes through this matrix first, then through the older one.
    quadrel::Matrix4 scaleThenTranslate;
    scaleThenTranslate.SetTranslation(1.0, 2.0, 3.0);
    scaleThenTranslate.Scale(2.0, 2.0, 2.0);
    Point point = {1.0, 1.0, 1.0};
    scaleThenTranslate.TransformPoint(point);
    // The scale acts first: (1, 1, 1) becomes (2, 2, 2), and the translation then adds (1, 2, 3)
    // unscaled.
    EXPECT_EQ(point, (Point{3.0, 4.0, 5.0}));

    quadrel::Matrix4 translateThenScale;
    translateThenScale.SetScale(2.0, 2.0, 2.0);
    translateThenScale.Translate(1.0, 2.0, 3.0);
    point = {1.0, 1.0, 1.0};
    translateThenScale.TransformPoint(point);
    // Here the translation acts first and is scaled along with the point: (1, 1, 1) becomes (2, 3,
    // 4), then (4, 6, 8).
    EXPECT_EQ(point, (Point{4.0, 6.0, 8.0}));

    // Rotate by 90 about z, then translate: (1, 0, 0) -> (0, 1, 0) -> (10, 21, 30).
    quadrel::Matrix4 rotated;
    rotated.SetTranslation(10.0, 20.0, 30.0);
    rotated.Rotate(90.0, 0.0, 0.0, 1.0);
    point = {1.0, 0.0, 0.0};
    rotated.TransformPoint(point);
    EXPECT_EQ(point, (Point{10.0, 21.0, 30.0}));
}

TEST(Matrix4Test, TransformPointSnapsCoordinatesNearZero)
{
    quadrel::Matrix4 matrix;
    // -0.25 is exact in binary, so adding it leaves just the small offset of x to be tested
    // against the threshold.
    matrix.SetTranslation(-0.25, 0.0, 0.0);
    struct Case {
        const char* name;
        Point point;
        Point expected;
    };
    // The cases place the threshold between 9e-12, which snaps, and 2e-11, which stays, and cover
    // a negative value too.
    const Case cases[] = {
        {"x lands 5e-12 from the axis", {0.25 + 5e-12, 0.0, 0.0}, {0.0, 0.0, 0.0}},
        {"y at 2e-11 stays", {0.25, 2e-11, 0.0}, {0.0, 2e-11, 0.0}},
        {"z at -9e-12 snaps", {0.25, 1.0, -9e-12}, {0.0, 1.0, 0.0}},
        {"plain", {1.25, -2.0, 4.0}, {1.0, -2.0, 4.0}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Point point = testCase.point;
        matrix.TransformPoint(point);
        EXPECT_EQ(point[0], testCase.expected[0]);
        EXPECT_EQ(point[1], testCase.expected[1]);
        EXPECT_EQ(point[2], testCase.expected[2]);
    }
}

TEST(Matrix4Test, TransformPoint2DUsesTheFirstTwoRowsAndTheTranslation)
{
    quadrel::Matrix4 matrix;
    matrix.SetRotation(90.0, 0.0, 0.0, 1.0);
    // The translation goes on the left and so acts before the rotation. The point (1, 2) moves to
    // (6, 9), and the turn by 90 degrees, (x, y) to (-y, x), gives (-9, 6).
    matrix.PreMultiply(quadrel::Matrix4(Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1}));
    // Translation row after the rotation: (5, 7) x R = (-7, 5).
    std::array<double, 2> point = {1.0, 2.0};
    matrix.TransformPoint2D(point);
    EXPECT_EQ(point, (std::array<double, 2>{-2.0 - 7.0, 1.0 + 5.0}));

    // (-5 + 3e-12, 0) lands 3e-12 from the x axis and snaps to 0.
    point = {-5.0 + 3e-12, 0.0};
    matrix.TransformPoint2D(point);
    // The translation leaves (3e-12, 7), the turn makes that (-7, 3e-12), and the second
    // coordinate is snapped.
    EXPECT_EQ(point, (std::array<double, 2>{-7.0, 0.0}));
}

TEST(Matrix4Test, CopiesAdoptionAndRelease)
{
    Matrix source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const quadrel::Matrix4 copied(source);
    // Changing the source array afterwards shows that the constructor took a copy.
    source[0] = 99.0;
    EXPECT_EQ(copied.Values()[0], 1.0);

    quadrel::Matrix4 copy(copied);
    copy.SetIdentity();
    EXPECT_EQ(copied.Values()[1], 2.0);

    copy.Assign(copied);
    EXPECT_EQ(ValuesOf(copy), ValuesOf(copied));
    // Assigning a matrix to itself must keep its values.
    copy.Assign(copy);
    EXPECT_EQ(ValuesOf(copy), ValuesOf(copied));
    quadrel::Matrix4 assigned;
    assigned = copied;
    EXPECT_EQ(ValuesOf(assigned), ValuesOf(copied));

    // This form of make_unique fills the block with zeros, so element 13 is the only one that
    // stands out.
    auto block = std::make_unique<double[]>(16);
    block[13] = 42.0;
    const double* raw = block.get();
    quadrel::Matrix4 adopted(std::move(block));
    // The same address shows that the matrix took over the block instead of copying it; the
    // caller's pointer has been moved from.
    EXPECT_EQ(adopted.Values().data(), raw);
    EXPECT_EQ(adopted.Values()[13], 42.0);

    std::unique_ptr<double[]> released = adopted.Release();
    // Release hands that block back, and from here on the caller owns it.
    EXPECT_EQ(released.get(), raw);
    EXPECT_EQ(released[13], 42.0);
    // The matrix goes on with a zero block of its own.
    EXPECT_NE(adopted.Values().data(), raw);
    EXPECT_EQ(ValuesOf(adopted), Matrix{});
    adopted.SetTranslation(1.0, 1.0, 1.0);
    // Element 13 is one that SetTranslation has just written in the matrix, so an unchanged 42
    // shows that the two blocks are separate.
    EXPECT_EQ(released[13], 42.0);

    // A null block is accepted and gives a zero matrix. The braces matter: with parentheses C++
    // would read this line as a function declaration.
    const quadrel::Matrix4 fromNull{std::unique_ptr<double[]>()};
    EXPECT_EQ(ValuesOf(fromNull), Matrix{});
}

}  // namespace
