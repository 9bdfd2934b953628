/*
 * Builds one 4x4 matrix from translate, scale and rotate calls, each multiplied on the right, so
 * for a column vector the last call acts first. Rotations also accumulate in a quaternion from
 * which Rotate rebuilds the 3x3 part, discarding any scale placed there earlier; a scale that
 * should last has to follow the rotation. The position and its reference point are kept beside the
 * matrix and reach it only through MoveTo.
 */
#include "engine/maths/Transform3D.h"

#include <algorithm>
#include <cstddef>

#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

using Matrix = std::array<double, 16>;

constexpr Matrix kIdentity = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                              0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

// matrix = matrix x right, both row by row.
void PostMultiply(Matrix& matrix, std::span<const double, 16> right)
{
    // Each result element needs a whole row of the old matrix, so the old values are copied before
    // the first write.
    const Matrix left = matrix;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += left[row * 4 + k] * right[k * 4 + column];
            }
            matrix[row * 4 + column] = sum;
        }
    }
}

}  // namespace

Transform3D::Transform3D() : matrix_(kIdentity) {}

void Transform3D::Reset()
{
    matrix_ = kIdentity;
    position_ = {};
    referencePoint_ = {};
}

void Transform3D::Translate(double tx, double ty, double tz)
{
    Matrix translation = kIdentity;
    translation[3] = tx;
    translation[7] = ty;
    translation[11] = tz;
    PostMultiply(matrix_, translation);
}

void Transform3D::MoveTo(double x, double y, double z, double factor)
{
    // The step is measured from the stored position, not from the matrix's translation: from 2 to
    // 5 with factor 0.5 it translates by 1.5, yet the position becomes 5. A direct Translate
    // leaves position_ alone.
    Translate((x - position_[0]) * factor, (y - position_[1]) * factor,
              (z - position_[2]) * factor);
    position_ = {x, y, z};
}

void Transform3D::SaveReferencePoint()
{
    referencePoint_ = position_;
}

void Transform3D::ScalePositionAboutReference(double factor)
{
    for (size_t axis = 0; axis < 3; ++axis) {
        // Only position_ changes here, so the next MoveTo starts from the rescaled value. Position
        // 10, reference 4 and factor 2 give 6 x 2 + 4 = 16.
        const double offset = position_[axis] - referencePoint_[axis];
        position_[axis] = offset * factor + referencePoint_[axis];
    }
}

uint32_t Transform3D::Scale(double sx, double sy, double sz)
{
    // Written as !(s > 0) so that a NaN factor is refused as well.
    if (!(sx > 0.0) || !(sy > 0.0) || !(sz > 0.0)) {
        return ERR_OUT_OF_RANGE;
    }
    Matrix scale = kIdentity;
    scale[0] = sx;
    scale[5] = sy;
    scale[10] = sz;
    PostMultiply(matrix_, scale);
    return ERR_OK;
}

uint32_t Transform3D::Rotate(double angleX, double angleY, double angleZ)
{
    const Quaternion step(angleX, angleY, angleZ);
    orientation_.Multiply(step);
    // The 3x3 part goes back to identity first because the orientation already holds the
    // accumulated steps; multiplying onto the old rotation would count them twice.
    for (const int element : {0, 5, 10}) {
        matrix_[element] = 1.0;
    }
    for (const int element : {1, 2, 4, 6, 8, 9}) {
        matrix_[element] = 0.0;
    }
    Matrix rotation{};
    // ToMatrix also normalises orientation_ itself, which keeps its length from drifting over many
    // steps.
    orientation_.ToMatrix(rotation);
    PostMultiply(matrix_, rotation);
    return ERR_OK;
}

void Transform3D::ResetOrientation()
{
    orientation_ = Quaternion();
}

void Transform3D::Multiply(std::span<const double, 16> other)
{
    PostMultiply(matrix_, other);
}

void Transform3D::TransformVector(std::span<const double, 4> vector, std::span<double, 4> out) const
{
    // Copied first so that out may share storage with vector.
    const std::array<double, 4> in = {vector[0], vector[1], vector[2], vector[3]};
    for (int row = 0; row < 4; ++row) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) {
            sum += matrix_[row * 4 + k] * in[k];
        }
        out[row] = sum;
    }
}

void Transform3D::SetMatrix(std::span<const double, 16> values)
{
    std::copy(values.begin(), values.end(), matrix_.begin());
}

void Transform3D::GetMatrix(std::span<double, 16> out) const
{
    std::copy(matrix_.begin(), matrix_.end(), out.begin());
}

void Transform3D::SetOrientation(std::span<const double, 4> values)
{
    orientation_.Set(values);
}

void Transform3D::GetOrientation(std::span<double, 4> out) const
{
    orientation_.Get(out);
}

}  // namespace quadrel
