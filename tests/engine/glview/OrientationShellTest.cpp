// The shell outline of the orientation view: records, ranges, the crossing
// point, the vertex grid and the camera fit, for a Cartesian box and the four
// acquisition geometries.

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/OrientationShell.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/OrientationTestSupport.h"

namespace {

using quadrel::BuildShellMesh;
using quadrel::BuildShellOutline;
using quadrel::CentreEntry;
using quadrel::FitShell;
using quadrel::ShellKind;
using quadrel::ShellOutline;
using quadrel::Vec3;
using quadrel::test::AcquisitionFields;
using quadrel::test::AcquisitionHeader;
using quadrel::test::CartesianHeader;


using quadrel::test::ExpectVec;

// Compares whole arrays exactly, as the ranges are integers after rounding and need no tolerance.
void ExpectRanges(const ShellOutline& outline, std::array<int32_t, 3> minima, std::array<int32_t, 3> maxima)
{
    EXPECT_EQ(outline.ranges.minima, minima);
    EXPECT_EQ(outline.ranges.maxima, maxima);
}

TEST(OrientationShell, CartesianBoxOf101By51By21)
{
    const auto header = CartesianHeader(101, 51, 21);
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), nullptr, nullptr, outline), ERR_OK);
    EXPECT_EQ(outline.record.kind, ShellKind::Cartesian);
    // The corner and the edges are in shell order x, z, y and in voxel steps: 101 voxels span 100
    // steps, from -50 to 50.
    ExpectVec(outline.record.corner, {-50, -10, -25});
    ExpectVec(outline.record.edges, {100, 20, 50});
    ExpectRanges(outline, {-50, -10, -25}, {50, 10, 25});
    // The centre keeps the header order x, y, z, so 25 and 10 stand the other way round than in
    // the ranges above.
    ExpectVec(outline.volumeCentre, {50, 25, 10});
    ExpectVec(outline.position, {0, 0, 0});
    // Flat faces need no points between their corners, so two columns and two rows are enough.
    EXPECT_EQ(outline.record.columns, 2);
    EXPECT_EQ(outline.record.rows, 2);
}

TEST(OrientationShell, CartesianRangesRoundOutwardForEvenExtents)
{
    // Even extents put the box edges on half voxels, so floor and ceil widen the range by half a
    // voxel at each end: -31.5 to 31.5 becomes -32 to 32.
    const auto header = CartesianHeader(64, 32, 10);
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), nullptr, nullptr, outline), ERR_OK);
    // (64 - 1) / 2 = 31.5, (10 - 1) / 2 = 4.5, (32 - 1) / 2 = 15.5.
    ExpectRanges(outline, {-32, -5, -16}, {32, 5, 16});
}

TEST(OrientationShell, CentreEntryOfOddAndEvenTables)
{
    const std::vector<double> odd = {0.1, 0.2, 0.7};
    const std::vector<double> even = {0.1, 0.2, 0.6, 0.9};
    EXPECT_EQ(CentreEntry(odd.data(), 3), 0.2);
    EXPECT_EQ(CentreEntry(even.data(), 4), (0.2 + 0.6) / 2.0);
    // The count decides, not the length of the table: with a count of 1 the first entry is the
    // middle one and the others do not matter.
    EXPECT_EQ(CentreEntry(odd.data(), 1), 0.1);
}

TEST(OrientationShell, Geometry2AddsTheVerticalLinePoints)
{
    AcquisitionFields fields{.geometryCode = 2, .lines = 4, .frames = 5, .samples = 91, .o2 = 10, .o3 = 1.5,
                             .ny = 9, .nz = 11};
    const auto header = AcquisitionHeader(fields);
    // The angles run past pi / 2 between 1.1 and 2.0, where the sine is highest although no table
    // entry lies there.
    const std::vector<double> lines = {0.9, 1.0, 1.1, 2.0};
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), lines.data(), nullptr, outline), ERR_OK);
    EXPECT_EQ(outline.record.kind, ShellKind::Geometry2);
    // The first range is 100 * cos 2.0 = -41.6 to 100 * cos 0.9 = 62.2, rounded outward. The third
    // reaches 100 only through the added vertical point; the table's own angles would stop at 100
    // * sin 2.0 = 90.9.
    ExpectRanges(outline, {-42, -2, 7}, {63, 2, 100});
    // The middle angle is (1.0 + 1.1) / 2 = 1.05 and the middle radius (10 + 100) / 2 = 55. The
    // last coordinate is the middle of nz = 11 plus o3.
    ExpectVec(outline.position, {55 * std::cos(1.05), -0.5, 5 + 1.5});
    ExpectVec(outline.volumeCentre, {-55 * std::cos(1.05), 0.5, 6.5});
    EXPECT_EQ(outline.record.inner, 10);
    // 91 samples are 90 steps beyond the inner radius 10.
    EXPECT_EQ(outline.record.outer, 100);
    EXPECT_EQ(outline.record.rowFirst, -4);  // the line table runs upwards
    EXPECT_EQ(outline.record.rowLast, 4);
    // The columns follow the arc of the line angles and need 30 points; the rows run straight and
    // need only their two ends.
    EXPECT_EQ(outline.record.columns, 30);
    EXPECT_EQ(outline.record.rows, 2);
}

