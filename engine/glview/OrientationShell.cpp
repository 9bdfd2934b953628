/*
 * Turns a volume header and its line and frame tables into the outline of the scanned region, then
 * into vertices and a camera fit. BuildShellOutline takes the box path or the acquisition path by
 * the grid flag; the latter selects one of four geometry functions, which return a drawing record,
 * the extreme coordinates and the crossing point together. RoundBounds turns the extremes into
 * whole slice ranges. BuildShellMesh expands the record alone into a vertex grid, and FitShell
 * measures the centre and radius of such a point set. No state is kept between calls.
 */
#include "engine/glview/OrientationShell.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "engine/document/RendererHeaderFields.h"
#include "engine/maths/CheckedConversion.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;
// Counts points, not intervals: 30 points along a fan give 29 equal angle steps. Straight
// directions use 2, since their ends suffice.
constexpr int32_t kFannedSteps = 30;

std::optional<int32_t> OutlineCount(double value)
{
    // The lower limit keeps table[0] and table[count - 1] valid; the upper one bounds how far a
    // header count can reach into the caller's tables. The sample count passes through the same
    // limits.
    const auto count = TruncToInt32(value);
    if (!count || *count < 1 || *count > kLargestOutlineCount) {
        return std::nullopt;
    }
    return count;
}

// The smallest and largest coordinates of a point set.
struct Bounds {
    // Starting at the opposite infinities lets the first point added set both limits.
    Vec3 low{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity()};
    Vec3 high{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()};

    // A coordinate that is not finite (from a NaN table entry or header value).
    bool refused = false;

    void Add(const Vec3& point)
    {
        for (size_t axis = 0; axis < 3; ++axis) {
            // std::min and std::max keep the old limit when the new value is NaN, so a NaN would
            // vanish unnoticed; the flag remembers it and RoundBounds then refuses the whole set.
            refused = refused || !std::isfinite(point[axis]);
            low[axis] = std::min(low[axis], point[axis]);
            high[axis] = std::max(high[axis], point[axis]);
        }
    }
    // Replaces the limits of one axis instead of widening them, so it must come after any Add
    // whose value on that axis is to be discarded. The ends may come in either order.
    void SetAxis(size_t axis, double a, double b)
    {
        refused = refused || !std::isfinite(a) || !std::isfinite(b);
        low[axis] = std::min(a, b);
        high[axis] = std::max(a, b);
    }
};

