/*
 * Stores the contours end to end in one array and reads them at any angular position, so Blend can
 * interpolate across the seam without a special case.
 */
#include "engine/measure/ContourRing.h"

namespace quadrel {

namespace {

// Division in C++ rounds towards zero, so a negative value with a remainder goes one lower: -2 by
// 30 gives -1. The divisor must be positive.
int32_t FloorDivide(int32_t value, int32_t divisor)
{
    const int32_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

void ContourRing::Reset(int32_t points)
{
    points_ = points;
    values_.assign(static_cast<size_t>(kContours) * static_cast<size_t>(points), Point2D{});
}

std::span<Point2D> ContourRing::Contour(int32_t k)
{
    return std::span<Point2D>(values_).subspan(
        static_cast<size_t>(k) * static_cast<size_t>(points_), static_cast<size_t>(points_));
}

std::span<const Point2D> ContourRing::Contour(int32_t k) const
{
    return std::span<const Point2D>(values_).subspan(
        static_cast<size_t>(k) * static_cast<size_t>(points_), static_cast<size_t>(points_));
}

Point2D ContourRing::At(int32_t c, int32_t j) const
{
    const int32_t turns = FloorDivide(c, kContours);
    const int32_t base = c - turns * kContours;
    // Odd turns are mirrored: -2 reads contour 28 reversed, while 60 reads contour 0 unchanged.
    if (turns % 2 == 0) {
        return Contour(base)[static_cast<size_t>(j)];
    }
    const Point2D mirrored = Contour(base)[static_cast<size_t>((points_ - j) % points_)];
    return Point2D{-mirrored.x, mirrored.y};
}

void ContourRing::Blend(int32_t target, int32_t from, int32_t to)
{
    // Target 29 between 28 and 31 gets weight 1/3.
    const double weight = static_cast<double>(target - from) / static_cast<double>(to - from);
    std::span<Point2D> out = Contour(target);
    for (int32_t j = 0; j < points_; ++j) {
        const Point2D a = At(from, j);
        const Point2D b = At(to, j);
        out[static_cast<size_t>(j)] =
            Point2D{a.x + (b.x - a.x) * weight, a.y + (b.y - a.y) * weight};
    }
}

}  // namespace quadrel
