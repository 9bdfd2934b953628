/*
 * Keeps sixteen doubles in a heap block and builds, combines and applies transforms with them. The
 * Set methods overwrite the whole matrix, starting from the identity; Translate, Scale and Rotate
 * build such a matrix in a temporary and put it in front of the current one through PreMultiply.
 * The other methods read the block without a null test, so the constructors and Release keep
 * values_ pointing at a block.
 */
#include "engine/maths/Matrix4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quadrel {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kZeroThreshold = 1e-11;
constexpr int kValueCount = 16;

double SnapToZero(double value)
{
    if (value > -kZeroThreshold && value < kZeroThreshold) {
        return 0.0;
    }
    return value;
}

std::unique_ptr<double[]> ZeroBlock()
{
    // make_unique value-initialises the array, which is what makes the 16 values 0.
    return std::make_unique<double[]>(kValueCount);
}

}  // namespace

// A new matrix is all zeros, not the identity, so Translate, Scale or Rotate on it leave it zero;
// call a Set method first.
Matrix4::Matrix4() : values_(ZeroBlock()) {}

Matrix4::Matrix4(const Matrix4& other) : values_(ZeroBlock())
{
    Assign(other);
}

Matrix4& Matrix4::operator=(const Matrix4& other)
{
    Assign(other);
    return *this;
}

Matrix4::Matrix4(std::unique_ptr<double[]> block)
    : values_(block ? std::move(block) : ZeroBlock())
{
}

Matrix4::Matrix4(std::span<const double, 16> values) : values_(ZeroBlock())
{
    std::copy(values.begin(), values.end(), values_.get());
}

void Matrix4::Assign(const Matrix4& other)
{
    if (&other == this) {
        return;
    }
    std::copy_n(other.values_.get(), kValueCount, values_.get());
}

std::unique_ptr<double[]> Matrix4::Release()
{
    // The matrix gets its new block in the same step, so it stays usable after the old one is
    // handed over.
    return std::exchange(values_, ZeroBlock());
}

void Matrix4::SetIdentity()
{
    std::fill_n(values_.get(), kValueCount, 0.0);
    values_[0] = 1.0;
    values_[5] = 1.0;
    values_[10] = 1.0;
    values_[15] = 1.0;
}

void Matrix4::SetTranslation(double tx, double ty, double tz)
{
    SetIdentity();
    values_[12] = tx;
    values_[13] = ty;
    values_[14] = tz;
}

void Matrix4::SetScale(double sx, double sy, double sz)
{
    SetIdentity();
    values_[0] = sx;
    values_[5] = sy;
    values_[10] = sz;
}

// Fills the upper 3x3 part from the axis and angle. For 90 degrees about z, c snaps to 0 and s is
// 1, so elements 1 and 4 become 1 and -1 and the row vector (1, 0, 0) goes to (0, 1, 0).
void Matrix4::SetRotation(double angle, double axisX, double axisY, double axisZ)
{
    const double radians = angle * kRadiansPerDegree;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double t = 1.0 - c;
    double x = axisX;
    double y = axisY;
    double z = axisZ;
    const double length = std::sqrt(x * x + y * y + z * z);
    // A zero axis must not be divided by its length, which would spread NaN through the matrix.
    if (length != 0.0) {
        x /= length;
        y /= length;
        z /= length;
    }
    SetIdentity();
    values_[0] = SnapToZero(t * x * x + c);
    values_[1] = SnapToZero(t * x * y + s * z);
    values_[2] = SnapToZero(t * x * z - s * y);
    values_[4] = SnapToZero(t * x * y - s * z);
    values_[5] = SnapToZero(t * y * y + c);
    values_[6] = SnapToZero(t * y * z + s * x);
    values_[8] = SnapToZero(t * x * z + s * y);
    values_[9] = SnapToZero(t * y * z - s * x);
    values_[10] = SnapToZero(t * z * z + c);
}

// With row vectors the left factor acts first, so the matrix added last is the first to touch a
// point. SetIdentity, Scale by 2, then Translate by (1, 0, 0) sends the origin to x = 2: it is
// moved to 1 and then doubled.
void Matrix4::PreMultiply(const Matrix4& other)
{
    // Both operands are copied first, so other may be this matrix itself.
    std::array<double, kValueCount> left{};
    std::array<double, kValueCount> current{};
    std::copy_n(other.values_.get(), kValueCount, left.begin());
    std::copy_n(values_.get(), kValueCount, current.begin());
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // The products are snapped one by one but the sum is not, so terms that nearly
                // cancel can still leave a tiny remainder.
                sum += SnapToZero(left[row * 4 + k] * current[k * 4 + column]);
            }
            values_[row * 4 + column] = sum;
        }
    }
}

void Matrix4::Translate(double tx, double ty, double tz)
{
    Matrix4 step;
    step.SetTranslation(tx, ty, tz);
    PreMultiply(step);
}

void Matrix4::Scale(double sx, double sy, double sz)
{
    Matrix4 step;
    step.SetScale(sx, sy, sz);
    PreMultiply(step);
}

void Matrix4::Rotate(double angle, double axisX, double axisY, double axisZ)
{
    Matrix4 step;
    step.SetRotation(angle, axisX, axisY, axisZ);
    PreMultiply(step);
}

void Matrix4::TransformPoint(std::span<double, 3> point) const
{
    // The point is overwritten in place, so the old coordinates are saved before the first result
    // is stored.
    const double x = point[0];
    const double y = point[1];
    const double z = point[2];
    const double* m = values_.get();
    // Elements 3, 7, 11 and 15 are not read and there is no division by w, so the result suits
    // matrices whose last column is 0, 0, 0, 1.
    point[0] = SnapToZero(x * m[0] + y * m[4] + z * m[8] + m[12]);
    point[1] = SnapToZero(x * m[1] + y * m[5] + z * m[9] + m[13]);
    point[2] = SnapToZero(x * m[2] + y * m[6] + z * m[10] + m[14]);
}

void Matrix4::TransformPoint2D(std::span<double, 2> point) const
{
    const double x = point[0];
    const double y = point[1];
    const double* m = values_.get();
    point[0] = SnapToZero(x * m[0] + y * m[4] + m[12]);
    point[1] = SnapToZero(x * m[1] + y * m[5] + m[13]);
}

std::span<const double, 16> Matrix4::Values() const
{
    // The span looks into the live block: later changes to the matrix show through it, and after
    // Release it refers to the block that was handed over.
    return std::span<const double, 16>(values_.get(), kValueCount);
}

}  // namespace quadrel
