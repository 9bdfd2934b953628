// The orientation renderer without drawing: building from a header, the camera
// aim, the output size and unit factor, and the camera operations it forwards.

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/OrientationRenderer.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/OrientationTestSupport.h"

namespace {

using quadrel::OrientationRenderer;
using quadrel::Vec3;
using quadrel::test::AcquisitionFields;
using quadrel::test::AcquisitionHeader;
using quadrel::test::CartesianHeader;


using quadrel::test::ExpectVec;

// A geometry-3 volume whose crossing point is (-0.5, -0.5, 14) in header units.
struct Geometry3Volume {
    // Of the crossing point, the third coordinate is 10, the middle of nz = 21, plus o3 = 4, which
    // gives 14.
    std::vector<uint8_t> header = AcquisitionHeader(
        {.geometryCode = 3, .lines = 4, .frames = 9, .samples = 101, .o1 = 2, .o2 = 3, .o3 = 4, .nx = 50,
         .ny = 7, .nz = 21});
    // Four entries have no single middle one, so the crossing point takes the mean of the two
    // inner ones: (3 - 4) / 2 = -0.5.
    std::vector<double> lines = {10, 3, -4, -10.5};
};

TEST(OrientationRenderer, BuildsTheCartesianBoxAndAimsTheCamera)
{
    const auto header = CartesianHeader(101, 51, 21);
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(header.data(), nullptr, nullptr), ERR_OK);
    OrientationRenderer::Vector centre{};
    EXPECT_EQ(renderer.GetVectorC(centre), ERR_OK);
    // The volume centre is half of each extent less one, in header order x, y, z: 100 / 2, 50 / 2
    // and 20 / 2.
    ExpectVec(centre, {50, 25, 10});
    std::array<int32_t, 3> minima{};
    std::array<int32_t, 3> maxima{};
    EXPECT_EQ(renderer.GetRanges(minima, maxima), ERR_OK);
    // The ranges are centred on 0 and come in the shell's order x, z, y, so the 21 slices give the
    // second pair and not the third.
    EXPECT_EQ(minima, (std::array<int32_t, 3>{-50, -10, -25}));
    EXPECT_EQ(maxima, (std::array<int32_t, 3>{50, 10, 25}));

    // up = s3 (0, 0, -1); view = s1 (0, -1, 0); right = view x up = (-1, 0, 0);
    // (right, view) turn by 30 degrees, then (up, view) by 15 degrees.
    const double c30 = std::cos(std::numbers::pi / 6);
    const double c15 = std::cos(std::numbers::pi / 12);
    const double s15 = std::sin(std::numbers::pi / 12);
    // This is the direction after the first turn, with length 1 because 0.25 + 0.75 = 1. The
    // second turn mixes it with the vertical, so both expected vectors have length 1 and are
    // perpendicular: c15 * s15 - s15 * c15 = 0.
    const Vec3 turned = {0.5, c30, 0};
    ExpectVec(renderer.ViewDirection(), {turned[0] * c15, turned[1] * c15, s15});
    ExpectVec(renderer.UpVector(), {turned[0] * s15, turned[1] * s15, -c15});
}

TEST(OrientationRenderer, ResetCameraGivesTheInitialFrame)
{
    Geometry3Volume volume;
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(volume.header.data(), volume.lines.data(), nullptr), ERR_OK);
    // A turn and a slice move first take the frame and the position away from their initial
    // values, so a ResetCamera that did nothing would fail below.
    ASSERT_EQ(renderer.RotateAxis(2, 35), ERR_OK);
    ASSERT_EQ(renderer.MoveSlice(1.0, 3.0), ERR_OK);
    ASSERT_EQ(renderer.ResetCamera(), ERR_OK);
    OrientationRenderer::FrameVectors frame{};
    ASSERT_EQ(renderer.GetVectors(frame), ERR_OK);
    ExpectVec(frame[0], {1, 0, 0});
    ExpectVec(frame[1], {0, -1, 0});
    ExpectVec(frame[2], {0, 0, -1});
    OrientationRenderer::Vector position{};
    ASSERT_EQ(renderer.GetVectorB(position), ERR_OK);
    // No output size was set, so the unit factor is still 1 and the position is in header units.
    ExpectVec(position, {-0.5, -0.5, 14});
}

