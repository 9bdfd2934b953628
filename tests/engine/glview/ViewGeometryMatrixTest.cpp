// Exact matrices of every builder, worked out by hand from the build steps:
// a build is T(viewOffset) x O x S(s) x T(-c) with O the plane's orientation
// transform (pan x s, accumulated rotation), s = scale / zoom and c the
// centre offsets. Extents are chosen so that every scale is a power of two.
// Where a rotation by 90 degrees is involved, cos 90 leaves rounding noise
// and the comparison allows 1e-12.

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "engine/glview/ViewGeometry.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/ViewGeometryTestSupport.h"

namespace {

using quadrel::ViewGeometry;
using quadrel::ViewMatrix;
using namespace quadrel::test;

enum class Builder { Centred, Pivot, Scene, Volume, Oriented };

constexpr double kExact = 0.0;
constexpr double kRounded = 1e-12;

struct Case {
    const char* name;
    double gridFlag;
    std::array<int32_t, 3> dims;
    int16_t view;
    int32_t width;
    int32_t height;
    std::function<void(ViewGeometry&)> setup;
    Builder builder;
    Mat expected;
    double tolerance;
};

void Zoom2Offset(ViewGeometry& geometry)
{
    ASSERT_EQ(geometry.SetZoom(2.0), ERR_OK);
    geometry.SetViewOffset(10.0, 20.0, 30.0);
}

void PanRotateZ(ViewGeometry& geometry)
{
    ASSERT_EQ(geometry.Translate(0, 8), ERR_OK);
    ASSERT_EQ(geometry.RotatePlanes(2, 90.0), ERR_OK);
}

void ZoomPan(ViewGeometry& geometry)
{
    ASSERT_EQ(geometry.SetZoom(2.0), ERR_OK);
    ASSERT_EQ(geometry.Translate(0, 8), ERR_OK);
}

void NoSetup(ViewGeometry&) {}

// Extents 256 x 200 x 128 unless a case says otherwise: 512 pixels give 0.5 voxels per
// pixel. Centre offsets for 512 x 256: a = 255.5, b = 127.5; with zoom 2, s = 0.25 and
// s x a = 63.875, s x b = 31.875.
const std::array<int32_t, 3> kDims = {256, 200, 128};

// clang-format off
const Case kCases[] = {
    {"Cartesian 70 square", kCartesian, kDims, 70, 512, 512, NoSetup, Builder::Centred,
     {0.5, 0, 0, -127.75, 0, 0.5, 0, -127.75, 0, 0, 0.5, -127.75, 0, 0, 0, 1}, kExact},
    // c = (a, b, a): (10, 20, 30) - 0.25 x (255.5, 127.5, 255.5).
    {"Cartesian 70 512x256 zoom 2 offset", kCartesian, kDims, 70, 512, 256, Zoom2Offset,
     Builder::Centred,
     {0.25, 0, 0, -53.875, 0, 0.25, 0, -11.875, 0, 0, 0.25, -33.875, 0, 0, 0, 1}, kExact},
    // c = (a, a, b).
    {"acquisition 70 512x256 zoom 2 offset", kAcquisition, kDims, 70, 512, 256, Zoom2Offset,
     Builder::Centred,
     {0.25, 0, 0, -53.875, 0, 0.25, 0, -43.875, 0, 0, 0.25, -1.875, 0, 0, 0, 1}, kExact},
    {"Cartesian 71 512x256 zoom 2 offset", kCartesian, kDims, 71, 512, 256, Zoom2Offset,
     Builder::Centred,
     {0.25, 0, 0, -53.875, 0, 0.25, 0, -43.875, 0, 0, 0.25, -1.875, 0, 0, 0, 1}, kExact},
    {"acquisition 71 512x256 zoom 2 offset", kAcquisition, kDims, 71, 512, 256, Zoom2Offset,
     Builder::Centred,
     {0.25, 0, 0, -53.875, 0, 0.25, 0, -43.875, 0, 0, 0.25, -1.875, 0, 0, 0, 1}, kExact},
    // c = (a, b, b).
    {"Cartesian 72 512x256 zoom 2 offset", kCartesian, kDims, 72, 512, 256, Zoom2Offset,
     Builder::Centred,
     {0.25, 0, 0, -53.875, 0, 0.25, 0, -11.875, 0, 0, 0.25, -1.875, 0, 0, 0, 1}, kExact},
    // c = (a, b, a).
    {"acquisition 72 512x256 zoom 2 offset", kAcquisition, kDims, 72, 512, 256, Zoom2Offset,
     Builder::Centred,
     {0.25, 0, 0, -53.875, 0, 0.25, 0, -11.875, 0, 0, 0.25, -33.875, 0, 0, 0, 1}, kExact},
    // Centre (8, -4, 0) pixels: O moves by (4, -2, 0).
    {"Cartesian 70 after Translate", kCartesian, kDims, 70, 512, 512,
     [](ViewGeometry& geometry) {
         ASSERT_EQ(geometry.Translate(0, 8), ERR_OK);
         ASSERT_EQ(geometry.Translate(1, -4), ERR_OK);
     },
     Builder::Centred,
     {0.5, 0, 0, -123.75, 0, 0.5, 0, -129.75, 0, 0, 0.5, -127.75, 0, 0, 0, 1}, kExact},
    // z += 4, y -= 2 pixels: O moves by (0, -1, 2).
    {"Cartesian 71 after MoveCentreInPlane", kCartesian, kDims, 71, 512, 512,
     [](ViewGeometry& geometry) {
         ASSERT_EQ(geometry.MoveCentreInPlane(71, 400, -200, 0), ERR_OK);
     },
     Builder::Centred,
     {0.5, 0, 0, -127.75, 0, 0.5, 0, -128.75, 0, 0, 0.5, -125.75, 0, 0, 0, 1}, kExact},
    // 0.5 R and -0.5 R c with c = (255.5, 127.5, 255.5): R_z c = (-127.5, 255.5, 255.5).
    {"Cartesian 70 turned 90 about z", kCartesian, kDims, 70, 512, 256,
     [](ViewGeometry& geometry) { ASSERT_EQ(geometry.RotatePlanes(2, 90.0), ERR_OK); },
     Builder::Centred,
     {0, -0.5, 0, 63.75, 0.5, 0, 0, -127.75, 0, 0, 0.5, -127.75, 0, 0, 0, 1}, kRounded},
    // R_x c = (255.5, -255.5, 127.5).
    {"Cartesian 70 turned 90 about x", kCartesian, kDims, 70, 512, 256,
     [](ViewGeometry& geometry) { ASSERT_EQ(geometry.RotatePlanes(0, 90.0), ERR_OK); },
     Builder::Centred,
     {0.5, 0, 0, -127.75, 0, 0, -0.5, 127.75, 0, 0.5, 0, -63.75, 0, 0, 0, 1}, kRounded},
    // R_y c = (255.5, 127.5, -255.5).
    {"Cartesian 70 turned 90 about y", kCartesian, kDims, 70, 512, 256,
     [](ViewGeometry& geometry) { ASSERT_EQ(geometry.RotatePlanes(1, 90.0), ERR_OK); },
     Builder::Centred,
     {0, 0, 0.5, -127.75, 0, 0.5, 0, -63.75, -0.5, 0, 0, 127.75, 0, 0, 0, 1}, kRounded},
    // Pivot factor 1, d = (8, 0, 0): O = [R | (4, 0, 0)], then the view shifts back by
    // -d in view pixels: (4, 0, 0) - 0.5 R c + 0.5 R (-8, 0, 0).
    {"pivot factor 1 turned about z", kCartesian, kDims, 70, 512, 512, PanRotateZ,
     Builder::Pivot,
     {0, -0.5, 0, 131.75, 0.5, 0, 0, -131.75, 0, 0, 0.5, -127.75, 0, 0, 0, 1}, kRounded},
    // Extents 200 x 160 x 120 at 400 pixels: scale 0.5 and factor 2, so the pivot is (4, 0, 0)
    // and d x s x k = (4, 0, 0); the view shifts back by -d x k = (-8, 0, 0); c = 199.5.
    {"pivot factor 2 turned about z", kCartesian, {200, 160, 120}, 70, 400, 400, PanRotateZ,
     Builder::Pivot,
     {0, -0.5, 0, 103.75, 0.5, 0, 0, -103.75, 0, 0, 0.5, -99.75, 0, 0, 0, 1}, kRounded},
    // A zoom about the pivot: O gains d x s x k = (2, 0, 0), the view loses d x k in view
    // pixels, so x -> 2 + 0.25 (x - 255.5 - 8): the pan cancels.
    {"pivot factor 1 zoomed", kCartesian, kDims, 70, 512, 512, ZoomPan, Builder::Pivot,
     {0.25, 0, 0, -63.875, 0, 0.25, 0, -63.875, 0, 0, 0.25, -63.875, 0, 0, 0, 1}, kExact},
    // Factor 2: pivot (4, 0, 0); x -> 2 + 0.25 (x - 199.5 - 8).
    {"pivot factor 2 zoomed", kCartesian, {200, 160, 120}, 70, 400, 400, ZoomPan,
     Builder::Pivot,
     {0.25, 0, 0, -49.875, 0, 0.25, 0, -49.875, 0, 0, 0.25, -49.875, 0, 0, 0, 1}, kExact},
    // View 73 over 400 x 300 x 200 at 200 x 100: scale 2, a = 99.5, b = 49.5;
    // offset (1, 2, 3) - 2 x (a, b, b).
    {"scene without frame", kCartesian, {400, 300, 200}, 73, 200, 100,
     [](ViewGeometry& geometry) { geometry.SetViewOffset(1.0, 2.0, 3.0); }, Builder::Scene,
     {2, 0, 0, -198, 0, 2, 0, -97, 0, 0, 2, -96, 0, 0, 0, 1}, kExact},
    // Preset 100: the frame maps X to (y - b, z - b, x - a - 1), then x 2 plus the offset.
    {"scene with preset 100 frame", kCartesian, {400, 300, 200}, 73, 200, 100,
     [](ViewGeometry& geometry) {
         geometry.SetViewOffset(1.0, 2.0, 3.0);
         ASSERT_EQ(geometry.ApplyPreset(100), ERR_OK);
     },
     Builder::Scene, {0, 2, 0, -98, 0, 0, 2, -97, 2, 0, 0, -198, 0, 0, 0, 1}, kExact},
    // 2 R and offset - 2 R c with R_z c = (-49.5, 99.5, 49.5).
    {"scene turned 90 about z", kCartesian, {400, 300, 200}, 73, 200, 100,
     [](ViewGeometry& geometry) {
         geometry.SetViewOffset(1.0, 2.0, 3.0);
         ASSERT_EQ(geometry.SetVolumeRotationStep(2, 90.0), ERR_OK);
     },
     Builder::Scene, {0, -2, 0, 100, 2, 0, 0, -197, 0, 0, 2, -96, 0, 0, 0, 1}, kRounded},
    // Centre x = 3 pixels: O moves by 3 x 2.
    {"scene panned", kCartesian, {400, 300, 200}, 73, 200, 100,
     [](ViewGeometry& geometry) {
         geometry.SetViewOffset(1.0, 2.0, 3.0);
         ASSERT_EQ(geometry.Translate(0, 3), ERR_OK);
     },
     Builder::Scene, {2, 0, 0, -192, 0, 2, 0, -97, 0, 0, 2, -96, 0, 0, 0, 1}, kExact},
    // Second engine: depth 200 / 2 = 100, e = 49.5; v = (199.5, 149.5, 99.5); zoom 2 scales
    // by 0.5: v - 0.5 (a, b, e). The view offset does not enter.
    {"volume view", kCartesian, {400, 300, 200}, 73, 200, 100, Zoom2Offset, Builder::Volume,
     {0.5, 0, 0, 149.75, 0, 0.5, 0, 124.75, 0, 0, 0.5, 74.75, 0, 0, 0, 1}, kExact},
    // v - 0.5 R (a, b, e) with R_z (a, b, e) = (-49.5, 99.5, 49.5).
    {"volume view turned 90 about z", kCartesian, {400, 300, 200}, 73, 200, 100,
     [](ViewGeometry& geometry) {
         ASSERT_EQ(geometry.SetZoom(2.0), ERR_OK);
         ASSERT_EQ(geometry.SetVolumeRotationStep(2, 90.0), ERR_OK);
     },
     Builder::Volume,
     {0, -0.5, 0, 224.25, 0.5, 0, 0, 99.75, 0, 0, 0.5, 74.75, 0, 0, 0, 1}, kRounded},
    // Acquisition 70 cuts across y: the copy of O moves to (0, -6, 0) x 0.5 (the plane scale,
    // not divided by the zoom) = (0, -3, 0); offset (10, 20, 30) - 0.25 x 255.5.
    {"oriented plane 70", kAcquisition, kDims, 70, 512, 512,
     [](ViewGeometry& geometry) {
         Zoom2Offset(geometry);
         ASSERT_EQ(geometry.Translate(1, 6), ERR_OK);
     },
     Builder::Oriented,
     {0.25, 0, 0, -53.875, 0, 0.25, 0, -46.875, 0, 0, 0.25, -33.875, 0, 0, 0, 1}, kExact},
    // Acquisition 72 cuts across z: (0, 0, -3).
    {"oriented plane 72", kAcquisition, kDims, 72, 512, 512,
     [](ViewGeometry& geometry) {
         Zoom2Offset(geometry);
         ASSERT_EQ(geometry.Translate(2, 6), ERR_OK);
     },
     Builder::Oriented,
     {0.25, 0, 0, -53.875, 0, 0.25, 0, -43.875, 0, 0, 0.25, -36.875, 0, 0, 0, 1}, kExact},
    // O turned 90 about z by a centred build first: the move (0, -3, 0) is turned to (3, 0, 0).
    {"oriented plane 70 after a turn", kAcquisition, kDims, 70, 512, 512,
     [](ViewGeometry& geometry) {
         ASSERT_EQ(geometry.RotatePlanes(2, 90.0), ERR_OK);
         ViewMatrix ignored{};
         ASSERT_EQ(geometry.BuildViewMatrix(0, 70, ignored), ERR_OK);
         ASSERT_EQ(geometry.Translate(1, 6), ERR_OK);
     },
     Builder::Oriented,
     {0, -0.5, 0, 130.75, 0.5, 0, 0, -127.75, 0, 0, 0.5, -127.75, 0, 0, 0, 1}, kRounded},
};
// clang-format on

TEST(ViewGeometryMatrixTest, BuildersProduceTheHandWorkedMatrices)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Prepared prepared = Prepare(c.gridFlag, c.dims);
        ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.SetViewSize(c.view, c.width, c.height), ERR_OK);
        c.setup(geometry);
        ViewMatrix out{};
        switch (c.builder) {
            case Builder::Centred:
            case Builder::Scene:
                ASSERT_EQ(geometry.BuildViewMatrix(0, c.view, out), ERR_OK);
                break;
            case Builder::Pivot:
                ASSERT_EQ(geometry.BuildViewMatrix(1, c.view, out), ERR_OK);
                break;
            case Builder::Volume:
                ASSERT_EQ(geometry.BuildVolumeViewMatrix(out), ERR_OK);
                break;
            case Builder::Oriented:
                ASSERT_EQ(geometry.BuildOrientedPlaneMatrix(c.view, out), ERR_OK);
                break;
        }
        ExpectMatrixNear(out, c.expected, c.tolerance);
    }
}