TEST(OrientationShell, Geometry3RunsItsRowsLikeADescendingLineTable)
{
    AcquisitionFields fields{.geometryCode = 3, .lines = 4, .frames = 9, .samples = 101, .o1 = 2, .o2 = 3,
                             .o3 = 4, .ny = 7, .nz = 21};
    const auto header = AcquisitionHeader(fields);
    const std::vector<double> lines = {10, 3, -4, -10.5};
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), lines.data(), nullptr, outline), ERR_OK);
    // The line table gives the first range, with -10.5 rounded down to -11. The second comes from
    // the 9 frames, 4 steps to each side of 0.
    ExpectRanges(outline, {-11, -4, 5}, {10, 4, 105});
    ExpectVec(outline.position, {-0.5, -0.5, 10 + 4});
    // The rows come from ny = 7 and not from the frame count, so they end at 3. They start at the
    // positive end because the line table falls; with a rising table the signs are the other way
    // round.
    EXPECT_EQ(outline.record.rowFirst, 3);
    EXPECT_EQ(outline.record.rowLast, -3);
    // The depth starts at o1 + o2 = 5 and runs 100 steps for 101 samples.
    EXPECT_EQ(outline.record.inner, 5);
    EXPECT_EQ(outline.record.outer, 105);
}

TEST(OrientationShell, Geometry1AddsThePointsAtTheVerticalAngle)
{
    // Here o1 = 5 is an offset added to r sin a before the frame angle turns it, and o2 = 10 is
    // the inner radius. With 50 samples the outer radius is 59.
    AcquisitionFields fields{.geometryCode = 1, .lines = 3, .frames = 3, .samples = 50, .o1 = 5, .o2 = 10};
    const auto header = AcquisitionHeader(fields);
    const std::vector<double> lines = {1.2, 1.55, 1.9};
    const std::vector<double> frames = {0.2, 0.4, 0.6};
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), lines.data(), frames.data(), outline), ERR_OK);
    // First coordinate r cos a over r = 10, 59 and the three line angles.
    ExpectRanges(outline, {static_cast<int32_t>(std::floor(59 * std::cos(1.9))), 0, 2},
                 {static_cast<int32_t>(std::ceil(59 * std::cos(1.2))), 63, 64});
    const double x = (10 * std::cos(1.55) + 59 * std::cos(1.55)) / 2;
    const double z = ((10 * std::sin(1.55) + 5) * std::sin(0.4) + (59 * std::sin(1.55) + 5) * std::sin(0.4)) / 2;
    ExpectVec(outline.position, {x, 0, z});
    EXPECT_EQ(outline.centreLineAngle, 1.55);
    EXPECT_EQ(outline.record.offset, 5);
}

TEST(OrientationShell, LineAnglesEndingAtTheVerticalAddNothing)
{
    AcquisitionFields fields{.geometryCode = 1, .lines = 3, .frames = 3, .samples = 50, .o1 = 5, .o2 = 10};
    const auto header = AcquisitionHeader(fields);
    // The last angle equals the vertical without passing it, and that must not count as crossing
    // it.
    const std::vector<double> lines = {0.2, 0.8, std::numbers::pi / 2};
    const std::vector<double> frames = {0.2, 0.4, 0.6};
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), lines.data(), frames.data(), outline), ERR_OK);
    // Without the added (0, 0, r + d) the third maximum is that of (r + d) sin 0.6.
    EXPECT_EQ(outline.ranges.maxima[2], static_cast<int32_t>(std::ceil(64 * std::sin(0.6))));
}