TEST(OrientationRenderer, Geometry1TurnsItsInitialFrameToTheCentreLine)
{
    const auto header = AcquisitionHeader({.geometryCode = 1, .lines = 3, .frames = 3, .samples = 50, .o1 = 5,
                                           .o2 = 10});
    const std::vector<double> lines = {1.2, 1.55, 1.9};
    const std::vector<double> frames = {0.2, 0.4, 0.6};
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(header.data(), lines.data(), frames.data()), ERR_OK);
    ASSERT_EQ(renderer.SaveFrames(), ERR_OK);
    OrientationRenderer::FrameVectors frame{};
    ASSERT_EQ(renderer.GetVectors(frame), ERR_OK);
    // The middle line angle 1.55 is about 0.021 short of the vertical, and the frame turns by that
    // difference in the plane of the first and third axes. A middle line at exactly pi / 2 would
    // give t = 0 and the plain axes (1, 0, 0) and (0, 0, -1).
    const double t = std::numbers::pi / 2 - 1.55;
    ExpectVec(frame[0], {std::cos(t), 0, -std::sin(t)});
    ExpectVec(frame[1], {0, -1, 0});
    ExpectVec(frame[2], {-std::sin(t), 0, -std::cos(t)});
}

TEST(OrientationRenderer, RefusedBuildKeepsTheEarlierGeometry)
{
    const auto header = CartesianHeader(101, 51, 21);
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(header.data(), nullptr, nullptr), ERR_OK);
    EXPECT_EQ(renderer.BuildGeometry(nullptr, nullptr, nullptr), ERR_NULL_OBJECT);
    // Only the line count is wrong: the line table is given, and geometry 2 builds without a frame
    // table. The refusal therefore comes from the size and not from a missing table.
    const auto bad = AcquisitionHeader({.geometryCode = 2, .lines = 0, .frames = 3, .samples = 9});
    const std::vector<double> table = {0.1, 0.2, 0.3};
    EXPECT_EQ(renderer.BuildGeometry(bad.data(), table.data(), nullptr), ERR_BAD_SIZE);
    OrientationRenderer::Vector centre{};
    ASSERT_EQ(renderer.GetVectorC(centre), ERR_OK);
    // Still the centre of the 101 x 51 x 21 box, so neither refusal replaced any part of it.
    ExpectVec(centre, {50, 25, 10});
}

TEST(OrientationRenderer, OutputSizeSetsTheUnitFactor)
{
    const auto header = CartesianHeader(101, 51, 21);
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(header.data(), nullptr, nullptr), ERR_OK);
    EXPECT_EQ(renderer.SetOutputSize(576, 576), ERR_OK);
    // The factor is the larger output side over the largest extent of the volume, here 101.
    EXPECT_DOUBLE_EQ(renderer.Camera().UnitFactor(), 576.0 / 101.0);
    // Setting the same size again must give the same factor and not multiply it a second time.
    EXPECT_EQ(renderer.SetOutputSize(576, 576), ERR_OK);
    EXPECT_DOUBLE_EQ(renderer.Camera().UnitFactor(), 576.0 / 101.0);
    EXPECT_EQ(renderer.SetOutputSize(200, 300), ERR_OK);
    // The larger side counts whichever it is: the height 300 is used and the width 200 is not.
    EXPECT_DOUBLE_EQ(renderer.Camera().UnitFactor(), 300.0 / 101.0);
    // An empty image counts as one pixel.
    EXPECT_EQ(renderer.SetOutputSize(0, 0), ERR_OK);
    EXPECT_DOUBLE_EQ(renderer.Camera().UnitFactor(), 1.0 / 101.0);
    // Only the factor treats 0 as one pixel; the stored width stays as it was given.
    EXPECT_EQ(renderer.OutputWidth(), 0);
}

