#pragma once
// A rotation as a quaternion (w, x, y, z), the orientation type inside
// Transform3D. Angles are in degrees. Products are Hamilton products; the
// rotation matrix it writes is a 4x4 block, row by row.

#include <span>

namespace quadrel {

class Quaternion {
public:
    // The identity rotation (1, 0, 0, 0).
    Quaternion() = default;
    // Rotation qz x qy x qx about the X, Y, Z axes (degrees).
    Quaternion(double angleX, double angleY, double angleZ);
    // Rotation by an angle (degrees) about an axis.
    Quaternion(double angle, double axisX, double axisY, double axisZ);

    // this = qz x qy x qx, where qx, qy, qz rotate about X, Y, Z by the given degrees.
    void SetFromEulerDegrees(double angleX, double angleY, double angleZ);
    // w = cos(a/2), (x, y, z) = unit axis x sin(a/2). A zero axis has no direction:
    // the result is the identity.
    void SetFromAxisAngle(double angle, double axisX, double axisY, double axisZ);
    // this = other x this.
    void Multiply(const Quaternion& other);
    // this = b x a.
    void SetProduct(const Quaternion& a, const Quaternion& b);
    // Scales to unit length; a zero quaternion has no length to divide by and stays as it is.
    void Normalize();
    // Normalises this, then writes its rotation matrix (a zero quaternion gives the identity).
    void ToMatrix(std::span<double, 16> out);

    // w, x, y, z.
    void Get(std::span<double, 4> out) const;
    void Set(std::span<const double, 4> values);

private:
    double w_ = 1.0;
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
};

}  // namespace quadrel