TEST(ViewGeometryMatrixTest, CentredTurnMatchesAnIndependentProduct)
{
    // The same build by the tests' own matrix helper. Steps accumulate in the orientation,
    // and a later step turns about the plane's own (already turned) axes: a turn by 30 about
    // x, then by -45 about y, gives R_x(30) R_y(-45) S(0.5) T(-c).
    Prepared prepared = Prepare(kCartesian, kDims);
    ViewGeometry& geometry = *prepared.geometry;
    ASSERT_EQ(geometry.SetViewSize(70, 512, 256), ERR_OK);
    ASSERT_EQ(geometry.RotatePlanes(0, 30.0), ERR_OK);
    static_cast<void>(Build(geometry, 0, 70));
    ASSERT_EQ(geometry.RotatePlanes(1, -45.0), ERR_OK);
    const ViewMatrix out = Build(geometry, 0, 70);
    const Mat expected =
        Mul(Mul(Mul(AxisRotation(0, 30.0), AxisRotation(1, -45.0)), UniformScale(0.5)),
            Translation(-255.5, -127.5, -255.5));
    ExpectMatrixNear(out, expected, kRounded);
}

TEST(ViewGeometryMatrixTest, OrientedPlaneMatrixRefusesCartesianVolumes)
{
    Prepared prepared = Prepare(kCartesian, kDims);
    ASSERT_EQ(prepared.geometry->SetViewSize(70, 512, 512), ERR_OK);
    ViewMatrix out{};
    out.fill(7.0);
    EXPECT_EQ(prepared.geometry->BuildOrientedPlaneMatrix(70, out), ERR_ALREADY_EXISTS);
    ViewMatrix untouched{};
    untouched.fill(7.0);
    EXPECT_EQ(out, untouched);

    Prepared acquisition = Prepare(kAcquisition, kDims);
    EXPECT_EQ(acquisition.geometry->BuildOrientedPlaneMatrix(73, out), ERR_BAD_INDEX);
    EXPECT_EQ(out, untouched);
}

}  // namespace
