// Render bounds of the 3D view and the derived queries: visible rectangle,
// visible slice range, last slice index and the in-plane centre move.

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "engine/glview/ViewGeometry.h"
#include "engine/glview/VisibleRect.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/ViewGeometryProbe.h"
#include "tests/engine/glview/ViewGeometryTestSupport.h"

namespace {

using quadrel::ViewGeometry;
using quadrel::ViewGeometryProbe;
using quadrel::ViewMatrix;
using quadrel::VisibleRect;
using namespace quadrel::test;
using Bounds = std::array<int32_t, 6>;

// View 73 at 200 x 200 over 400 x 300 x 200: scale 2, bounds centre (99.5, 99.5, 99.5).
// Box (0, 0, 0)..(600, 100, 50): half extents (299.5, 49.5, 24.5) over the scale give
// x -50..249, y 74..124, z 87..111 (truncated toward zero).
TEST(ViewGeometryBoundsTest, SceneBoundsTurnTheBoxByTheFrameAndClamp)
{
    struct Case {
        const char* name;
        double gridFlag;
        int16_t preset;
        uint32_t presetResult;
        std::array<int32_t, 3> boxMax;
        Bounds box;
        Bounds view;
    };
    const Bounds kBox = {-50, 74, 87, 249, 124, 111};
    // clang-format off
    const Case cases[] = {
        // Identity frame (the refused preset defines none); x and y clamp to 0..199, the z
        // range of 499 falls back to the box half extent over the scale.
        {"box wider than the view", kCartesian, 106, ERR_BAD_INDEX, {1000, 1000, 1000},
         {-150, -150, -150, 349, 349, 349}, {0, 0, -150, 199, 199, 349}},
        // Preset 104 maps X to (199 - z, y, x - 1): z spans -51..248, so it falls back.
        {"Cartesian 104, z falls back", kCartesian, 104, ERR_OK, {600, 100, 50}, kBox,
         {88, 74, 87, 112, 124, 111}},
        // Preset 102 maps X to (x, 199 - y, 198 - z); x clamps.
        {"Cartesian 102 keeps the extents", kCartesian, 102, ERR_OK, {600, 100, 50}, kBox,
         {0, 75, 87, 199, 125, 111}},
        // Extents swapped first: x half (124 - 74 - 1) / 2 about 99.5 gives 75..124, y half
        // (111 - 87 - 1) / 2 gives 88..111, z half (249 + 50 - 1) / 2 gives -49..248; the
        // frame then maps X to (y, z, x - 1) and y clamps.
        {"Cartesian 100 swaps the extents", kCartesian, 100, ERR_OK, {600, 100, 50}, kBox,
         {88, 0, 74, 111, 199, 123}},
        {"Cartesian 101 swaps the extents", kCartesian, 101, ERR_OK, {600, 100, 50}, kBox,
         {88, 0, 74, 111, 199, 123}},
        {"acquisition 103 swaps the extents", kAcquisition, 103, ERR_OK, {600, 100, 50}, kBox,
         {88, 0, 74, 111, 199, 123}},
        // Acquisition 102 maps X to (y, 199 - z, 198 - x) after the swap.
        {"acquisition 102 swaps the extents", kAcquisition, 102, ERR_OK, {600, 100, 50}, kBox,
         {88, 0, 74, 111, 199, 123}},
        // Only a grid flag of exactly 1.0 swaps; the frame maps X to (y, z, x - 1).
        {"grid flag 2.0 with 103", 2.0, 103, ERR_OK, {600, 100, 50}, kBox,
         {74, 87, 87, 124, 111, 111}},
        // Acquisition 100 maps X to (x, y, z - 1).
        {"acquisition 100 keeps the extents", kAcquisition, 100, ERR_OK, {600, 100, 50}, kBox,
         {0, 74, 86, 199, 124, 110}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared prepared = Prepare(c.gridFlag, {400, 300, 200});
        ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.SetViewSize(73, 200, 200), ERR_OK);
        ASSERT_EQ(geometry.SetBoxMax(c.boxMax[0], c.boxMax[1], c.boxMax[2]), ERR_OK);
        ASSERT_EQ(geometry.ApplyPreset(c.preset), c.presetResult);
        static_cast<void>(Build(geometry, 0, 73));
        EXPECT_EQ(geometry.GetRenderBounds(70), c.box);
        EXPECT_EQ(geometry.GetRenderBounds(73), c.view);
    }
}

TEST(ViewGeometryBoundsTest, SceneBoundsAreRecomputedOnlyAfterAPresetOrABoxChange)
{
    Prepared prepared = Prepare(kCartesian, {400, 300, 200});
    ViewGeometry& geometry = *prepared.geometry;
    ASSERT_EQ(geometry.SetViewSize(73, 200, 200), ERR_OK);
    ASSERT_EQ(geometry.SetBoxMax(600, 100, 50), ERR_OK);
    ASSERT_EQ(geometry.ApplyPreset(104), ERR_OK);
    static_cast<void>(Build(geometry, 0, 73));
    const Bounds turned = {88, 74, 87, 112, 124, 111};
    ASSERT_EQ(geometry.GetRenderBounds(73), turned);

    // A direct definition and a rotation reach the matrix but not the bounds.
    ASSERT_EQ(geometry.DefineObliquePlanes({0, 0, 1}, {0, 0, 0}, {0, 1, 0}), ERR_OK);
    ASSERT_EQ(geometry.RotateObliqueAxis1(90.0), ERR_OK);
    static_cast<void>(Build(geometry, 0, 73));
    EXPECT_EQ(geometry.GetRenderBounds(73), turned);

    // A box change recomputes them with the current frame: u, v, w = +x, +z, -y maps X to
    // (z, 199 - y, x - 1), and z falls back to the box.
    ASSERT_EQ(geometry.DefineObliquePlanes({1, 0, 0}, {0, 0, 0}, {0, -1, 0}), ERR_OK);
    ASSERT_EQ(geometry.SetBoxMin(0, 0, 0), ERR_OK);
    static_cast<void>(Build(geometry, 0, 73));
    EXPECT_EQ(geometry.GetRenderBounds(73), (Bounds{87, 75, 87, 111, 125, 111}));

    // So does a preset: 102 maps X to (x, 199 - y, 198 - z).
    ASSERT_EQ(geometry.ApplyPreset(102), ERR_OK);
    static_cast<void>(Build(geometry, 0, 73));
    EXPECT_EQ(geometry.GetRenderBounds(73), (Bounds{0, 75, 87, 199, 125, 111}));
}

TEST(ViewGeometryBoundsTest, VolumeViewBoundsFollowTheTurnedVolume)
{
    // View 73 at 200 x 100 over 400 x 300 x 200: scale 2, depth 100, e = 49.5; the half
    // extents are the volume's over the scale, (99.75, 74.75, 49.75). x and y always cover
    // the view; z runs e -/+ 49.75 x zoom, truncated toward zero.
    struct Case {
        const char* name;
        double zoom;
        bool turn;
        Bounds expected;
    };
    const Case cases[] = {
        {"still", 1.0, false, {0, 0, 0, 199, 99, 99}},
        {"turned about z at zoom 2", 2.0, true, {0, 0, -50, 199, 99, 149}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared prepared = Prepare(kCartesian, {400, 300, 200});
        ViewGeometry& geometry = *prepared.geometry;
        const ViewGeometryProbe probe(geometry);
        ASSERT_EQ(geometry.SetViewSize(73, 200, 100), ERR_OK);
        ASSERT_EQ(geometry.SetZoom(c.zoom), ERR_OK);
        if (c.turn) {
            ASSERT_EQ(geometry.SetVolumeRotationStep(2, 90.0), ERR_OK);
        }
        ViewMatrix first{};
        ASSERT_EQ(geometry.BuildVolumeViewMatrix(first), ERR_OK);
        EXPECT_EQ(geometry.GetRenderBounds(73), c.expected);
        // The pending flag stays; the step is spent, so a rebuild gives the same result.
        EXPECT_EQ(probe.RotationPending()[3], c.turn ? 1 : 0);
        EXPECT_EQ(probe.RotationStep(3), (std::array<double, 3>{}));
        ViewMatrix second{};
        ASSERT_EQ(geometry.BuildVolumeViewMatrix(second), ERR_OK);
        EXPECT_EQ(second, first);
        EXPECT_EQ(geometry.GetRenderBounds(73), c.expected);
    }
}

TEST(ViewGeometryBoundsTest, ComputeVisibleRect)
{
    // Extents 300 x 200 x 100; planes at 900 x 900 clamp to 600 x 600 (scale 0.5, ratios 1.5),
    // view 73 at 300 x 150 clamps to 200 x 150 (scale 1.5, ratios 1.5 and 1). Crop extents
    // (200, 150, 100); x0 = trunc(((w - 1) / 2 - (ex - 1) / (2 s)) x ratio x), and so on: on a
    // plane, an extent of 200 covers 150..747, 150 covers 225..672 and 100 covers 300..597.
    struct Case {
        double gridFlag;
        int32_t view;
        double zoom;
        VisibleRect expected;
        double ratioY;
    };
    const Case cases[] = {
        {kCartesian, 70, 1.0, {150, 747, 225, 672}, 1.5},    // (e0, e1)
        {kCartesian, 70, 2.0, {150, 747, 225, 672}, 1.5},    // the zoom does not enter
        {kAcquisition, 70, 1.0, {150, 747, 300, 597}, 1.5},  // (e0, e2)
        {kCartesian, 71, 1.0, {300, 597, 225, 672}, 1.5},    // (e2, e1)
        {kAcquisition, 71, 1.0, {225, 672, 300, 597}, 1.5},  // (e1, e2)
        {kCartesian, 72, 1.0, {150, 747, 300, 597}, 1.5},    // (e0, e2)
        {kAcquisition, 72, 1.0, {150, 747, 225, 672}, 1.5},  // (e0, e1)
        {kCartesian, 73, 1.0, {49, 248, 24, 124}, 1.0},
        {kAcquisition, 73, 1.0, {49, 248, 24, 124}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "grid " << c.gridFlag << " view " << c.view << " zoom " << c.zoom);
        Prepared prepared = Prepare(c.gridFlag, {300, 200, 100});
        ViewGeometry& geometry = *prepared.geometry;
        const ViewGeometryProbe probe(geometry);
        for (const int32_t plane : {70, 71, 72}) {
            ASSERT_EQ(geometry.SetViewSize(plane, 900, 900), ERR_OK);
        }
        ASSERT_EQ(geometry.SetViewSize(73, 300, 150), ERR_OK);
        ASSERT_EQ(geometry.SetZoom(c.zoom), ERR_OK);
        VisibleRect rect{};
        ASSERT_EQ(geometry.ComputeVisibleRect(c.view, 200, 150, 100, rect), ERR_OK);
        EXPECT_EQ(rect.x0, c.expected.x0);
        EXPECT_EQ(rect.x1, c.expected.x1);
        EXPECT_EQ(rect.y0, c.expected.y0);
        EXPECT_EQ(rect.y1, c.expected.y1);
        const auto index = static_cast<size_t>(c.view - 70);
        EXPECT_EQ(probe.RatioX(index), 1.5);
        EXPECT_EQ(probe.RatioY(index), c.ratioY);
    }
}

TEST(ViewGeometryBoundsTest, ComputeVisibleRectRefusesUnsizedViewsAndUnknownCodes)
{
    Prepared prepared = Prepare(kCartesian, {300, 200, 100});
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    ASSERT_EQ(geometry.SetViewSize(70, 900, 450), ERR_OK);
    const VisibleRect sentinel{-7, -7, -7, -7};
    for (const auto& [view, result] :
         {std::pair{71, ERR_ZERO_DIVISOR}, std::pair{73, ERR_ZERO_DIVISOR},
          std::pair{74, ERR_BAD_INDEX}, std::pair{69, ERR_BAD_INDEX}}) {
        SCOPED_TRACE(view);
        VisibleRect rect = sentinel;
        EXPECT_EQ(geometry.ComputeVisibleRect(view, 200, 150, 100, rect), result);
        EXPECT_EQ(rect.x0, -7);
        EXPECT_EQ(rect.y1, -7);
    }
    EXPECT_EQ(probe.RatioX(1), 1.0);
    EXPECT_EQ(probe.RatioY(3), 1.0);
}

TEST(ViewGeometryBoundsTest, GetVisibleSliceRange)
{
    // Extents 300 x 200 x 100 and plane 70 at 600 x 600: 1 / scale = 2; view offset
    // (0, 10, 20). Across y and z: floor((p - offset) x ps x 2), ceil((q - offset) x ps x 2),
    // the offset ignored when p is negative; across x: the volume extent alone. Plane 70
    // leaves out one slice at each end. The x components of p and q are never read.
    struct Case {
        const char* name;
        double gridFlag;
        int32_t plane;
        std::array<int32_t, 3> p, q;
        double referenceMm;  // 0: pixel scale 1
        int32_t first, last;
    };
    const Case cases[] = {
        {"Cartesian 70 across z", kCartesian, 70, {999, 0, 30}, {999, 0, 50}, 0.0, 21, 59},
        {"Cartesian 70, negative corner", kCartesian, 70, {999, 0, -5}, {999, 0, 50}, 0.0, -9, 99},
        {"Cartesian 71 across x", kCartesian, 71, {999, 3, 3}, {-999, 3, 3}, 0.0, -302, 302},
        {"Cartesian 72 across y", kCartesian, 72, {0, 15, 0}, {0, 40, 0}, 0.0, 10, 60},
        {"Cartesian 72, negative corner", kCartesian, 72, {0, -3, 0}, {0, 40, 0}, 0.0, -6, 80},
        {"acquisition 70 across y", kAcquisition, 70, {0, 15, 0}, {0, 40, 0}, 0.0, 11, 59},
        {"acquisition 71 across x", kAcquisition, 71, {0, 0, 0}, {0, 0, 0}, 0.0, -302, 302},
        {"acquisition 72 across z", kAcquisition, 72, {0, 0, 30}, {0, 0, 50}, 0.0, 20, 60},
        // 600 pixels over 150 mm: ps = 1 / 4; floor(5 x 0.5) = 2, ceil(30 x 0.5) = 15.
        {"Cartesian 72 at 4 pixels per mm", kCartesian, 72, {0, 15, 0}, {0, 40, 0}, 150.0, 2, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared prepared = Prepare(c.gridFlag, {300, 200, 100});
        ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.SetViewSize(70, 600, 600), ERR_OK);
        geometry.SetViewOffset(0.0, 10.0, 20.0);
        if (c.referenceMm > 0.0) {
            ASSERT_EQ(geometry.SetReferenceSizeMm(c.referenceMm), ERR_OK);
        }
        int32_t first = 0;
        int32_t last = 0;
        ASSERT_EQ(geometry.GetVisibleSliceRange(c.plane, first, last, c.p, c.q), ERR_OK);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }

    Prepared prepared = Prepare(kCartesian, {300, 200, 100});
    int32_t first = -7;
    int32_t last = -7;
    EXPECT_EQ(prepared.geometry->GetVisibleSliceRange(73, first, last, {}, {}), ERR_BAD_INDEX);
    EXPECT_EQ(first, -7);
    EXPECT_EQ(last, -7);
}

TEST(ViewGeometryBoundsTest, GetLastSliceIndex)
{
    // Extents 300 x 200 x 100; planes 70, 71, 72 at 600, 300 and 150 pixels: scales 0.5, 1
    // and 2. The extent across the plane over (pixel scale x scale), truncated, minus 1.
    struct Case {
        double gridFlag;
        int32_t plane;
        double referenceMm;  // 0: pixel scale 1
        int32_t index;
    };
    const Case cases[] = {
        {kCartesian, 70, 0.0, 199},    // z: 100 / 0.5 - 1
        {kCartesian, 71, 0.0, 299},    // x: 300 / 1 - 1
        {kCartesian, 72, 0.0, 99},     // y: 200 / 2 - 1
        {kAcquisition, 70, 0.0, 399},  // y: 200 / 0.5 - 1
        {kAcquisition, 71, 0.0, 299},  // x
        {kAcquisition, 72, 0.0, 49},   // z: 100 / 2 - 1
        {kCartesian, 70, 150.0, 49},   // pixel scale 600 / 150 = 4: 100 / 2 - 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.gridFlag << " plane " << c.plane);
        Prepared prepared = Prepare(c.gridFlag, {300, 200, 100});
        ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.SetViewSize(71, 300, 300), ERR_OK);
        ASSERT_EQ(geometry.SetViewSize(72, 150, 150), ERR_OK);
        ASSERT_EQ(geometry.SetViewSize(70, 600, 600), ERR_OK);
        if (c.referenceMm > 0.0) {
            ASSERT_EQ(geometry.SetReferenceSizeMm(c.referenceMm), ERR_OK);
        }
        int32_t index = -7;
        ASSERT_EQ(geometry.GetLastSliceIndex(c.plane, index), ERR_OK);
        EXPECT_EQ(index, c.index);
        index = -7;
        EXPECT_EQ(geometry.GetLastSliceIndex(73, index), ERR_BAD_INDEX);
        EXPECT_EQ(index, -7);
    }
}

// The slice spacing is how far one slice moves a section: translating the
// centre by 3 slices along the plane's slice axis moves the built plane 3
// spacings in the volume. Pixel scale 600 / 150 = 4, zoom 2: planes 70, 71,
// 72 at scales 0.5, 1 and 2 are 1, 2 and 4 voxels apart.
TEST(ViewGeometryBoundsTest, SliceSpacingIsHowFarASliceMovesTheSection)
{
    const std::array<double, 3> spacings{1.0, 2.0, 4.0};
    for (const double gridFlag : {kCartesian, kAcquisition}) {
        for (int32_t plane = 70; plane <= 72; ++plane) {
            SCOPED_TRACE(testing::Message() << "grid " << gridFlag << " plane " << plane);
            Prepared prepared = Prepare(gridFlag, {300, 200, 100});
            ViewGeometry& geometry = *prepared.geometry;
            ASSERT_EQ(geometry.SetViewSize(71, 300, 300), ERR_OK);
            ASSERT_EQ(geometry.SetViewSize(72, 150, 150), ERR_OK);
            ASSERT_EQ(geometry.SetViewSize(70, 600, 600), ERR_OK);
            ASSERT_EQ(geometry.SetReferenceSizeMm(150.0), ERR_OK);
            ASSERT_EQ(geometry.SetZoom(2.0), ERR_OK);
            double spacing = -7.0;
            ASSERT_EQ(geometry.GetSliceSpacing(plane, spacing), ERR_OK);
            EXPECT_EQ(spacing, spacings[static_cast<size_t>(plane - 70)]);
            const int32_t axis = quadrel::AxesOfPlane(plane, gridFlag != kCartesian)->slice;
            ViewMatrix before{};
            ASSERT_EQ(geometry.BuildViewMatrix(0, static_cast<int16_t>(plane), before), ERR_OK);
            ASSERT_EQ(geometry.Translate(axis, 3), ERR_OK);
            ViewMatrix after{};
            ASSERT_EQ(geometry.BuildViewMatrix(0, static_cast<int16_t>(plane), after), ERR_OK);
            for (int32_t row = 0; row < 3; ++row) {
                const auto at = static_cast<size_t>(row * 4 + 3);
                EXPECT_DOUBLE_EQ(after[at] - before[at], row == axis ? 3.0 * spacing : 0.0) << row;
            }
        }
    }
    Prepared prepared = Prepare(kCartesian, {300, 200, 100});
    double spacing = -7.0;
    EXPECT_EQ(prepared.geometry->GetSliceSpacing(73, spacing), ERR_BAD_INDEX);
    EXPECT_EQ(spacing, -7.0);
}

TEST(ViewGeometryBoundsTest, MoveCentreInPlaneMovesAlongThePlaneAxes)
{
    // du = 250 and dv = -150 move the first in-plane axis by 2.5 and the second by -1.5.
    struct Case {
        double gridFlag;
        int32_t plane;
        std::array<double, 3> centre;
    };
    const Case cases[] = {
        {kCartesian, 70, {2.5, -1.5, 0.0}},    // x, y
        {kCartesian, 71, {0.0, -1.5, 2.5}},    // z, y
        {kCartesian, 72, {2.5, 0.0, -1.5}},    // x, z
        {kAcquisition, 70, {2.5, 0.0, -1.5}},  // x, z
        {kAcquisition, 71, {0.0, 2.5, -1.5}},  // y, z
        {kAcquisition, 72, {2.5, -1.5, 0.0}},  // x, y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.gridFlag << " plane " << c.plane);
        Prepared prepared = Prepare(c.gridFlag, {300, 200, 100});
        ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.MoveCentreInPlane(c.plane, 250, -150, 0), ERR_OK);
        EXPECT_EQ(geometry.GetViewState().centre, c.centre);
        EXPECT_EQ(geometry.GetLastCentreMove(), (std::array<double, 2>{2.5, -1.5}));

        // Without recording, the centre moves again and the last move stays.
        ASSERT_EQ(geometry.MoveCentreInPlane(c.plane, 250, -150, 1), ERR_OK);
        EXPECT_EQ(geometry.GetLastCentreMove(), (std::array<double, 2>{2.5, -1.5}));
        EXPECT_EQ(geometry.MoveCentreInPlane(73, 1, 1, 0), ERR_BAD_INDEX);
    }
}

}  // namespace
