// The oblique frame: definition from two points and a direction, the six
// orientation presets for both grid kinds, rotations about the frame's own
// axes, and the orientation quaternion accessors.

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/glview/ViewGeometry.h"
#include "engine/maths/Transform3D.h"
#include "engine/maths/VectorMath.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/ViewGeometryProbe.h"
#include "tests/engine/glview/ViewGeometryTestSupport.h"

namespace {

using quadrel::Vec3;
using quadrel::ViewGeometry;
using quadrel::ViewGeometryProbe;
using quadrel::ViewMatrix;
using namespace quadrel::test;
using Axis4 = std::array<double, 4>;

constexpr Vec3 kX = {1, 0, 0};
constexpr Vec3 kY = {0, 1, 0};
constexpr Vec3 kZ = {0, 0, 1};
constexpr Vec3 kMinusX = {-1, 0, 0};
constexpr Vec3 kMinusY = {0, -1, 0};
constexpr Vec3 kMinusZ = {0, 0, -1};

// Rows (v, -(v . p)), (w, -(w . p)), (u, -(u . p)), (0, 0, 0, 1): a point X goes to its frame
// coordinates (v . (X - p), w . (X - p), u . (X - p)).
Mat FrameMatrix(const Vec3& u, const Vec3& v, const Vec3& w, const Vec3& p)
{
    Mat out{};
    const Vec3 rows[] = {v, w, u};
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            out[row * 4 + column] = rows[row][column];
        }
        out[row * 4 + 3] = -(rows[row][0] * p[0] + rows[row][1] * p[1] + rows[row][2] * p[2]);
    }
    out[15] = 1.0;
    return out;
}

Axis4 WithUnitW(const Vec3& axis)
{
    return {axis[0], axis[1], axis[2], 1.0};
}

TEST(ViewGeometryObliqueTest, PresetsDefineTheirAxisAlignedFrames)
{
    // The preset table: origin point P (the second point is the model origin) and the
    // resulting u, v, w.
    struct Case {
        double gridFlag;
        int16_t code;
        Vec3 point;
        Vec3 u, v, w;
    };
    const Case cases[] = {
        {kCartesian, 100, kX, kX, kY, kZ},
        {kCartesian, 101, kX, kX, kMinusY, kMinusZ},
        {kCartesian, 102, kMinusZ, kMinusZ, kX, kMinusY},
        {kCartesian, 103, kZ, kZ, kX, kY},
        {kCartesian, 104, kX, kX, kMinusZ, kY},
        {kCartesian, 105, kX, kX, kZ, kMinusY},
        {kAcquisition, 100, kZ, kZ, kX, kY},
        {kAcquisition, 101, kMinusZ, kMinusZ, kMinusX, kY},
        {kAcquisition, 102, kMinusX, kMinusX, kY, kMinusZ},
        {kAcquisition, 103, kX, kX, kY, kZ},
        {kAcquisition, 104, kX, kX, kMinusZ, kY},
        {kAcquisition, 105, kMinusX, kMinusX, kZ, kY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.gridFlag << " preset " << c.code);
        Prepared prepared = Prepare(c.gridFlag, {64, 64, 64});
        ViewGeometry& geometry = *prepared.geometry;
        const ViewGeometryProbe probe(geometry);
        ASSERT_EQ(geometry.ApplyPreset(c.code), ERR_OK);
        ExpectMatrixNear(probe.ObliqueMatrix(), FrameMatrix(c.u, c.v, c.w, c.point), 0.0);
        EXPECT_EQ(probe.ObliqueOrigin(), c.point);
        const std::array<Axis4, 3> axes = {WithUnitW(c.u), WithUnitW(c.v), WithUnitW(c.w)};
        EXPECT_EQ(probe.ObliqueAxes(), axes);
        EXPECT_EQ(probe.ObliqueAxesDefined(), axes);
        EXPECT_EQ(probe.ObliqueDefined(), 1);
        EXPECT_EQ(probe.PresetCode(), c.code);
        EXPECT_EQ(probe.BoundsPending(), 1);
    }
}

TEST(ViewGeometryObliqueTest, CartesianPreset100MatrixLiteral)
{
    Prepared prepared = Prepare(kCartesian, {64, 64, 64});
    const ViewGeometryProbe probe(*prepared.geometry);
    ASSERT_EQ(prepared.geometry->ApplyPreset(100), ERR_OK);
    EXPECT_EQ(probe.ObliqueMatrix(), (ViewMatrix{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, -1, 0, 0, 0, 1}));
}