TEST(OrientationRenderer, OutputSizeRescalesThePositionAndMoves)
{
    Geometry3Volume volume;
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(volume.header.data(), volume.lines.data(), nullptr), ERR_OK);
    ASSERT_EQ(renderer.SetOutputSize(100, 100), ERR_OK);  // largest dimension 50: factor 2
    OrientationRenderer::Vector position{};
    ASSERT_EQ(renderer.GetVectorB(position), ERR_OK);
    // The position is kept in output units, so the crossing point (-0.5, -0.5, 14) doubles with
    // the factor 2.
    ExpectVec(position, {-1, -1, 28});
    ASSERT_EQ(renderer.SetVectorA({1, 2, 3}), ERR_OK);
    ASSERT_EQ(renderer.SetOutputSize(25, 10), ERR_OK);  // factor 0.5
    ASSERT_EQ(renderer.GetVectorB(position), ERR_OK);
    // Going from factor 2 to 0.5 multiplies by 0.25, so 28 becomes 7. The amounts set at factor 2
    // shrink alike, from (1, 2, 3) to (0.25, 0.5, 0.75).
    ExpectVec(position, {-0.25, -0.25, 7});
    OrientationRenderer::Vector amounts{};
    ASSERT_EQ(renderer.GetVectorA(amounts), ERR_OK);
    ExpectVec(amounts, {0.25, 0.5, 0.75});

    // Given frames keep their own scale: only the division by the old factor.
    ASSERT_EQ(renderer.SetFrames({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {4, 4, 4}, {1, 1, 1}), ERR_OK);
    ASSERT_EQ(renderer.SetOutputSize(200, 200), ERR_OK);
    ASSERT_EQ(renderer.GetVectorB(position), ERR_OK);
    // The old factor is 0.5 and the new one 200 / 50 = 4. Dividing 4 by 0.5 gives 8; multiplying
    // by the new factor as well would give 32.
    ExpectVec(position, {8, 8, 8});
}

TEST(OrientationRenderer, OutputSizeRefusals)
{
    Geometry3Volume volume;
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(volume.header.data(), volume.lines.data(), nullptr), ERR_OK);
    // Each pair breaks one limit on one side: negative, or one above the 576 that other tests set
    // successfully.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{-1, 10}, {10, -1}, {577, 10}, {10, 577}}) {
        EXPECT_EQ(renderer.SetOutputSize(w, h), ERR_OUT_OF_RANGE) << w << " x " << h;
    }
    // The refused sizes left the initial width 1 and factor 1 in place.
    EXPECT_EQ(renderer.OutputWidth(), 1);
    EXPECT_DOUBLE_EQ(renderer.Camera().UnitFactor(), 1.0);

    OrientationRenderer empty;
    // A box with no extent is a valid build but has a largest dimension of 0, which cannot divide
    // the output size.
    const auto flat = CartesianHeader(0, 0, 0);
    ASSERT_EQ(empty.BuildGeometry(flat.data(), nullptr, nullptr), ERR_OK);
    ASSERT_EQ(empty.SetVectorB({3, 4, 5}), ERR_OK);
    EXPECT_EQ(empty.SetOutputSize(576, 576), ERR_ZERO_DIVISOR);
    // The size is stored even though the call returns an error; it is the rescaling that is left
    // out, so the position below is unchanged.
    EXPECT_EQ(empty.OutputWidth(), 576);
    OrientationRenderer::Vector position{};
    ASSERT_EQ(empty.GetVectorB(position), ERR_OK);
    ExpectVec(position, {3, 4, 5});
}