TEST(OrientationShell, Geometry0TakesItsFirstRangeFromTheLineTable)
{
    // The inner radius is o1 + o2 = 10, and 41 samples reach 40 steps further, to 50.
    AcquisitionFields fields{.geometryCode = 0, .lines = 3, .frames = 3, .samples = 41, .o1 = 2, .o2 = 8,
                             .o3 = 0.5, .nz = 9};
    const auto header = AcquisitionHeader(fields);
    const std::vector<double> lines = {-12.5, 0.25, 11.2};
    const std::vector<double> frames = {-0.5, 0.1, 0.5};
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), lines.data(), frames.data(), outline), ERR_OK);
    // r0 = 10, r1 = 50; second coordinate r cos f, third r sin f.
    ExpectRanges(outline, {-13, static_cast<int32_t>(std::floor(10 * std::cos(0.5))),
                           static_cast<int32_t>(std::floor(50 * std::sin(-0.5)))},
                 {12, 50, static_cast<int32_t>(std::ceil(50 * std::sin(0.5)))});
    // The first coordinate is the middle line position 0.25, used as a length; the second uses the
    // middle frame angle 0.1.
    ExpectVec(outline.position, {0.25, (10 * std::cos(0.1) + 50 * std::cos(0.1)) / 2, 4 + 0.5});
    EXPECT_EQ(outline.record.rowFirst, -0.5);
    EXPECT_EQ(outline.record.columns, 2);
    // The frames carry the angles here, so the rows get the 30 points and the columns two, the
    // reverse of geometry 2.
    EXPECT_EQ(outline.record.rows, 30);
}

TEST(OrientationShell, Geometry0SwapsItsFramesWhenTheLinesRunDown)
{
    AcquisitionFields fields{.geometryCode = 0, .lines = 2, .frames = 2, .samples = 10};
    const auto header = AcquisitionHeader(fields);
    const std::vector<double> lines = {5.0, -5.0};
    const std::vector<double> frames = {-0.3, 0.4};
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), lines.data(), frames.data(), outline), ERR_OK);
    // The line table falls from 5 to -5, so the rows start at the last frame angle instead of the
    // first. Geometry 3 reverses its rows for the same reason.
    EXPECT_EQ(outline.record.rowFirst, 0.4);
    EXPECT_EQ(outline.record.rowLast, -0.3);
}

TEST(OrientationShell, UnknownGeometryBuildsNothing)
{
    AcquisitionFields fields{.geometryCode = 4, .lines = 3, .frames = 3, .samples = 10};
    const auto header = AcquisitionHeader(fields);
    const std::vector<double> table = {0.1, 0.2, 0.3};
    ShellOutline outline;
    // An unknown code is not an error: the call succeeds with kind None, unit ranges and an empty
    // mesh, so callers have to look at the kind.
    ASSERT_EQ(BuildShellOutline(header.data(), table.data(), table.data(), outline), ERR_OK);
    EXPECT_EQ(outline.record.kind, ShellKind::None);
    ExpectRanges(outline, {0, 0, 0}, {1, 1, 1});
    ExpectVec(outline.volumeCentre, {0, 0, 0});
    EXPECT_TRUE(BuildShellMesh(outline.record, 1.0).empty());
    // With no points there is no centroid to average, and the fit has to give radius 0.
    EXPECT_EQ(FitShell({}).radius, 0.0);
}

struct Refusal {
    const char* name;
    AcquisitionFields fields;
    // The two flags say whether the test passes a table or a null pointer.
    bool lineTable;
    bool frameTable;
    uint32_t result;
};

class OrientationShellRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(OrientationShellRefusal, BuildsNothing)
{
    const Refusal& refusal = GetParam();
    const auto header = AcquisitionHeader(refusal.fields);
    // The table has only 8 entries, so the row with 2048 lines has to be refused by its count
    // before the entries are read.
    const std::vector<double> table(8, 0.25);
    ShellOutline outline;
    // The value 7 marks the outline before the call; finding it afterwards shows that a refusal
    // does not write the ranges.
    outline.ranges.minima = {7, 7, 7};
    EXPECT_EQ(BuildShellOutline(header.data(), refusal.lineTable ? table.data() : nullptr,
                                refusal.frameTable ? table.data() : nullptr, outline),
              refusal.result);
    EXPECT_EQ(outline.ranges.minima[0], 7);
}

