/*
 * Works out the translation of a scanner volume's first view from the scan's radii and its frame
 * and line tables. Angular and Linear each collect points of the scanned region at the ends of the
 * tables and at middle entries, take their bounding box and turn its longest side into one scale.
 * The midpoint of the central ray is then placed against the offset vector. Both need non-empty
 * tables, since they read the first and last entries.
 */
#include "engine/files/scanner/FirstViewPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace quadrel {

namespace {

using Point = std::array<double, 3>;

// Steps across the largest side of the region.
constexpr double ScaleSteps = 1023.0;

// Starts inside out, with Min at plus and Max at minus infinity, so that the first point sets both
// bounds.
struct Box {
    Point Min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              std::numeric_limits<double>::infinity()};
    Point Max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()};
};

Box BoxOf(const std::vector<Point>& points)
{
    Box box;
    for (const Point& point : points) {
        for (size_t axis = 0; axis < 3; ++axis) {
            box.Min[axis] = std::min(box.Min[axis], point[axis]);
            box.Max[axis] = std::max(box.Max[axis], point[axis]);
        }
    }
    return box;
}

// Counts whole voxels with both ends included: from -0.5 to 9.2 it gives 10 - (-1) + 1 = 12.
double Side(const Box& box, size_t axis)
{
    return std::ceil(box.Max[axis]) - std::floor(box.Min[axis]) + 1.0;
}

// (largest side - 1) / 1023; empty when it is not a positive number.
std::optional<double> ScaleOf(double largestSide)
{
    // A side of 1024 gives a scale of 1, and a side of 1 gives 0 and so no scale. The negated test
    // below also catches NaN, which fails every comparison.
    const double scale = (largestSide - 1.0) / ScaleSteps;
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        return std::nullopt;
    }
    return scale;
}

// At a line angle of pi / 2 the ray points straight out and x is 0. radiusR2 is added before the
// turn by the frame angle: radius 10, radiusR2 5 and frame angle 0 then give (0, 15, 0).
Point FanPoint(double radius, double lineAngle, double frameAngle, double radiusR2)
{
    const double reach = radius * std::sin(lineAngle) + radiusR2;
    return {radius * std::cos(lineAngle), reach * std::cos(frameAngle),
            reach * std::sin(frameAngle)};
}

}  // namespace

// Goes by position, without sorting: {1, 2, 4, 8} gives 3. The table must not be empty, as count /
// 2 - 1 would wrap.
double FirstViewPlacement::Middle(std::span<const double> table)
{
    const size_t count = table.size();
    if (count % 2 == 0) {
        return (table[count / 2 - 1] + table[count / 2]) / 2.0;
    }
    return table[count / 2];
}

std::optional<std::array<double, 3>> FirstViewPlacement::Angular(const Scan& scan)
{
    const double t0 = scan.Frames.front();
    const double tm = Middle(scan.Frames);
    const double tl = scan.Frames.back();
    const double p0 = scan.Lines.front();
    const double pm = Middle(scan.Lines);
    const double pl = scan.Lines.back();
    const double r2 = scan.RadiusR2;
    // First and last sample of a line, one unit apart each: R1 = 100 with 50 samples gives 100 and
    // 149.
    const std::array<double, 2> radii{scan.RadiusR1, scan.RadiusR1 + scan.Samples - 1.0};
    // A fan that crosses the perpendicular reaches further there than at
    // its corners.
    const bool crossesPerpendicular =
        (p0 - std::numbers::pi / 2.0) * (pl - std::numbers::pi / 2.0) < 0.0;

    std::vector<Point> points;
    for (const double r : radii) {
        for (const double t : {t0, tm, tl}) {
            for (const double p : {p0, pm, pl}) {
                points.push_back(FanPoint(r, p, t, r2));
            }
        }
        // These are the results of FanPoint with the line angle, the frame angle or both set to pi
        // / 2.
        if (crossesPerpendicular) {
            points.push_back({0.0, (r + r2) * std::cos(t0), (r + r2) * std::sin(t0)});
            points.push_back({r * std::cos(p0), 0.0, r * std::sin(p0) + r2});
            points.push_back({0.0, 0.0, r + r2});
            points.push_back({r * std::cos(pl), 0.0, r * std::sin(pl) + r2});
            points.push_back({0.0, (r + r2) * std::cos(tl), (r + r2) * std::sin(tl)});
        }
    }
    const Box box = BoxOf(points);
    const std::optional<double> scale =
        ScaleOf(std::max({Side(box, 0), Side(box, 1), Side(box, 2)}));
    if (!scale) {
        return std::nullopt;
    }
    const Point near = FanPoint(radii[0], pm, tm, r2);
    const Point far = FanPoint(radii[1], pm, tm, r2);
    const double cx = (near[0] + far[0]) / 2.0;
    const double cy = (near[1] + far[1]) / 2.0;
    // Multiplied out, the first term is Offset * scale - (cx - floor(Min)): offset 512, scale 0.5,
    // cx 40 and floor(Min) -10 give 256 - 50 = 206. The third axis starts from the box's lower
    // edge, not from the ray's middle.
    return std::array<double, 3>{
        (scan.Offset[0] - (cx - std::floor(box.Min[0])) / *scale) * *scale,
        (scan.Offset[1] - (cy - std::floor(box.Min[1])) / *scale) * *scale,
        (box.Min[2] / *scale + scan.Offset[2]) * *scale};
}

std::optional<std::array<double, 3>> FirstViewPlacement::Linear(const Scan& scan)
{
    const double t0 = scan.Frames.front();
    const double tm = Middle(scan.Frames);
    const double tl = scan.Frames.back();
    const double first = scan.Lines.front();
    const double last = scan.Lines.back();
    // Shifts the sweep so that its lowest end is 0, whichever way the table runs: from 5 down to
    // -3, z0 is 8 and z1 is 0.
    const double lowest = std::min(first, last);
    const double z0 = first - lowest;
    const double z1 = last - lowest;
    const double near = scan.RadiusR1 + scan.RadiusR2;
    const std::array<double, 2> radii{near, near + scan.Samples - 1.0};

    // Points (sweep position, r cos t, r sin t).
    std::vector<Point> points;
    for (const double r : radii) {
        for (const double t : {t0, tm, tl}) {
            for (const double z : {z0, z1}) {
                points.push_back({z, r * std::cos(t), r * std::sin(t)});
            }
        }
    }
    const Box box = BoxOf(points);
    // Equals Side(box, 0), because the lowest sweep position among the points is 0.
    const double sweepSide = std::ceil(std::max(first, last) - lowest) + 1.0;
    const std::optional<double> scale = ScaleOf(std::max({sweepSide, Side(box, 1), Side(box, 2)}));
    if (!scale) {
        return std::nullopt;
    }
    // The ray's middle on the second axis, hence its pairing with Min[1] below.
    const double cx = (radii[0] * std::cos(tm) + radii[1] * std::cos(tm)) / 2.0;
    return std::array<double, 3>{(scan.Offset[0] - ((z0 + z1) / 2.0) / *scale) * *scale,
                                 (scan.Offset[1] - (cx - std::floor(box.Min[1])) / *scale) * *scale,
                                 (box.Min[2] / *scale + scan.Offset[2]) * *scale};
}

}  // namespace quadrel