bool IsFinite(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Minima rounded down, maxima rounded up; empty when a value is refused.
std::optional<SliceRanges> RoundBounds(const Bounds& bounds)
{
    if (bounds.refused) {
        return std::nullopt;
    }
    SliceRanges ranges;
    for (size_t axis = 0; axis < 3; ++axis) {
        // Rounding outward first means the conversion drops no fraction: limits of -127.5 and
        // 127.5 become -128 and 128, so the range still encloses the region.
        const auto low = TruncToInt32(std::floor(bounds.low[axis]));
        const auto high = TruncToInt32(std::ceil(bounds.high[axis]));
        if (!low || !high) {
            return std::nullopt;
        }
        ranges.minima[axis] = *low;
        ranges.maxima[axis] = *high;
    }
    return ranges;
}

// The header values and table entries every acquisition outline reads.
struct AcquisitionInputs {
    int32_t lines = 0;
    int32_t frames = 0;
    int32_t samples = 0;
    double lineFirst = 0.0, lineCentre = 0.0, lineLast = 0.0;
    // Stay 0 for geometries 2 and 3, which read no frame table.
    double frameFirst = 0.0, frameCentre = 0.0, frameLast = 0.0;
    // The use of o1 depends on the geometry: 0 and 3 add it to o2 for the inner limit, 1 takes it
    // as the offset of the frame axis, and 2 ignores it.
    double o1 = 0.0, o2 = 0.0, o3 = 0.0;
    double ny = 0.0, nz = 0.0;

    [[nodiscard]] bool LinesRunDown() const { return lineLast < lineFirst; }
    // True when pi/2 lies strictly between the first and last line angle.
    [[nodiscard]] bool LinesCrossVertical() const
    {
        // The product is negative only when the two ends lie on opposite sides: 1.0 and 1.8 give
        // about -0.57 * 0.23. An end exactly at pi/2 gives 0, and that end is already among the
        // sampled angles.
        return (lineLast - kHalfPi) * (lineFirst - kHalfPi) < 0.0;
    }
    // With nz = 101 and o3 = 20 this is 50 + 20 = 70.
    [[nodiscard]] double SliceDepth() const { return (nz - 1.0) / 2.0 + o3; }
    // The record's y extent, running like the line table.
    void SetRowsLikeLines(ShellRecord& record) const
    {
        // For ny = 101 the rows run from -50 to 50, or from 50 to -50 when the line table
        // descends.
        const double half = (ny - 1.0) / 2.0;
        record.rowFirst = LinesRunDown() ? half : -half;
        record.rowLast = LinesRunDown() ? -half : half;
    }
};

struct GeometryResult {
    ShellRecord record;
    Bounds bounds;
    Vec3 position{};
};

// Lines are positions along x and each frame is an angle about x, so a point is (line, r cos f, r
// sin f). The radii span samples - 1 steps: an inner radius of 40 with 512 samples gives an outer
// one of 551.
GeometryResult OutlineGeometry0(const AcquisitionInputs& in)
{
    GeometryResult out;
    const double r0 = in.o2 + in.o1;
    const double r1 = (in.samples - 1) + r0;
    for (const double r : {r0, r1}) {
        for (const double f : {in.frameFirst, in.frameCentre, in.frameLast}) {
            out.bounds.Add({in.lineFirst, r * std::cos(f), r * std::sin(f)});
        }
    }
    // The points above all carry lineFirst as x; this puts the full line extent in its place,
    // sorted even for a descending table.
    out.bounds.SetAxis(0, in.lineFirst, in.lineLast);
    out.position = {in.lineCentre, (r0 * std::cos(in.frameCentre) + r1 * std::cos(in.frameCentre)) / 2.0,
                    in.SliceDepth()};
    // A descending line table also swaps the frame ends, so columns and rows reverse together. Two
    // columns are enough because x is straight, while the frame arc needs the fanned count.
    out.record = {.kind = ShellKind::Geometry0, .columnFirst = in.lineFirst, .columnLast = in.lineLast,
                  .inner = r0, .outer = r1, .rowFirst = in.LinesRunDown() ? in.frameLast : in.frameFirst,
                  .rowLast = in.LinesRunDown() ? in.frameFirst : in.frameLast, .columns = 2, .rows = kFannedSteps};
    return out;
}

// Both directions are angles. A line angle places the point at radius r in a plane, then the frame
// angle swings that plane about an axis lying d away from the centre of the line fan.
GeometryResult OutlineGeometry1(const AcquisitionInputs& in)
{
    GeometryResult out;
    const double r0 = in.o2;
    const double r1 = (in.samples - 1) + r0;
    const double d = in.o1;
    for (const double r : {r0, r1}) {
        for (const double a : {in.lineFirst, in.lineCentre, in.lineLast}) {
            for (const double f : {in.frameFirst, in.frameCentre, in.frameLast}) {
                // Distance from the frame axis: the height within the line fan plus the offset.
                // AcquisitionPoint uses the same formula, so both must change together.
                const double arm = r * std::sin(a) + d;
                out.bounds.Add({r * std::cos(a), arm * std::cos(f), arm * std::sin(f)});
            }
        }
        // The height r * sin(a) peaks at pi/2, which the three sampled line angles can miss, so
        // the points there are added explicitly.
        if (in.LinesCrossVertical()) {
            // The angle pairs at pi/2, with cos(pi/2) = 0 and sin(pi/2) = 1 exactly.
            out.bounds.Add({0.0, (r + d) * std::cos(in.frameFirst), (r + d) * std::sin(in.frameFirst)});
            out.bounds.Add({r * std::cos(in.lineFirst), 0.0, r * std::sin(in.lineFirst) + d});
            out.bounds.Add({0.0, 0.0, r + d});
            out.bounds.Add({r * std::cos(in.lineLast), 0.0, r * std::sin(in.lineLast) + d});
            out.bounds.Add({0.0, (r + d) * std::cos(in.frameLast), (r + d) * std::sin(in.frameLast)});
        }
    }
    const double c = in.lineCentre;
    // Midway between the inner and outer surface along the centre line of the centre frame, with y
    // fixed at 0.
    out.position = {(r0 * std::cos(c) + r1 * std::cos(c)) / 2.0, 0.0,
                    ((r0 * std::sin(c) + d) * std::sin(in.frameCentre) +
                     (r1 * std::sin(c) + d) * std::sin(in.frameCentre)) /
                        2.0};
    out.record = {.kind = ShellKind::Geometry1, .columnFirst = in.lineFirst, .columnLast = in.lineLast,
                  .inner = r0, .outer = r1, .rowFirst = in.frameFirst, .rowLast = in.frameLast, .offset = d,
                  .columns = kFannedSteps, .rows = kFannedSteps};
    return out;
}

GeometryResult OutlineGeometry2(const AcquisitionInputs& in)
{
    GeometryResult out;
    const double r0 = in.o2;
    const double r1 = (in.samples - 1) + r0;
    // Frames lie one unit apart and centred on 0: 201 frames run from -100 to 100.
    const double y0 = -(in.frames - 1) / 2.0;
    const double y1 = (in.frames - 1) / 2.0;
    for (const double r : {r0, r1}) {
        for (const double a : {in.lineFirst, in.lineCentre, in.lineLast}) {
            for (const double y : {y0, y1}) {
                out.bounds.Add({r * std::cos(a), y, r * std::sin(a)});
            }
        }
        if (in.LinesCrossVertical()) {
            out.bounds.Add({0.0, y0, r});
            out.bounds.Add({0.0, y1, r});
        }
    }
    const double c = in.lineCentre;
    // y0 and y1 cancel, so the y position is -0.5 for every frame count.
    out.position = {(r0 * std::cos(c) + r1 * std::cos(c)) / 2.0, (y0 + y1 - 1.0) / 2.0, in.SliceDepth()};
    out.record = {.kind = ShellKind::Geometry2, .columnFirst = in.lineFirst, .columnLast = in.lineLast,
                  .inner = r0, .outer = r1, .columns = kFannedSteps, .rows = 2};
    // The drawn y extent comes from the header's ny, whereas the slice ranges above come from the
    // frame count.
    in.SetRowsLikeLines(out.record);
    return out;
}

GeometryResult OutlineGeometry3(const AcquisitionInputs& in)
{
    GeometryResult out;
    const double z0 = in.o2 + in.o1;
    const double z1 = (in.samples - 1) + z0;
    const double y0 = -(in.frames - 1) / 2.0;
    const double y1 = (in.frames - 1) / 2.0;
    // The region is a plain box, so its ends give the limits directly and no points need sampling.
    out.bounds.SetAxis(0, in.lineFirst, in.lineLast);
    out.bounds.SetAxis(1, y0, y1);
    out.bounds.SetAxis(2, z0, z1);
    out.position = {in.lineCentre, (y0 + y1 - 1.0) / 2.0, in.SliceDepth()};
    out.record = {.kind = ShellKind::Geometry3, .columnFirst = in.lineFirst, .columnLast = in.lineLast,
                  .inner = z0, .outer = z1, .columns = 2, .rows = 2};
    in.SetRowsLikeLines(out.record);
    return out;
}

uint32_t BuildAcquisitionOutline(const uint8_t* header, int32_t code, const double* lineAngles,
                                 const double* frameAngles, ShellOutline& outline)
{
    using Builder = GeometryResult (*)(const AcquisitionInputs&);
    // Both arrays are indexed by the geometry code, so their order must match it and each other.
    constexpr std::array<Builder, 4> kBuilders = {OutlineGeometry0, OutlineGeometry1, OutlineGeometry2,
                                                  OutlineGeometry3};
    constexpr std::array<bool, 4> kNeedsFrameTable = {true, true, false, false};
    if (code < 0 || code > 3) {
        return ERR_OK;  // an unknown geometry: no outline, nothing drawn
    }
    const auto index = static_cast<size_t>(code);
    // Checked after the geometry code, so an unknown code succeeds even with null tables.
    if (lineAngles == nullptr || (kNeedsFrameTable[index] && frameAngles == nullptr)) {
        return ERR_NULL_OBJECT;
    }
    const auto lines = OutlineCount(ReadHeaderDouble(header, INFO_LINE_COUNT));
    const auto frames = OutlineCount(ReadHeaderDouble(header, INFO_FRAME_COUNT));
    const auto samples = OutlineCount(ReadHeaderDouble(header, INFO_SAMPLES_PER_LINE));
    if (!lines || !frames || !samples) {
        return ERR_BAD_SIZE;
    }
    AcquisitionInputs in;
    in.lines = *lines;
    in.frames = *frames;
    in.samples = *samples;
    in.lineFirst = lineAngles[0];
    in.lineCentre = CentreEntry(lineAngles, in.lines);
    in.lineLast = lineAngles[in.lines - 1];
    if (kNeedsFrameTable[index]) {
        in.frameFirst = frameAngles[0];
        in.frameCentre = CentreEntry(frameAngles, in.frames);
        in.frameLast = frameAngles[in.frames - 1];
    }
    in.o1 = ReadHeaderDouble(header, kHeaderRadius0);
    in.o2 = ReadHeaderDouble(header, kHeaderRadius1);
    in.o3 = ReadHeaderDouble(header, kHeaderSliceOffset);
    in.ny = ReadHeaderDouble(header, INFO_EXTENT_Y);
    in.nz = ReadHeaderDouble(header, INFO_EXTENT_Z);

    const GeometryResult result = kBuilders[index](in);
    const auto ranges = RoundBounds(result.bounds);
    // Nothing is written to the outline before this check has passed.
    if (!ranges || !IsFinite(result.position)) {
        return ERR_BAD_SIZE;
    }
    outline.record = result.record;
    outline.ranges = *ranges;
    outline.position = result.position;
    // x and y change sign while z does not: a position of (10, -0.5, 70) gives a centre of (-10,
    // 0.5, 70).
    outline.volumeCentre = {-result.position[0], -result.position[1], result.position[2]};
    outline.centreLineAngle = in.lineCentre;
    return ERR_OK;
}

// Expects outline.extents to be filled already; the box is centred on the origin.
uint32_t BuildCartesianOutline(ShellOutline& outline)
{
    const auto [nx, ny, nz] = outline.extents;
    const double hx = (nx - 1.0) / 2.0;
    const double hy = (ny - 1.0) / 2.0;
    const double hz = (nz - 1.0) / 2.0;
    Bounds bounds;
    bounds.SetAxis(0, -hx, hx);
    // The shell's second axis carries nz and its third ny, so the corner and edges below use the
    // same swap. The volume centre keeps the header's x, y, z order.
    bounds.SetAxis(1, -hz, hz);
    bounds.SetAxis(2, -hy, hy);
    const auto ranges = RoundBounds(bounds);
    if (!ranges) {
        return ERR_BAD_SIZE;
    }
    ShellRecord& record = outline.record;
    record.kind = ShellKind::Cartesian;
    record.corner = {-hx, -hz, -hy};
    record.directions = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    record.edges = {nx - 1.0, nz - 1.0, ny - 1.0};
    record.columns = 2;
    record.rows = 2;
    outline.ranges = *ranges;
    outline.position = {0.0, 0.0, 0.0};
    outline.volumeCentre = {hx, hy, hz};
    return ERR_OK;
}

Vec3 Along(const Vec3& base, const Vec3& direction, double length)
{
    return {base[0] + length * direction[0], base[1] + length * direction[1], base[2] + length * direction[2]};
}

// Equal steps from first to last over count values (count >= 2).
double Step(double first, double last, int32_t index, int32_t count)
{
    // The multiplication comes first and in double, so no integer division occurs: from 0 to 58
    // over 30 points, index 3 gives 58 * 3 / 29 = 6.
    return first + (last - first) * index / (count - 1);
}

// One point of an acquisition surface at column value u, row value v and
// radius (or depth) r; lengths already scaled.
Vec3 AcquisitionPoint(ShellKind kind, double u, double v, double r, double offset)
{
    // BuildShellMesh handles None and Cartesian before calling this, so the default case serves
    // Geometry3.
    switch (kind) {
    case ShellKind::Geometry0:
        return {u, r * std::cos(v), r * std::sin(v)};
    case ShellKind::Geometry1: {
        const double arm = r * std::sin(u) + offset;
        return {r * std::cos(u), arm * std::cos(v), arm * std::sin(v)};
    }
    case ShellKind::Geometry2:
        return {r * std::cos(u), v, r * std::sin(u)};
    default:
        return {u, v, r};
    }
}

}  // namespace

