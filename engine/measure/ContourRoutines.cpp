#include "engine/measure/ContourRoutines.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/document/ImageRoutines.h"

namespace quadrel {

namespace {

double SquaredDistance(const Point2D& a, const Point2D& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

void SmoothContourPoints(std::span<Point2D> points, size_t window)
{
    const size_t n = points.size();
    if (window == 0 || n == 0) {
        return;
    }
    const size_t half = window / 2;
    if (half >= n) {
        return;
    }
    const size_t last = std::min(n - half, n - 1);
    for (size_t i = half; i <= last; ++i) {
        if (i == n / 2) {
            continue;
        }
        Point2D sum;
        const size_t first = i - half;
        for (size_t j = 0; j < window; ++j) {
            const Point2D& p = points[(first + j) % n];
            sum.x += p.x;
            sum.y += p.y;
        }
        points[i] = {sum.x / static_cast<double>(window), sum.y / static_cast<double>(window)};
    }
}

void OrderHalfContour(std::span<Point2D> points)
{
    for (size_t taken = 1; taken < points.size(); ++taken) {
        size_t nearest = taken;
        double best = std::numeric_limits<double>::infinity();
        for (size_t j = taken; j < points.size(); ++j) {
            const double d = SquaredDistance(points[taken - 1], points[j]);
            if (d < best) {
                best = d;
                nearest = j;
            }
        }
        std::swap(points[taken], points[nearest]);
    }
}

size_t NearestPointIndex(std::span<const IntPoint2D> outline, IntPoint2D target)
{
    size_t nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point2D p = {static_cast<double>(outline[i].x), static_cast<double>(outline[i].y)};
        const double d = SquaredDistance(
            p, {static_cast<double>(target.x), static_cast<double>(target.y)});
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

bool AssembleOutline(std::span<const IntPoint2D> outline, IntPoint2D splitTarget,
                     std::span<Point2D> out)
{
    const size_t split = NearestPointIndex(outline, splitTarget);
    if (out.empty() || out.size() % 2 != 0 || split < 2 || outline.size() - split < 2) {
        return false;
    }
    const size_t half = out.size() / 2;
    ResamplePolyline(outline.first(split), out.first(half));
    ResamplePolyline(outline.subspan(split), out.subspan(half));
    return true;
}

}  // namespace quadrel
