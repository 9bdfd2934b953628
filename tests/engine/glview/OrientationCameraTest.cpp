// The orientation camera: the move, translate and turn tables row by row, the
// section plane, the record and frame restores, and the reset.

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/OrientationCamera.h"
#include "tests/engine/glview/OrientationTestSupport.h"
#include "quadrel/msg3d.h"

namespace {

using quadrel::CameraFrame;
using quadrel::OrientationCamera;
using quadrel::Vec3;
using quadrel::ViewMatrix;

// The tolerance only has to absorb the rounding of sine, cosine and the dot products in the turn
// test. Checks through ExpectVec do not use it.
constexpr double kTolerance = 1e-12;
// The frame is orthonormal and right-handed, but axes 1 and 2 point against y and z. A positive
// amount along axis 1 therefore lowers y, so mixing up frame axes with model axes, or losing a
// sign, changes the expected position.
const CameraFrame kStart = {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
const Vec3 kStartPosition = {10, 20, 30};

using quadrel::test::ExpectVec;

OrientationCamera CameraAt(int16_t planeCode, int16_t preset)
{
    // SetHome must come before Reset, because Reset is what returns the camera to the stored home.
    // The plane code is checked with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. A refused code such as 74 would fail the calling test here.
    OrientationCamera camera;
    camera.SetHome(kStart, kStartPosition);
    camera.Reset();
    EXPECT_EQ(camera.SetPlaneCode(planeCode), ERR_OK);
    camera.SetPreset(preset);
    return camera;
}

// The expected effect of moves: amounts (already signed and halved) per frame axis.
Vec3 PositionAfter(const Vec3& amounts, double scale)
{
    // Each amount is divided by the scale and then laid along its frame axis. Amounts (-6, 0, -10)
    // at scale 4 give -1.5 along (1, 0, 0) and -2.5 along (0, 0, -1), so (10, 20, 30) becomes
    // (8.5, 20, 32.5).
    Vec3 position = kStartPosition;
    for (size_t axis = 0; axis < 3; ++axis) {
        for (size_t i = 0; i < 3; ++i) {
            position[i] += amounts[axis] / scale * kStart[axis][i];
        }
    }
    return position;
}

// The expected effect of slice moves: slices (already signed and halved) per
// frame axis, each `spacing` voxels, at a unit factor of 1.
Vec3 PositionAfterSlices(const Vec3& slices, double spacing)
{
    // Dividing by 1 / spacing multiplies by the spacing. Ten slices of 2 voxels along axis 1 are
    // 20 units along (0, -1, 0), which takes y from 20 to 0.
    return PositionAfter(slices, 1.0 / spacing);
}

// Both the slice table and the translate table use this row. The preset decides the outcome for
// codes 73 and 82; the other codes carry 0 there.
struct MoveRow {
    int16_t code;
    int16_t preset;
    Vec3 amounts;  // the signed move amount per frame axis for amount 10
};

// Each row runs as its own test on a new camera, so moves never add up between rows. Code 73 with
// preset 99 expects zero amounts although the call still returns ERR_OK.
class OrientationMoveSlice : public ::testing::TestWithParam<MoveRow> {};

// With s0 = 1, s1 = -1, s2 = 1, s3 = 1; plane 70 (and 83) moves along
// -s1 x axis 1, the way its sections go.
INSTANTIATE_TEST_SUITE_P(Table, OrientationMoveSlice,
                         ::testing::Values(MoveRow{70, 0, {0, 10, 0}}, MoveRow{71, 0, {-10, 0, 0}},
                                           MoveRow{72, 0, {0, 0, -10}}, MoveRow{73, 100, {0, 0, -10}},
                                           MoveRow{82, 101, {0, 0, -10}}, MoveRow{73, 102, {0, -10, 0}},
                                           MoveRow{82, 103, {0, -10, 0}}, MoveRow{73, 104, {-10, 0, 0}},
                                           MoveRow{82, 105, {-10, 0, 0}}, MoveRow{73, 99, {0, 0, 0}},
                                           MoveRow{83, 0, {0, 5, 0}}, MoveRow{84, 0, {-5, 0, 0}},
                                           MoveRow{85, 0, {0, 0, -5}}));

// Ten slices two voxels apart move the plane 20 voxels along its normal.
TEST_P(OrientationMoveSlice, MovesAlongThePlaneNormal)
{
    const MoveRow& row = GetParam();
    OrientationCamera camera = CameraAt(row.code, row.preset);
    ASSERT_EQ(camera.MoveSlice(2.0, 10.0), ERR_OK);
    // The amounts stay in slices while the position takes in the spacing, so both are checked: 10
    // here stands for 20 units of travel.
    ExpectVec(camera.MoveAmounts(), row.amounts);
    ExpectVec(camera.Position(), PositionAfterSlices(row.amounts, 2.0));
}

// Plane 84 halves the amount; the model holds the position in voxels times
// the unit factor, so 5 slices of 2 voxels at a factor of 3 move it 30 model
// units.
TEST(OrientationCamera, MoveSliceOnPlane84HalvesTheAmount)
{
    OrientationCamera camera = CameraAt(84, 100);
    camera.ChangeUnitFactor(3.0);
    ExpectVec(camera.Position(), {30, 60, 90});
    ASSERT_EQ(camera.MoveSlice(2.0, 10.0), ERR_OK);
    ExpectVec(camera.Position(), {30 - 30, 60, 90});
    // The amount is the halved slice count alone, without the spacing of 2 or the unit factor of
    // 3. Minus 5 has an exact binary value, so it can be compared without a tolerance.
    EXPECT_EQ(camera.MoveAmounts()[0], -5.0);
}

// The axis left at zero in a row is the one MoveSlice uses for the same code and preset: plane 70
// slides along axes 0 and 2 here and steps through slices along axis 1. Codes 83, 84 and 85 give
// half the amounts of 70, 71 and 72.
class OrientationTranslate : public ::testing::TestWithParam<MoveRow> {};

// First amount 6, second 10; with s0 = 1, s1 = -1, s3 = 1.
INSTANTIATE_TEST_SUITE_P(Table, OrientationTranslate,
                         ::testing::Values(MoveRow{70, 0, {-6, 0, -10}}, MoveRow{71, 0, {0, -6, -10}},
                                           MoveRow{72, 0, {-6, -10, 0}}, MoveRow{73, 100, {-10, -6, 0}},
                                           MoveRow{82, 101, {-10, -6, 0}}, MoveRow{73, 102, {-6, 0, -10}},
                                           MoveRow{82, 103, {-6, 0, -10}}, MoveRow{73, 104, {0, -6, -10}},
                                           MoveRow{82, 105, {0, -6, -10}}, MoveRow{73, 106, {0, 0, 0}},
                                           MoveRow{83, 0, {-3, 0, -5}}, MoveRow{84, 0, {0, -3, -5}},
                                           MoveRow{85, 0, {-3, -5, 0}}));

TEST_P(OrientationTranslate, MovesWithinThePlane)
{
    const MoveRow& row = GetParam();
    OrientationCamera camera = CameraAt(row.code, row.preset);
    // The scale divides only the position change. The recorded amounts keep the full 6 and 10, or
    // their halves, whatever the scale is.
    ASSERT_EQ(camera.Translate(6, 10, 4.0), ERR_OK);
    ExpectVec(camera.MoveAmounts(), row.amounts);
    ExpectVec(camera.Position(), PositionAfter(row.amounts, 4.0));
}

// A turn keeps one frame axis and rotates the other two. The sign gives the direction of that
// rotation and is not read when no axis is named.
struct TurnRow {
    int16_t axis;
    int16_t code;
    int16_t preset;
    std::optional<size_t> about;  // the frame axis that stays; empty: nothing turns
    double sign;
};

class OrientationRotateAxis : public ::testing::TestWithParam<TurnRow> {};

// Codes 83, 84 and 85 turn like 70, 71 and 72. For codes 73 and 82 the preset chooses: 102 and 103
// turn like plane 70, 104 and 105 like plane 71, while 100 and 101 turn like plane 72 with turns 0
// and 1 exchanged. The last five rows name combinations that must leave the frame alone.
INSTANTIATE_TEST_SUITE_P(
    Table, OrientationRotateAxis,
    ::testing::Values(TurnRow{0, 70, 0, 0, 1}, TurnRow{0, 72, 0, 0, 1}, TurnRow{0, 83, 0, 0, 1},
                      TurnRow{0, 85, 0, 0, 1}, TurnRow{0, 71, 0, 1, -1}, TurnRow{0, 84, 0, 1, -1},
                      TurnRow{0, 73, 100, 1, -1}, TurnRow{0, 82, 101, 1, -1}, TurnRow{0, 73, 102, 0, 1},
                      TurnRow{0, 82, 103, 0, 1}, TurnRow{0, 73, 104, 1, -1}, TurnRow{0, 82, 105, 1, -1},
                      TurnRow{1, 70, 0, 2, 1}, TurnRow{1, 71, 0, 2, 1}, TurnRow{1, 83, 0, 2, 1},
                      TurnRow{1, 84, 0, 2, 1}, TurnRow{1, 72, 0, 1, -1}, TurnRow{1, 85, 0, 1, -1},
                      TurnRow{1, 73, 100, 0, 1}, TurnRow{1, 82, 101, 0, 1}, TurnRow{1, 73, 102, 2, 1},
                      TurnRow{1, 73, 103, 2, 1}, TurnRow{1, 82, 104, 2, 1}, TurnRow{1, 73, 105, 2, 1},
                      TurnRow{2, 70, 0, 1, 1}, TurnRow{2, 83, 0, 1, 1}, TurnRow{2, 71, 0, 0, -1},
                      TurnRow{2, 84, 0, 0, -1}, TurnRow{2, 72, 0, 2, -1}, TurnRow{2, 85, 0, 2, -1},
                      TurnRow{2, 73, 100, 2, -1}, TurnRow{2, 82, 101, 2, -1}, TurnRow{2, 73, 102, 1, 1},
                      TurnRow{2, 82, 103, 1, 1}, TurnRow{2, 73, 104, 0, -1}, TurnRow{2, 82, 105, 0, -1},
                      TurnRow{0, 73, 99, std::nullopt, 0}, TurnRow{1, 78, 100, std::nullopt, 0},
                      TurnRow{2, 80, 100, std::nullopt, 0}, TurnRow{0, 90, 100, std::nullopt, 0},
                      TurnRow{1, 81, 100, std::nullopt, 0}));

TEST_P(OrientationRotateAxis, TurnsTheTwoOtherAxes)
{
    const TurnRow& row = GetParam();
    OrientationCamera camera;
    camera.SetHome(kStart, kStartPosition);
    camera.Reset();
    (void)camera.SetPlaneCode(row.code);
    camera.SetPreset(row.preset);
    const double degrees = 30.0;
    ASSERT_EQ(camera.RotateAxis(row.axis, degrees), ERR_OK);
    const CameraFrame& frame = camera.Frame();
    // A combination without a turn still returns ERR_OK, so only the unchanged frame shows it.
    // Returning here also keeps the empty optional from being dereferenced below.
    if (!row.about) {
        for (size_t axis = 0; axis < 3; ++axis) {
            ExpectVec(frame[axis], kStart[axis]);
        }
        return;
    }
    // p and q are the two remaining axes in ascending order: 1 and 2 for k = 0, 0 and 2 for k = 1,
    // 0 and 1 for k = 2. The sign column depends on this order.
    const size_t k = *row.about;
    const size_t p = k == 0 ? 1 : 0;
    const size_t q = k == 2 ? 1 : 2;
    ExpectVec(frame[k], kStart[k]);
    // p' = cos t p + sin t q: its part along the old q is sin t.
    const double t = row.sign * degrees * 0.017453292519943295;
    // For a row with sign -1, t is -30 degrees: the new p has -0.5 along the old q, the new q has
    // +0.5 along the old p, and p keeps about 0.866 of itself.
    EXPECT_NEAR(quadrel::Vec3Dot(frame[p], kStart[q]), std::sin(t), kTolerance);
    EXPECT_NEAR(quadrel::Vec3Dot(frame[q], kStart[p]), -std::sin(t), kTolerance);
    EXPECT_NEAR(quadrel::Vec3Dot(frame[p], kStart[p]), std::cos(t), kTolerance);
}

TEST(OrientationCamera, QuarterTurnAboutAxis0OnPlane70)
{
    OrientationCamera camera = CameraAt(70, 100);
    ASSERT_EQ(camera.RotateAxis(0, 90), ERR_OK);
    // At 90 degrees the cosine is 0 and the sine 1, so axis 1 becomes the old axis 2 and axis 2
    // becomes the old axis 1 negated, (0, 1, 0).
    ExpectVec(camera.Frame()[1], {0, 0, -1});
    ExpectVec(camera.Frame()[2], {0, 1, 0});
}

TEST(OrientationCamera, RefusalsMoveNothing)
{
    // One camera goes through all the calls, so the checks at the end catch a change made by any
    // of them. Code 78 refuses both moves, yet accepts a turn and ignores it.
    OrientationCamera camera = CameraAt(78, 100);
    EXPECT_EQ(camera.MoveSlice(1.0, 5.0), ERR_BAD_INDEX);
    EXPECT_EQ(camera.Translate(1, 2, 1.0), ERR_BAD_INDEX);
    EXPECT_EQ(camera.RotateAxis(1, 45.0), ERR_OK);
    EXPECT_EQ(camera.RotateAxis(3, 45.0), ERR_BAD_INDEX);
    EXPECT_EQ(camera.RotateAxis(-1, 45.0), ERR_BAD_INDEX);
    // Plane 70 can move, so from here on only the bad scale can be the cause of a refusal.
    ASSERT_EQ(camera.SetPlaneCode(70), ERR_OK);
    for (const double scale : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(camera.MoveSlice(scale, 5.0), ERR_OUT_OF_RANGE);
        EXPECT_EQ(camera.Translate(3, 4, scale), ERR_OUT_OF_RANGE);
    }
    ExpectVec(camera.Position(), kStartPosition);
    ExpectVec(camera.MoveAmounts(), {0, 0, 0});
    for (size_t axis = 0; axis < 3; ++axis) {
        ExpectVec(camera.Frame()[axis], kStart[axis]);
    }
}

TEST(OrientationCamera, PlaneCode74IsRefusedAnyOtherStored)
{
    OrientationCamera camera;
    EXPECT_EQ(camera.PlaneCode(), 70);
    EXPECT_EQ(camera.SetPlaneCode(74), ERR_BAD_INDEX);
    EXPECT_EQ(camera.PlaneCode(), 70);
    // Code 90 is stored even though it has no section plane and no turn. Only 74 is turned away,
    // and that refusal keeps the code set before.
    EXPECT_EQ(camera.SetPlaneCode(90), ERR_OK);
    EXPECT_EQ(camera.PlaneCode(), 90);
}

// The two directions are signed frame axes, and the origin is the position less uc and vc steps
// along them, each step one unit factor long. For plane 70 that is (10 - 5 x 2, 20, 30 + 9 x 2) =
// (0, 20, 48).
struct PlaneRow {
    int16_t code;
    Vec3 first;
    Vec3 second;
    Vec3 origin;
};

class OrientationSectionPlane : public ::testing::TestWithParam<PlaneRow> {};

// Frame kStart, move amounts (3, 5, 7), position (10, 20, 30), unit factor 2,
// a 5 x 5 image: (w - 1)/2 = (h - 1)/2 = 2.
//   70: U = s0 a0, V = s3 a2, uc = 3 + 2, vc = 7 + 2.
//   71: U = s1 a1, V = s3 a2, uc = -5 + 2, vc = 7 + 2.
//   72: U = s0 a0, V = s2 a1, uc = 3 + 2, vc = 5 + 2.
INSTANTIATE_TEST_SUITE_P(Table, OrientationSectionPlane,
                         ::testing::Values(PlaneRow{70, {1, 0, 0}, {0, 0, -1}, {0, 20, 48}},
                                           PlaneRow{83, {1, 0, 0}, {0, 0, -1}, {0, 20, 48}},
                                           PlaneRow{71, {0, 1, 0}, {0, 0, -1}, {10, 26, 48}},
                                           PlaneRow{84, {0, 1, 0}, {0, 0, -1}, {10, 26, 48}},
                                           PlaneRow{72, {1, 0, 0}, {0, -1, 0}, {0, 34, 30}},
                                           PlaneRow{85, {1, 0, 0}, {0, -1, 0}, {0, 34, 30}}));

TEST_P(OrientationSectionPlane, SpansTheImageAroundThePosition)
{
    const PlaneRow& row = GetParam();
    OrientationCamera camera = CameraAt(row.code, 100);
    // The factor must be set first, because changing it rescales the position and the move
    // amounts. Set last, it would double the position to (20, 40, 60).
    camera.ChangeUnitFactor(2.0);
    camera.SetPosition(kStartPosition);
    camera.SetMoveAmounts({3, 5, 7});
    const auto plane = camera.BuildSectionPlane(5, 5);
    ASSERT_TRUE(plane.has_value());
    ExpectVec(plane->first, row.first);
    ExpectVec(plane->second, row.second);
    ExpectVec(plane->origin, row.origin);
    EXPECT_EQ(plane->firstScale, 2.0);
    EXPECT_EQ(plane->secondScale, 2.0);
    EXPECT_EQ(plane->width, 5);
    EXPECT_EQ(plane->height, 5);
}

TEST(OrientationCamera, CodesWithoutASectionPlaneBuildNone)
{
    // Having no section plane does not mean a code cannot move: 73 with preset 100 still steps
    // through slices and turns.
    for (const int16_t code : {73, 75, 81, 82, 90}) {
        OrientationCamera camera = CameraAt(code, 100);
        EXPECT_FALSE(camera.BuildSectionPlane(5, 5).has_value()) << code;
    }
}

TEST(OrientationCamera, RecordWithAndWithoutTheScannerFlag)
{
    // Twelve different numbers show where each entry goes; they do not form a rotation. Each row
    // of four holds one axis and then one position component, and the y of axis 1 and the z of
    // axis 2 change sign.
    const ViewMatrix record = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1};
    OrientationCamera camera;
    // Starting from (1, 1, 1) tells replacing from adding. With the flag, the result holds no
    // trace of the ones.
    camera.SetPosition({1, 1, 1});
    camera.SetVectorsFromRecord(record, true);
    ExpectVec(camera.Frame()[0], {1, 2, 3});
    ExpectVec(camera.Frame()[1], {5, -6, 7});
    ExpectVec(camera.Frame()[2], {9, 10, -11});
    ExpectVec(camera.Position(), {4, -8, 12});

    // Without the flag the record's offset is added to the position, with x negated: (-4, 8, 12)
    // on top of (1, 1, 1).
    camera.SetPosition({1, 1, 1});
    camera.SetVectorsFromRecord(record, false);
    ExpectVec(camera.Position(), {1 - 4, 1 + 8, 1 + 12});
}

TEST(OrientationCamera, ResetReturnsToTheScaledHome)
{
    OrientationCamera camera = CameraAt(70, 100);
    // The home was stored at factor 1, so Reset must apply the current factor to it and return to
    // (30, 60, 90), not to (10, 20, 30).
    camera.ChangeUnitFactor(3.0);
    ASSERT_EQ(camera.MoveSlice(1.0, 4.0), ERR_OK);
    ASSERT_EQ(camera.RotateAxis(2, 20.0), ERR_OK);
    camera.Reset();
    ExpectVec(camera.Position(), {30, 60, 90});
    ExpectVec(camera.MoveAmounts(), {0, 0, 0});
    for (size_t axis = 0; axis < 3; ++axis) {
        ExpectVec(camera.Frame()[axis], kStart[axis]);
    }
}

TEST(OrientationCamera, UnitFactorRescalesUnlessFramesWereGiven)
{
    OrientationCamera camera = CameraAt(70, 100);
    camera.SetMoveAmounts({1, 2, 3});
    camera.ChangeUnitFactor(4.0);
    ExpectVec(camera.Position(), {40, 80, 120});
    ExpectVec(camera.MoveAmounts(), {4, 8, 12});
    // Rescaling uses the ratio of the new factor to the old: going from 4 to 2 halves (40, 80,
    // 120).
    camera.ChangeUnitFactor(2.0);
    ExpectVec(camera.Position(), {20, 40, 60});

    // Once frames have been given, a change of factor only takes the old one out: 8 / 2 = 4, where
    // a full rescale to 5 would give 20.
    camera.SetFrames(kStart, {8, 8, 8}, {2, 2, 2});
    camera.ChangeUnitFactor(5.0);
    ExpectVec(camera.Position(), {4, 4, 4});  // divided by the old factor only
    ExpectVec(camera.MoveAmounts(), {1, 1, 1});
}

}  // namespace
