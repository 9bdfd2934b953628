/*
 * Checks, splits and smooths outlines of contour points. TracedOutlineHolds and AssembleOutline
 * both rely on NearestPointIndex, the first to measure how close an outline passes to a target and
 * the second to choose where to cut it. Distances are compared squared, which gives the same order
 * without a square root.
 */
#include "engine/measure/ContourRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    // Half of 0 would make n - half equal n, one past the end, hence the cap. For 10 points and a
    // window of 5, i runs from 2 to 8 without 5, and the window at 8 wraps to point 0.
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
    // Points before taken are final; swapping keeps every point while the rest stay candidates.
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

bool TracedOutlineHolds(std::span<const IntPoint2D> outline, int32_t width, int32_t height,
                        IntPoint2D first, IntPoint2D second, double minArea, double reach)
{
    constexpr size_t kShortestOutline = 8;
    if (outline.size() < kShortestOutline) {
        return false;
    }
    const IntPoint2D& head = outline.front();
    const IntPoint2D& tail = outline.back();
    // A diagonal step also counts as closed, since x and y may each differ by 1.
    if (std::abs(head.x - tail.x) > 1 || std::abs(head.y - tail.y) > 1) {
        return false;
    }
    const bool inside = std::all_of(outline.begin(), outline.end(), [&](const IntPoint2D& p) {
        return p.x > 0 && p.y > 0 && p.x < width - 1 && p.y < height - 1;
    });
    if (!inside) {
        return false;
    }
    // Shoelace sum: its sign depends on the tracing direction, hence the absolute value. A square
    // of side 10 sums to 200, giving area 100.
    double twiceArea = 0.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const IntPoint2D& a = outline[i];
        const IntPoint2D& b = outline[(i + 1) % outline.size()];
        twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    const double area = std::abs(twiceArea) / 2.0;
    if (!(area > 0.0 && area >= minArea)) {
        return false;
    }
    const auto reaches = [&](IntPoint2D target) {
        const IntPoint2D& nearest = outline[NearestPointIndex(outline, target)];
        return std::hypot(nearest.x - target.x, nearest.y - target.y) <= reach;
    };
    return reaches(first) && reaches(second);
}

bool AssembleOutline(std::span<const IntPoint2D> outline, IntPoint2D splitTarget,
                     std::span<Point2D> out)
{
    const size_t split = NearestPointIndex(outline, splitTarget);
    // An empty outline gives split 0 and fails here before the subtraction. With 20 outline
    // points, split 8 and 100 output points, points 0..7 fill entries 0..49 and points 8..19 fill
    // 50..99.
    if (out.empty() || out.size() % 2 != 0 || split < 2 || outline.size() - split < 2) {
        return false;
    }
    const size_t half = out.size() / 2;
    ResamplePolyline(outline.first(split), out.first(half));
    ResamplePolyline(outline.subspan(split), out.subspan(half));
    return true;
}

}  // namespace quadrel