TEST(ViewGeometryObliqueTest, DefineObliquePlanes)
{
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        Vec3 p, q, direction;
        Vec3 u, v, w;
    };
    const Case cases[] = {
        // The default frame of a prepared volume.
        {"default frame", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, kZ, kX, kY},
        // u = p - q = (0, 0, 2) normalised; v = direction x (0, 0, 2) = (2, 0, 0) normalised.
        {"origin away from q", {3, 4, 5}, {3, 4, 3}, {0, 1, 0}, kZ, kX, kY},
        // u = (1, 1, 0) / sqrt 2, v = (0, 0, 1) x (1, 1, 0) = (-1, 1, 0) / sqrt 2, w = z.
        {"diagonal", {1, 1, 0}, {0, 0, 0}, {0, 0, 1}, {h, h, 0}, {-h, h, 0}, kZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewGeometry geometry;
        const ViewGeometryProbe probe(geometry);
        ASSERT_EQ(geometry.DefineObliquePlanes(c.p, c.q, c.direction), ERR_OK);
        ExpectMatrixNear(probe.ObliqueMatrix(), FrameMatrix(c.u, c.v, c.w, c.p), 1e-15);
        EXPECT_EQ(probe.ObliqueOrigin(), c.p);
        EXPECT_EQ(probe.ObliqueDefined(), 1);
        // A definition does not mark the bounds.
        EXPECT_EQ(probe.BoundsPending(), 0);
    }
}

