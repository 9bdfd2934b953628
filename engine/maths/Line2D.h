#pragma once
// A 2D line a x + b y + c = 0 of the outline clipping. (a, b) is not
// normalised: a line through two points has b = -1 unless it is vertical, so
// the signed value of a point is not a distance in image units.

#include "engine/maths/Point2D.h"

namespace quadrel {

class Line2D {
public:
    // The line through p and q; throws std::exception when they are equal.
    [[nodiscard]] static Line2D FromPoints(const Point2D& p, const Point2D& q);

    // Makes this the line through p and q and returns their distance. Equal points throw
    // std::exception (no message) and leave the line unchanged.
    double Set(const Point2D& p, const Point2D& q);
    // a x + b y + c, snapped to 0.0 within 1e-11.
    [[nodiscard]] double SignedDistance(const Point2D& point) const;
    // True when p and q lie on different sides of the line or either lies on it.
    [[nodiscard]] bool Straddles(const Point2D& p, const Point2D& q) const;
    // True with the crossing point in out when the segment p q meets the line; false with out
    // untouched otherwise.
    [[nodiscard]] bool IntersectSegment(const Point2D& p, const Point2D& q, Point2D& out) const;

    [[nodiscard]] double A() const { return a_; }
    [[nodiscard]] double B() const { return b_; }
    [[nodiscard]] double C() const { return c_; }

private:
    double a_ = 0.0;
    double b_ = 0.0;
    double c_ = 0.0;
};

}  // namespace quadrel