double CentreEntry(const double* table, int32_t count)
{
    if (count % 2 == 1) {
        return table[(count - 1) / 2];
    }
    // For 4 entries this is the mean of entries 1 and 2; for 5 the branch above returns entry 2. A
    // mean may be an angle that no line has.
    return (table[count / 2 - 1] + table[count / 2]) / 2.0;
}

uint32_t BuildShellOutline(const uint8_t* header, const double* lineAngles, const double* frameAngles,
                           ShellOutline& outline)
{
    if (header == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Work goes into a local copy, so a failure leaves the caller's outline as it was.
    ShellOutline built;
    built.extents = {ReadHeaderDouble(header, INFO_EXTENT_X), ReadHeaderDouble(header, INFO_EXTENT_Y),
                     ReadHeaderDouble(header, INFO_EXTENT_Z)};
    built.acquisition = ReadHeaderDouble(header, INFO_GRID_FLAG) != 0.0;
    uint32_t result = ERR_OK;
    if (built.acquisition) {
        // A code that cannot be converted becomes -1 and counts as an unknown geometry: the call
        // succeeds with kind None and the default ranges 0 to 1.
        const auto code = TruncToInt32(ReadHeaderDouble(header, INFO_GEOMETRY_CODE));
        result = BuildAcquisitionOutline(header, code.value_or(-1), lineAngles, frameAngles, built);
    } else {
        result = BuildCartesianOutline(built);
    }
    if (result == ERR_OK) {
        outline = built;
    }
    return result;
}

std::vector<Vec3> BuildShellMesh(const ShellRecord& record, double unitFactor)
{
    std::vector<Vec3> points;
    if (record.kind == ShellKind::None) {
        return points;
    }
    const int32_t columns = record.columns;
    const int32_t rows = record.rows;
    // Point j of row r sits at r * 2 * columns + j on the first surface, and columns further on
    // for the second. With 30 columns, row 3, second surface, point 5 is 180 + 30 + 5 = 215.
    points.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows) * 2);
    if (record.kind == ShellKind::Cartesian) {
        const Vec3 corner = {record.corner[0] * unitFactor, record.corner[1] * unitFactor,
                             record.corner[2] * unitFactor};
        // The divisions need at least 2 columns and 2 rows, which the outline builders provide.
        const double columnStep = record.edges[0] * unitFactor / (columns - 1);
        const double rowStep = record.edges[1] * unitFactor / (rows - 1);
        const double depth = record.edges[2] * unitFactor;
        for (int32_t r = 0; r < rows; ++r) {
            const Vec3 rowStart = Along(corner, record.directions[1], r * rowStep);
            for (int32_t j = 0; j < columns; ++j) {
                points.push_back(Along(rowStart, record.directions[0], j * columnStep));
            }
            for (int32_t j = 0; j < columns; ++j) {
                points.push_back(Along(Along(rowStart, record.directions[0], j * columnStep),
                                       record.directions[2], depth));
            }
        }
        return points;
    }
    // Lengths scale; angles do not.
    const bool columnsAreLengths = record.kind == ShellKind::Geometry0 || record.kind == ShellKind::Geometry3;
    const bool rowsAreLengths = record.kind == ShellKind::Geometry2 || record.kind == ShellKind::Geometry3;
    const double columnScale = columnsAreLengths ? unitFactor : 1.0;
    const double rowScale = rowsAreLengths ? unitFactor : 1.0;
    // The offset is added to a scaled radius, so it must be scaled as well.
    const double offset = record.offset * unitFactor;
    for (int32_t r = 0; r < rows; ++r) {
        const double v = Step(record.rowFirst * rowScale, record.rowLast * rowScale, r, rows);
        for (const double radius : {record.inner * unitFactor, record.outer * unitFactor}) {
            for (int32_t j = 0; j < columns; ++j) {
                const double u = Step(record.columnFirst * columnScale, record.columnLast * columnScale, j, columns);
                points.push_back(AcquisitionPoint(record.kind, u, v, radius, offset));
            }
        }
    }
    return points;
}

ShellFit FitShell(const std::vector<Vec3>& points)
{
    ShellFit fit;
    // Keeps the mean below from dividing by zero.
    if (points.empty()) {
        return fit;
    }
    for (const Vec3& point : points) {
        for (size_t axis = 0; axis < 3; ++axis) {
            fit.centroid[axis] += point[axis];
        }
    }
    for (double& coordinate : fit.centroid) {
        coordinate /= static_cast<double>(points.size());
    }
    // Needs the finished centroid, hence a second pass. The corners of a 2 x 4 x 4 box give a
    // radius of sqrt(1 + 4 + 4) = 3.
    for (const Vec3& point : points) {
        const Vec3 offset = {point[0] - fit.centroid[0], point[1] - fit.centroid[1], point[2] - fit.centroid[2]};
        fit.radius = std::max(fit.radius, Vec3Length(offset));
    }
    return fit;
}

}  // namespace quadrel