// Every ordered comparison with NaN is false, so a check such as "count < 1" alone would let it
// through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each row spoils one input and leaves the rest valid, so its result code can only come from that
// input. A frame count of 0.5 is below one whole frame and counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrientationShellRefusal,
    ::testing::Values(
        Refusal{"NoLineTable", {.geometryCode = 2, .lines = 3, .frames = 3, .samples = 9}, false, true, ERR_NULL_OBJECT},
        Refusal{"NoFrameTable", {.geometryCode = 0, .lines = 3, .frames = 3, .samples = 9}, true, false, ERR_NULL_OBJECT},
        Refusal{"NoLines", {.geometryCode = 1, .lines = 0, .frames = 3, .samples = 9}, true, true, ERR_BAD_SIZE},
        Refusal{"NoFrames", {.geometryCode = 3, .lines = 3, .frames = 0.5, .samples = 9}, true, true, ERR_BAD_SIZE},
        Refusal{"NoSamples", {.geometryCode = 2, .lines = 3, .frames = 3, .samples = -4}, true, true, ERR_BAD_SIZE},
        Refusal{"TooManyLines", {.geometryCode = 2, .lines = 2048, .frames = 3, .samples = 9}, true, true, ERR_BAD_SIZE},
        Refusal{"NaNFrames", {.geometryCode = 0, .lines = 3, .frames = kNaN, .samples = 9}, true, true, ERR_BAD_SIZE},
        Refusal{"NaNOffset", {.geometryCode = 1, .lines = 3, .frames = 3, .samples = 9, .o2 = kNaN}, true, true,
                ERR_BAD_SIZE}),
    [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

TEST(OrientationShell, NullHeaderAndNonFiniteValuesAreRefused)
{
    ShellOutline outline;
    EXPECT_EQ(BuildShellOutline(nullptr, nullptr, nullptr, outline), ERR_NULL_OBJECT);
    const auto header = CartesianHeader(kNaN, 4, 4);
    EXPECT_EQ(BuildShellOutline(header.data(), nullptr, nullptr, outline), ERR_BAD_SIZE);
    // A NaN table entry, and a NaN slice offset that only the crossing point reads.
    const auto fan = AcquisitionHeader({.geometryCode = 1, .lines = 3, .frames = 3, .samples = 9});
    // The NaN is the middle entry, the one the crossing point would be taken from.
    const std::vector<double> lines = {0.1, kNaN, 0.3};
    const std::vector<double> frames = {0.1, 0.2, 0.3};
    EXPECT_EQ(BuildShellOutline(fan.data(), lines.data(), frames.data(), outline), ERR_BAD_SIZE);
    // The line count and the table are valid here, and geometry 3 needs no frame table, so only
    // the slice offset can cause the refusal.
    const auto shifted = AcquisitionHeader({.geometryCode = 3, .lines = 3, .frames = 3, .samples = 9, .o3 = kNaN});
    EXPECT_EQ(BuildShellOutline(shifted.data(), frames.data(), nullptr, outline), ERR_BAD_SIZE);
    // The outline was never filled, so it still has its initial kind after all four refusals.
    EXPECT_EQ(outline.record.kind, ShellKind::None);
}

TEST(OrientationShell, CartesianMeshIsTheScaledBox)
{
    const auto header = CartesianHeader(101, 51, 21);
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), nullptr, nullptr, outline), ERR_OK);
    const auto mesh = BuildShellMesh(outline.record, 2.0);
    // Two rows of two columns, once for the A points and once for the B points, make 8.
    ASSERT_EQ(mesh.size(), 8u);
    // Row 0: A[0][0], A[0][1], B[0][0], B[0][1]; row 1 likewise.
    ExpectVec(mesh[0], {-100, -20, -50});
    // Columns step along the first axis, rows along the second, and B lies at the far end of the
    // third. The scale 2 turns the corner (-50, -10, -25) into the first point (-100, -20, -50).
    ExpectVec(mesh[1], {100, -20, -50});
    ExpectVec(mesh[2], {-100, -20, 50});
    ExpectVec(mesh[3], {100, -20, 50});
    ExpectVec(mesh[4], {-100, 20, -50});
    ExpectVec(mesh[7], {100, 20, 50});
    const auto fit = FitShell(mesh);
    ExpectVec(fit.centroid, {0, 0, 0});
    // The radius reaches from the centroid to a corner, the square root of 12900, about 113.6.
    EXPECT_NEAR(fit.radius, std::sqrt(100.0 * 100 + 20 * 20 + 50 * 50), 1e-12);
}

