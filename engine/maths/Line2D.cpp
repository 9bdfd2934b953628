/*
 * Builds a line from two points and tells on which side of it other points lie. IntersectSegment
 * rests on the rest of the class: Straddles rules out segments that miss the line, FromPoints
 * gives the segment a line of its own, and the two equations are then solved together.
 */
#include "engine/maths/Line2D.h"

#include <cmath>
#include <exception>

#include "engine/maths/VectorMath.h"

namespace quadrel {

Line2D Line2D::FromPoints(const Point2D& p, const Point2D& q)
{
    Line2D line;
    line.Set(p, q);
    return line;
}

double Line2D::Set(const Point2D& p, const Point2D& q)
{
    if (p.x == q.x && p.y == q.y) {
        throw std::exception();
    }
    if (p.y - q.y == 0.0) {
        a_ = 0.0;
        b_ = -1.0;
        c_ = p.y;
    } else if (p.x == q.x) {
        // A vertical line has no slope, so it is stored as x - p.x = 0.
        a_ = 1.0;
        b_ = 0.0;
        c_ = -p.x;
    } else {
        const double slope = SnapToZero((p.y - q.y) / (p.x - q.x));
        a_ = slope;
        b_ = -1.0;
        c_ = SnapToZero(p.y - slope * p.x);
    }
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

double Line2D::SignedDistance(const Point2D& point) const
{
    return SnapToZero(a_ * point.x + b_ * point.y + c_);
}

bool Line2D::Straddles(const Point2D& p, const Point2D& q) const
{
    return SignedDistance(p) * SignedDistance(q) <= 0.0;
}

bool Line2D::IntersectSegment(const Point2D& p, const Point2D& q, Point2D& out) const
{
    if (!Straddles(p, q)) {
        return false;
    }
    if (SignedDistance(p) == 0.0) {
        out = p;
        return true;
    }
    if (SignedDistance(q) == 0.0) {
        out = q;
        return true;
    }
    // p and q lie strictly on opposite sides, so they differ and the segment's line exists.
    const Line2D segment = FromPoints(p, q);
    const double a2 = segment.a_;
    const double b2 = segment.b_;
    const double c2 = segment.c_;
    // x is eliminated from the two line equations. For the line y = x (1, -1, 0) and the segment
    // (0, 2) to (2, 0), whose line is (-1, -1, 2), this gives -2 / -2 = 1.
    const double y =
        SnapToZero(((c_ - c2) * a_ - (a_ - a2) * c_) / ((a_ - a2) * b_ - (b_ - b2) * a_));
    out.y = y;
    double x = 0.0;
    // With a_ 0 this line's equation holds no x, so x has to come from the segment's equation.
    if (a_ == 0.0) {
        if (a2 == 0.0) {
            return true;
        }
        x = -(y * b2 + c2) / a2;
    } else {
        x = -(y * b_ + c_) / a_;
    }
    out.x = SnapToZero(x);
    return true;
}

}  // namespace quadrel