TEST(ViewGeometryObliqueTest, RefusedDefinitionsAndPresetsChangeNoFrame)
{
    struct Case {
        const char* name;
        Vec3 p, q, direction;
    };
    const Case cases[] = {
        {"direction along p - q", {0, 0, 2}, {0, 0, 0}, {0, 0, 1}},
        {"p equals q", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}},
        {"p - q too short", {1e-6, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"zero direction", {5, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared prepared = Prepare(kCartesian, {64, 64, 64});
        ViewGeometry& geometry = *prepared.geometry;
        const ViewGeometryProbe probe(geometry);
        ASSERT_EQ(geometry.ApplyPreset(104), ERR_OK);
        const ViewMatrix matrix = probe.ObliqueMatrix();
        const auto axes = probe.ObliqueAxes();
        const auto origin = probe.ObliqueOrigin();
        EXPECT_EQ(geometry.DefineObliquePlanes(c.p, c.q, c.direction), ERR_VECTOR_TOO_SHORT);
        EXPECT_EQ(probe.ObliqueMatrix(), matrix);
        EXPECT_EQ(probe.ObliqueAxes(), axes);
        EXPECT_EQ(probe.ObliqueAxesDefined(), axes);
        EXPECT_EQ(probe.ObliqueOrigin(), origin);

        ViewGeometry fresh;
        const ViewGeometryProbe freshProbe(fresh);
        EXPECT_EQ(fresh.DefineObliquePlanes(c.p, c.q, c.direction), ERR_VECTOR_TOO_SHORT);
        EXPECT_EQ(freshProbe.ObliqueDefined(), 0);
        EXPECT_EQ(freshProbe.ObliqueOrigin(), (Vec3{}));
    }

    // A refused preset code is stored and marks the bounds, but the frame stays.
    Prepared prepared = Prepare(kCartesian, {64, 64, 64});
    const ViewGeometryProbe probe(*prepared.geometry);
    ASSERT_EQ(prepared.geometry->ApplyPreset(104), ERR_OK);
    const ViewMatrix matrix = probe.ObliqueMatrix();
    ViewMatrix out{};
    ASSERT_EQ(prepared.geometry->BuildViewMatrix(0, 73, out), ERR_OK);  // clears boundsPending
    EXPECT_EQ(prepared.geometry->ApplyPreset(106), ERR_BAD_INDEX);
    EXPECT_EQ(probe.PresetCode(), 106);
    EXPECT_EQ(probe.BoundsPending(), 1);
    EXPECT_EQ(probe.ObliqueMatrix(), matrix);
}

TEST(ViewGeometryObliqueTest, RotationsTurnTwoAxesAboutTheThird)
{
    // From Cartesian preset 100 (u, v, w = x, y, z; origin (1, 0, 0)) by 90 degrees.
    struct Case {
        const char* name;
        uint32_t (ViewGeometry::*rotate)(double);
        Vec3 u, v, w;
    };
    const Case cases[] = {
        // About v: w' = -u, u' = w.
        {"axis 0", &ViewGeometry::RotateObliqueAxis0, kZ, kY, kMinusX},
        // About w: v' = -u, u' = v.
        {"axis 1", &ViewGeometry::RotateObliqueAxis1, kY, kMinusX, kZ},
        // About u: v' = -w, w' = v.
        {"axis 2", &ViewGeometry::RotateObliqueAxis2, kX, kMinusZ, kY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared prepared = Prepare(kCartesian, {64, 64, 64});
        ViewGeometry& geometry = *prepared.geometry;
        const ViewGeometryProbe probe(geometry);
        ASSERT_EQ(geometry.ApplyPreset(100), ERR_OK);
        ASSERT_EQ(probe.BoundsPending(), 1);
        static_cast<void>(Build(geometry, 0, 73));
        ASSERT_EQ((geometry.*c.rotate)(90.0), ERR_OK);
        ExpectMatrixNear(probe.ObliqueMatrix(), FrameMatrix(c.u, c.v, c.w, kX), 1e-15);
        // The defined axes stay; a rotation does not mark the bounds.
        EXPECT_EQ(probe.ObliqueAxesDefined(),
                  (std::array<Axis4, 3>{WithUnitW(kX), WithUnitW(kY), WithUnitW(kZ)}));
        EXPECT_EQ(probe.BoundsPending(), 0);
    }
}

TEST(ViewGeometryObliqueTest, RotationNeedsADefinedFrame)
{
    ViewGeometry geometry;
    const ViewGeometryProbe probe(geometry);
    EXPECT_EQ(geometry.RotateObliqueAxis0(30.0), ERR_ALREADY_EXISTS);
    EXPECT_EQ(geometry.RotateObliqueAxis1(30.0), ERR_ALREADY_EXISTS);
    EXPECT_EQ(geometry.RotateObliqueAxis2(30.0), ERR_ALREADY_EXISTS);
    ExpectMatrixNear(probe.ObliqueMatrix(), Identity(), 0.0);
    EXPECT_EQ(probe.ObliqueAxes(), (std::array<Axis4, 3>{}));
}

TEST(ViewGeometryObliqueTest, AfterResetRotationARotationRebuildsFromTheKeptAxes)
{
    Prepared prepared = Prepare(kCartesian, {64, 64, 64});
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    ASSERT_EQ(geometry.ApplyPreset(100), ERR_OK);
    const ViewMatrix preset = probe.ObliqueMatrix();
    ASSERT_EQ(geometry.RotateObliqueAxis0(90.0), ERR_OK);

    geometry.ResetRotation();
    ExpectMatrixNear(probe.ObliqueMatrix(), Identity(), 0.0);
    EXPECT_EQ(probe.ObliqueDefined(), 1);

    // The kept axes are the turned ones: turning back gives the preset's matrix.
    ASSERT_EQ(geometry.RotateObliqueAxis0(-90.0), ERR_OK);
    ExpectMatrixNear(probe.ObliqueMatrix(), preset, 1e-15);
}

TEST(ViewGeometryObliqueTest, PreparationOrderKeepsThePresetFrame)
{
    // Reset, default frame, then the stored preset: the preset's frame and code remain.
    Prepared prepared = Prepare(kCartesian, {64, 64, 64});
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    geometry.ResetRotation();
    ASSERT_EQ(geometry.DefineObliquePlanes({0, 0, 1}, {0, 0, 0}, {0, 1, 0}), ERR_OK);
    ASSERT_EQ(geometry.ApplyPreset(104), ERR_OK);
    const Mat preset104 = FrameMatrix(kX, kMinusZ, kY, kX);
    ExpectMatrixNear(probe.ObliqueMatrix(), preset104, 0.0);
    EXPECT_EQ(probe.PresetCode(), 104);
    EXPECT_EQ(probe.BoundsPending(), 1);

    // A reset after the preset would wipe both.
    geometry.ResetRotation();
    ExpectMatrixNear(probe.ObliqueMatrix(), Identity(), 0.0);
    EXPECT_EQ(probe.PresetCode(), 100);
}

TEST(ViewGeometryObliqueTest, OrientationAccessors)
{
    ViewGeometry geometry;
    const std::array<double, 4> quaternion = {0.5, 0.5, 0.5, 0.5};
    ASSERT_EQ(geometry.SetOrientation(quaternion.data()), ERR_OK);

    for (size_t index = 0; index < 4; ++index) {
        quadrel::Transform3D view;
        quadrel::Transform3D orientation;
        GetPair(geometry, index, view, orientation);
        std::array<double, 4> stored{};
        orientation.GetOrientation(stored);
        EXPECT_EQ(stored, quaternion);
        // The matrix follows only at the next rotation.
        ViewMatrix matrix{};
        orientation.GetMatrix(matrix);
        ExpectMatrixNear(matrix, Identity(), 0.0);
    }

    std::array<double, 4> out{};
    ASSERT_EQ(geometry.GetOrientation(out.data()), ERR_OK);
    EXPECT_EQ(out, quaternion);
    EXPECT_EQ(geometry.GetOrientation(nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(geometry.SetOrientation(nullptr), ERR_NULL_OBJECT);
}

}  // namespace