TEST(OrientationShell, Geometry1MeshStepsItsAnglesAndScalesItsLengths)
{
    AcquisitionFields fields{.geometryCode = 1, .lines = 3, .frames = 3, .samples = 50, .o1 = 5, .o2 = 10};
    const auto header = AcquisitionHeader(fields);
    const std::vector<double> lines = {1.2, 1.55, 1.9};
    const std::vector<double> frames = {0.2, 0.4, 0.6};
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), lines.data(), frames.data(), outline), ERR_OK);
    const double unit = 0.5;
    const auto mesh = BuildShellMesh(outline.record, unit);
    ASSERT_EQ(mesh.size(), 30u * 30u * 2u);
    // Computes the expected point separately from the mesh code. The radius comes in already
    // scaled, so the offset 5 has to be scaled here too; the angles are not scaled.
    const auto point = [&](double r, double a, double f) {
        const double arm = r * std::sin(a) + 5 * unit;
        return Vec3{r * std::cos(a), arm * std::cos(f), arm * std::sin(f)};
    };
    // A[0][0] at r0, B[0][0] after 30 inner points, A[29][29] the last inner point.
    ExpectVec(mesh[0], point(10 * unit, 1.2, 0.2));
    ExpectVec(mesh[30], point(59 * unit, 1.2, 0.2));
    // One row takes 60 places, 30 inner points and then 30 outer ones, so row 29 starts at 1740.
    ExpectVec(mesh[60 * 29 + 29], point(10 * unit, 1.9, 0.6));
    // This checks a point inside the grid: row 10, outer half, column 7. Thirty points have 29
    // steps between them, so the line angle moves by 7 / 29 of 0.7 and the frame angle by 10 / 29
    // of 0.4.
    ExpectVec(mesh[60 * 10 + 30 + 7], point(59 * unit, 1.2 + 0.7 * 7 / 29, 0.2 + 0.4 * 10 / 29));
}

TEST(OrientationShell, Geometry2And0MeshScaleTheirPositions)
{
    AcquisitionFields fields{.geometryCode = 2, .lines = 4, .frames = 5, .samples = 91, .o2 = 10, .ny = 9};
    const auto header = AcquisitionHeader(fields);
    const std::vector<double> lines = {0.9, 1.0, 1.1, 2.0};
    ShellOutline outline;
    ASSERT_EQ(BuildShellOutline(header.data(), lines.data(), nullptr, outline), ERR_OK);
    const auto mesh = BuildShellMesh(outline.record, 2.0);
    ASSERT_EQ(mesh.size(), 30u * 2u * 2u);
    // The radius 10 and the row position -4, from ny = 9, are both doubled, while the angle 0.9
    // stays as it is.
    ExpectVec(mesh[0], {20 * std::cos(0.9), -8, 20 * std::sin(0.9)});
    // Index 119 is the last of the 120 points: second row, outer half, column 29.
    ExpectVec(mesh[60 + 30 + 29], {200 * std::cos(2.0), 8, 200 * std::sin(2.0)});

    AcquisitionFields flat{.geometryCode = 3, .lines = 2, .frames = 3, .samples = 11, .o1 = 1, .o2 = 2, .ny = 5};
    const auto flatHeader = AcquisitionHeader(flat);
    const std::vector<double> positions = {-4, 6};
    // The outline from geometry 2 is used again, so this build has to replace its 30 columns with
    // 2, or the size below would be wrong.
    ASSERT_EQ(BuildShellOutline(flatHeader.data(), positions.data(), nullptr, outline), ERR_OK);
    const auto box = BuildShellMesh(outline.record, 3.0);
    ASSERT_EQ(box.size(), 8u);
    ExpectVec(box[0], {-12, -6, 9});
    ExpectVec(box[7], {18, 6, 39});
}

}  // namespace
