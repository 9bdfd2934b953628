/*
 * Holds a rotation as four numbers, builds it from angles in degrees, chains it with others and
 * writes it out as a 4x4 matrix. The Euler form is made of three axis-angle quaternions joined by
 * SetProduct, whose arguments stand in the reverse of the multiplication order. The components
 * need not have unit length between calls; ToMatrix normalises them first.
 */
#include "engine/maths/Quaternion.h"

#include <cmath>

namespace quadrel {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

Quaternion::Quaternion(double angleX, double angleY, double angleZ)
{
    SetFromEulerDegrees(angleX, angleY, angleZ);
}

Quaternion::Quaternion(double angle, double axisX, double axisY, double axisZ)
{
    SetFromAxisAngle(angle, axisX, axisY, axisZ);
}

// The turn about x acts first, then y, then z: angles (90, 0, 90) carry (0, 1, 0) to (0, 0, 1),
// which the z turn leaves in place.
void Quaternion::SetFromEulerDegrees(double angleX, double angleY, double angleZ)
{
    const Quaternion aboutX(angleX, 1.0, 0.0, 0.0);
    const Quaternion aboutY(angleY, 0.0, 1.0, 0.0);
    const Quaternion aboutZ(angleZ, 0.0, 0.0, 1.0);
    // (qz x qy) x qx
    Quaternion zy;
    zy.SetProduct(aboutY, aboutZ);
    SetProduct(aboutX, zy);
}

void Quaternion::SetFromAxisAngle(double angle, double axisX, double axisY, double axisZ)
{
    const double length = std::sqrt(axisX * axisX + axisY * axisY + axisZ * axisZ);
    if (length == 0.0) {
        *this = Quaternion();
        return;
    }
    const double radians = angle * kRadiansPerDegree;
    // A quaternion holds half the angle: 90 degrees about z gives w and z of about 0.7071.
    const double sine = std::sin(radians / 2.0);
    w_ = std::cos(radians / 2.0);
    x_ = axisX / length * sine;
    y_ = axisY / length * sine;
    z_ = axisZ / length * sine;
}

// The result is other x this, so the present rotation acts first and other after it, the reverse
// of Matrix4::PreMultiply.
void Quaternion::Multiply(const Quaternion& other)
{
    SetProduct(*this, other);
}

void Quaternion::SetProduct(const Quaternion& a, const Quaternion& b)
{
    // Hamilton product p x q with p = b, q = a; a and b may alias this.
    const Quaternion p = b;
    // Copies are needed because Multiply passes this object as a, and w_ is overwritten before the
    // other lines read the old values.
    const Quaternion q = a;
    w_ = p.w_ * q.w_ - p.x_ * q.x_ - p.y_ * q.y_ - p.z_ * q.z_;
    x_ = p.w_ * q.x_ + p.x_ * q.w_ + p.y_ * q.z_ - p.z_ * q.y_;
    y_ = p.w_ * q.y_ - p.x_ * q.z_ + p.y_ * q.w_ + p.z_ * q.x_;
    z_ = p.w_ * q.z_ + p.x_ * q.y_ - p.y_ * q.x_ + p.z_ * q.w_;
}

void Quaternion::Normalize()
{
    const double length = std::sqrt(w_ * w_ + x_ * x_ + y_ * y_ + z_ * z_);
    // A zero quaternion has no direction to keep, so it stays as it is instead of becoming NaN.
    if (length == 0.0) {
        return;
    }
    w_ /= length;
    x_ /= length;
    y_ /= length;
    z_ /= length;
}

void Quaternion::ToMatrix(std::span<double, 16> out)
{
    // The formulas below hold for unit length. This changes the stored components too, which is
    // why the method is not const.
    Normalize();
    // With all four components 0 every product below is 0, so a zero quaternion
    // writes the identity.
    out[0] = 1.0 - 2.0 * (y_ * y_ + z_ * z_);
    // Same layout as Matrix4::SetRotation: 90 degrees about z gives 1 here and -1 in out[4].
    // Nothing is snapped, so tiny remainders may stay.
    out[1] = 2.0 * (x_ * y_ + w_ * z_);
    out[2] = 2.0 * (x_ * z_ - w_ * y_);
    out[3] = 0.0;
    out[4] = 2.0 * (x_ * y_ - w_ * z_);
    out[5] = 1.0 - 2.0 * (x_ * x_ + z_ * z_);
    out[6] = 2.0 * (y_ * z_ + w_ * x_);
    out[7] = 0.0;
    out[8] = 2.0 * (x_ * z_ + w_ * y_);
    out[9] = 2.0 * (y_ * z_ - w_ * x_);
    out[10] = 1.0 - 2.0 * (x_ * x_ + y_ * y_);
    out[11] = 0.0;
    out[12] = 0.0;
    out[13] = 0.0;
    out[14] = 0.0;
    out[15] = 1.0;
}

void Quaternion::Get(std::span<double, 4> out) const
{
    out[0] = w_;
    out[1] = x_;
    out[2] = y_;
    out[3] = z_;
}

// Takes the order w, x, y, z that Get writes, and stores the values without normalising them.
void Quaternion::Set(std::span<const double, 4> values)
{
    w_ = values[0];
    x_ = values[1];
    y_ = values[2];
    z_ = values[3];
}

}  // namespace quadrel
