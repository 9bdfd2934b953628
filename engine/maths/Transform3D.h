#pragma once
// A 4x4 transform for column vectors (translation in elements 3, 7, 11, row by
// row) with an accumulated orientation, a movable position and a reference
// point for rescaling that position. Angles are in degrees. Every operation
// that combines matrices post-multiplies: matrix = matrix x operand.

#include <array>
#include <cstdint>
#include <span>

#include "engine/maths/Quaternion.h"

namespace quadrel {

class Transform3D {
public:
    // Identity matrix and orientation; position and reference point at the origin.
    Transform3D();

    // Identity matrix, position and reference point at the origin; the orientation is kept,
    // so the next Rotate carries every earlier rotation.
    void Reset();
    void Translate(double tx, double ty, double tz);
    // Translates by (target - position) x factor, then position = target.
    void MoveTo(double x, double y, double z, double factor);
    void SaveReferencePoint();
    // position = (position - reference point) x factor + reference point.
    void ScalePositionAboutReference(double factor);
    // ERR_OK, or ERR_OUT_OF_RANGE (matrix unchanged) unless every factor is above 0.
    [[nodiscard]] uint32_t Scale(double sx, double sy, double sz);
    // Accumulates the step into the orientation (orientation = step x orientation), then
    // makes the upper-left 3x3 part the rotation of the whole orientation; the translation
    // column and the last row are kept. Always ERR_OK.
    [[nodiscard]] uint32_t Rotate(double angleX, double angleY, double angleZ);
    void ResetOrientation();
    void Multiply(std::span<const double, 16> other);
    // out = matrix x vector.
    void TransformVector(std::span<const double, 4> vector, std::span<double, 4> out) const;

    void SetMatrix(std::span<const double, 16> values);
    void GetMatrix(std::span<double, 16> out) const;
    // w, x, y, z of the orientation.
    void SetOrientation(std::span<const double, 4> values);
    void GetOrientation(std::span<double, 4> out) const;

private:
    std::array<double, 16> matrix_{};
    Quaternion orientation_;
    std::array<double, 3> position_{};
    std::array<double, 3> referencePoint_{};
};

}  // namespace quadrel
