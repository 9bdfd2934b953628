#pragma once
// A heap-held 4x4 matrix for row vectors (translation in elements 12, 13, 14,
// row by row), used by the view geometry and the measurement code. Values
// strictly between -1e-11 and 1e-11 are snapped to 0 in SetRotation, in each
// product term of PreMultiply and in the coordinates TransformPoint returns, so
// that right angles give exact zeros. Angles are in degrees.

#include <memory>
#include <span>

namespace quadrel {

class Matrix4 {
public:
    // All 16 values 0.
    Matrix4();
    Matrix4(const Matrix4& other);
    // Copies the values of other.
    Matrix4& operator=(const Matrix4& other);
    // Takes the caller's block (at least 16 values) as its own; a null block gives all zeros.
    explicit Matrix4(std::unique_ptr<double[]> block);
    // Copies the caller's 16 values into a block of its own.
    explicit Matrix4(std::span<const double, 16> values);

    // Copies the values of other.
    void Assign(const Matrix4& other);
    // Hands the block to the caller; the matrix goes on with a fresh all-zero block.
    [[nodiscard]] std::unique_ptr<double[]> Release();

    void SetIdentity();
    void SetTranslation(double tx, double ty, double tz);
    void SetScale(double sx, double sy, double sz);
    // Rotation by an angle about an axis; the axis is normalised unless its length is 0.
    void SetRotation(double angle, double axisX, double axisY, double axisZ);

    // this = other x this.
    void PreMultiply(const Matrix4& other);
    // this = (the matrix the Set operation builds) x this.
    void Translate(double tx, double ty, double tz);
    void Scale(double sx, double sy, double sz);
    void Rotate(double angle, double axisX, double axisY, double axisZ);

    // p' = p x matrix for the row vector (x, y, z, 1).
    void TransformPoint(std::span<double, 3> point) const;
    // p' = p x matrix for the row vector (x, y, 0, 1), keeping x and y.
    void TransformPoint2D(std::span<double, 2> point) const;

    [[nodiscard]] std::span<const double, 16> Values() const;

private:
    std::unique_ptr<double[]> values_;
};

}  // namespace quadrel