// The section plane the OH view draws follows the slices of the section views:
// a slice move of plane 70, 71 or 72 runs along the shell's axis that holds
// the plane's slice axis of the volume. The shell's three ranges tell which
// axis that is, by their spans: a Cartesian 101 x 51 x 21 box lies as x, z, y
// (spans 100, 20, 50) and slices along z, x, y; a geometry-3 acquisition lies
// as lines, frames, depth (spans 40, 20, 39) and slices along frames (y),
// lines (x), depth (z).
TEST(OrientationRenderer, ASliceMoveRunsAlongThePlanesSliceAxis)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> header;
        std::vector<double> lines;
        // The expected span of the axis that moves, for planes 70, 71 and 72 in this order.
        std::array<int32_t, 3> sliceSpans;
    };
    // Within a case the three spans differ, so a span identifies one axis. In the second case 20
    // frames reach from -9.5 to 9.5 and round outward to a span of 20, the lines span 40, and the
    // samples run from 5 to 44.
    const Case cases[] = {
        {"Cartesian", CartesianHeader(101, 51, 21), {}, {20, 100, 50}},
        {"Geometry3",
         AcquisitionHeader({.geometryCode = 3, .lines = 2, .frames = 20, .samples = 40, .o2 = 5, .ny = 30}),
         {-20, 20},
         {20, 40, 39}},
    };
    for (const Case& c : cases) {
        for (int16_t plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE(testing::Message() << c.name << " plane " << 70 + plane);
            // Each plane gets a new renderer, so an earlier move or plane code cannot affect the
            // result.
            OrientationRenderer renderer;
            ASSERT_EQ(renderer.BuildGeometry(c.header.data(), c.lines.empty() ? nullptr : c.lines.data(), nullptr),
                      ERR_OK);
            std::array<int32_t, 3> minima{};
            std::array<int32_t, 3> maxima{};
            ASSERT_EQ(renderer.GetRanges(minima, maxima), ERR_OK);
            ASSERT_EQ(renderer.SetPlaneCode(static_cast<int16_t>(70 + plane)), ERR_OK);
            OrientationRenderer::Vector before{};
            ASSERT_EQ(renderer.GetVectorB(before), ERR_OK);
            ASSERT_EQ(renderer.MoveSlice(1.0, 5.0), ERR_OK);
            OrientationRenderer::Vector after{};
            ASSERT_EQ(renderer.GetVectorB(after), ERR_OK);
            std::vector<size_t> moved;
            for (size_t axis = 0; axis < 3; ++axis) {
                // The comparison is exact on purpose: an axis that does not take part has to keep
                // its value to the last bit.
                if (after[axis] != before[axis]) {
                    moved.push_back(axis);
                }
            }
            ASSERT_EQ(moved.size(), 1u);
            // Only the distance is checked, not the direction. It is 5 because the output size was
            // not set and the first argument of MoveSlice is 1.
            EXPECT_EQ(std::abs(after[moved[0]] - before[moved[0]]), 5.0);
            EXPECT_EQ(maxima[moved[0]] - minima[moved[0]], c.sliceSpans[static_cast<size_t>(plane)]);
        }
    }
}

TEST(OrientationRenderer, ForwardsTheCameraOperations)
{
    const auto header = CartesianHeader(101, 51, 21);
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(header.data(), nullptr, nullptr), ERR_OK);
    // Plane codes are not one unbroken range: 74 is refused and 84 is accepted.
    EXPECT_EQ(renderer.SetPlaneCode(74), ERR_BAD_INDEX);
    EXPECT_EQ(renderer.SetPlaneCode(84), ERR_OK);
    EXPECT_EQ(renderer.SetPreset(103), ERR_OK);
    EXPECT_EQ(renderer.Camera().Preset(), 103);
    EXPECT_EQ(renderer.MoveSlice(2.0, 10.0), ERR_OK);
    EXPECT_EQ(renderer.Translate(2, 4, 2.0), ERR_OK);
    OrientationRenderer::Vector amounts{};
    ASSERT_EQ(renderer.GetVectorA(amounts), ERR_OK);
    // The amounts match the inputs divided by the scale argument, with the sign reversed: 10 / 2
    // for the slice move, then 2 / 2 and 4 / 2 for the translation.
    ExpectVec(amounts, {-5, -1, -2});
    EXPECT_EQ(renderer.RotateAxis(5, 1.0), ERR_BAD_INDEX);
    const quadrel::ViewMatrix record = {1, 0, 0, 2, 0, -1, 0, 3, 0, 0, -1, 4, 0, 0, 0, 1};
    ASSERT_EQ(renderer.SetVectorsFromRecord(record, true), ERR_OK);
    OrientationRenderer::Vector position{};
    ASSERT_EQ(renderer.GetVectorB(position), ERR_OK);
    // The record holds 2, 3, 4 in its last column, and the second of them comes back with its sign
    // reversed.
    ExpectVec(position, {2, -3, 4});
    ASSERT_EQ(renderer.SetVectors({{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}), ERR_OK);
    OrientationRenderer::FrameVectors frame{};
    ASSERT_EQ(renderer.GetVectors(frame), ERR_OK);
    ExpectVec(frame[0], {0, 1, 0});
}

}  // namespace
