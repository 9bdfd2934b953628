// Setters raise flags; the next build of a view consumes its own, so each
// queued change reaches the matrix exactly once.

#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "engine/glview/ViewGeometry.h"
#include "engine/maths/Transform3D.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/ViewGeometryProbe.h"
#include "tests/engine/glview/ViewGeometryTestSupport.h"

namespace {

using quadrel::ViewGeometry;
using quadrel::ViewGeometryProbe;
using quadrel::ViewMatrix;
using namespace quadrel::test;
using Flags = std::array<uint8_t, 4>;

// Slot i of a Flags value belongs to view 70 + i, so the first three slots are the section planes
// and the last one is the 3D view 73. A build of 71, for instance, takes down slot 1 of the
// rotation and matrix flags.
constexpr Flags kNone = {0, 0, 0, 0};
constexpr Flags kPlanes = {1, 1, 1, 0};
constexpr Flags kVolume = {0, 0, 0, 1};
constexpr Flags kAll = {1, 1, 1, 1};

// Extents 256 x 200 x 128; every view sized, so all flags start cleared.
Prepared PrepareSized(double gridFlag = kCartesian)
{
    Prepared prepared = Prepare(gridFlag, {256, 200, 128});
    for (const int32_t view : {70, 71, 72}) {
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
        // so cannot be used in a function that returns one. At 512 pixels over the largest extent
        // of 256, each plane starts with a scale of 0.5.
        EXPECT_EQ(prepared.geometry->SetViewSize(view, 512, 512), ERR_OK);
    }
    EXPECT_EQ(prepared.geometry->SetViewSize(73, 200, 200), ERR_OK);
    return prepared;
}

// Reads the stored orientation as a quaternion with w first and z last. The index counts views
// from 70, so 3 selects the 3D view. GetPair also fills the view transform, which is dropped here.
std::array<double, 4> OrientationOfPlane(const ViewGeometry& geometry, size_t index)
{
    quadrel::Transform3D view;
    quadrel::Transform3D orientation;
    GetPair(geometry, index, view, orientation);
    std::array<double, 4> quaternion{};
    orientation.GetOrientation(quaternion);
    return quaternion;
}

TEST(ViewGeometryFlagsTest, SettersRaiseTheirFlags)
{
    // Each row gives the complete flag state after one call, so a setter that raises a flag too
    // many fails just like one that raises too few.
    struct Case {
        const char* name;
        std::function<uint32_t(ViewGeometry&)> call;
        uint32_t result;
        Flags rotationPending;
        Flags matrixDirty;
        Flags zoomPending;
        uint8_t boxChanged;
        uint8_t boundsPending;
    };
    // Zoom and plane rotation concern the three planes, while a centre move dirties the 3D view as
    // well. The larger side sets the scale: 256 x 256 takes plane 70 from 256 / 512 = 0.5 to 1.0
    // and dirties the planes, whereas 300 x 512 stays at 0.5. Plane 71 also goes to 1.0 but raises
    // nothing. A refused preset still leaves the bounds pending.
    const Case cases[] = {
        {"RotatePlanes", [](ViewGeometry& g) { return g.RotatePlanes(1, 10.0); }, ERR_OK, kPlanes,
         kNone, kNone, 0, 0},
        {"SetVolumeRotationStep", [](ViewGeometry& g) { return g.SetVolumeRotationStep(0, 10.0); },
         ERR_OK, kVolume, kNone, kNone, 0, 0},
        {"SetZoom", [](ViewGeometry& g) { return g.SetZoom(2.0); }, ERR_OK, kNone, kNone, kPlanes,
         0, 0},
        {"Translate", [](ViewGeometry& g) { return g.Translate(2, 3); }, ERR_OK, kNone, kAll, kNone,
         0, 0},
        {"MoveCentreInPlane", [](ViewGeometry& g) { return g.MoveCentreInPlane(72, 1, 1, 0); },
         ERR_OK, kNone, kAll, kNone, 0, 0},
        {"resize of 70 that changes the scale",
         [](ViewGeometry& g) { return g.SetViewSize(70, 256, 256); }, ERR_OK, kNone, kPlanes, kNone,
         0, 0},
        {"resize of 70 that keeps the larger side",
         [](ViewGeometry& g) { return g.SetViewSize(70, 300, 512); }, ERR_OK, kNone, kNone, kNone,
         0, 0},
        {"resize of 71", [](ViewGeometry& g) { return g.SetViewSize(71, 256, 256); }, ERR_OK, kNone,
         kNone, kNone, 0, 0},
        {"SetBoxMin", [](ViewGeometry& g) { return g.SetBoxMin(1, 1, 1); }, ERR_OK, kNone, kNone,
         kNone, 1, 0},
        {"SetBoxMax", [](ViewGeometry& g) { return g.SetBoxMax(9, 9, 9); }, ERR_OK, kNone, kNone,
         kNone, 1, 0},
        {"ApplyPreset", [](ViewGeometry& g) { return g.ApplyPreset(104); }, ERR_OK, kNone, kNone,
         kNone, 0, 1},
        {"refused ApplyPreset", [](ViewGeometry& g) { return g.ApplyPreset(106); }, ERR_BAD_INDEX,
         kNone, kNone, kNone, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new geometry for each row, since no build runs here to clear what the previous call
        // raised.
        Prepared prepared = PrepareSized();
        const ViewGeometryProbe probe(*prepared.geometry);
        EXPECT_EQ(c.call(*prepared.geometry), c.result);
        EXPECT_EQ(probe.RotationPending(), c.rotationPending);
        EXPECT_EQ(probe.MatrixDirty(), c.matrixDirty);
        EXPECT_EQ(probe.ZoomPending(), c.zoomPending);
        EXPECT_EQ(probe.BoxChanged(), c.boxChanged);
        EXPECT_EQ(probe.BoundsPending(), c.boundsPending);
    }
}

TEST(ViewGeometryFlagsTest, EachBuildConsumesOnlyItsOwnFlags)
{
    Prepared prepared = PrepareSized();
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    // Everything is queued before the first build. Rotation and matrix flags then stand at {1, 1,
    // 1, 1} and zoom at {1, 1, 1, 0}, so each later expectation differs from the one before it
    // just by what that build consumed.
    ASSERT_EQ(geometry.SetZoom(2.0), ERR_OK);
    ASSERT_EQ(geometry.RotatePlanes(0, 30.0), ERR_OK);
    ASSERT_EQ(geometry.SetVolumeRotationStep(1, 20.0), ERR_OK);
    ASSERT_EQ(geometry.Translate(0, 4), ERR_OK);
    ASSERT_EQ(geometry.SetBoxMax(50, 50, 50), ERR_OK);
    ASSERT_EQ(geometry.ApplyPreset(100), ERR_OK);

    // A centred build of 71 keeps its zoom flag: only plane 70's is cleared by that builder.
    static_cast<void>(Build(geometry, 0, 71));
    EXPECT_EQ(probe.RotationPending(), (Flags{1, 0, 1, 1}));
    EXPECT_EQ(probe.MatrixDirty(), (Flags{1, 0, 1, 1}));
    EXPECT_EQ(probe.ZoomPending(), (Flags{1, 1, 1, 0}));

    // Plane 70 gives up its own zoom flag here, while the one left behind by the build of 71 stays
    // up.
    static_cast<void>(Build(geometry, 0, 70));
    EXPECT_EQ(probe.RotationPending(), (Flags{0, 0, 1, 1}));
    EXPECT_EQ(probe.MatrixDirty(), (Flags{0, 0, 1, 1}));
    EXPECT_EQ(probe.ZoomPending(), (Flags{0, 1, 1, 0}));

    // The pivot build clears its plane's zoom flag too.
    static_cast<void>(Build(geometry, 1, 72));
    EXPECT_EQ(probe.RotationPending(), (Flags{0, 0, 0, 1}));
    EXPECT_EQ(probe.MatrixDirty(), (Flags{0, 0, 0, 1}));
    EXPECT_EQ(probe.ZoomPending(), (Flags{0, 1, 0, 0}));
    // Plane builds leave the bounds flags to the 3D view.
    EXPECT_EQ(probe.BoxChanged(), 1);
    EXPECT_EQ(probe.BoundsPending(), 1);

    static_cast<void>(Build(geometry, 0, 73));
    EXPECT_EQ(probe.RotationPending(), kNone);
    EXPECT_EQ(probe.MatrixDirty(), kNone);
    EXPECT_EQ(probe.BoxChanged(), 0);
    EXPECT_EQ(probe.BoundsPending(), 0);
    // The queued steps must be zeroed along with the flags, because a step left in place would
    // turn the view again at the next raised flag.
    EXPECT_EQ(probe.RotationStep(0), (std::array<double, 3>{}));
    EXPECT_EQ(probe.RotationStep(3), (std::array<double, 3>{}));
}

// Builds twice with nothing queued in between. If the step were applied again, the orientation
// would stand at -180 degrees about z, with w = 0 and z = -1, instead of staying at -90.
TEST(ViewGeometryFlagsTest, AStepIsAppliedOnceAndARebuildGivesTheSameMatrix)
{
    struct Case {
        const char* name;
        uint8_t pivotFlag;
        int16_t view;
        size_t orientationIndex;
    };
    const Case cases[] = {
        {"centred plane 70", 0, 70, 0},
        {"pivot plane 70", 1, 70, 0},
        {"scene", 0, 73, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared prepared = PrepareSized();
        ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.Translate(0, 8), ERR_OK);
        // Both rotations are queued in each case so that one set-up serves the planes, which take
        // the first, and the 3D view, which takes the second.
        ASSERT_EQ(geometry.RotatePlanes(2, 90.0), ERR_OK);
        ASSERT_EQ(geometry.SetVolumeRotationStep(2, 90.0), ERR_OK);
        const ViewMatrix first = Build(geometry, c.pivotFlag, c.view);
        const std::array<double, 4> turned = OrientationOfPlane(geometry, c.orientationIndex);
        // One step of 90 degrees (queued as -90 about z): w = cos 45, z = -sin 45.
        EXPECT_NEAR(turned[0], 0.7071067811865476, 1e-15);
        EXPECT_NEAR(turned[3], -0.7071067811865476, 1e-15);

        const ViewMatrix second = Build(geometry, c.pivotFlag, c.view);
        // Compared exactly, not within a tolerance: a rebuild without pending changes must not let
        // even rounding drift into the matrix or the stored orientation.
        EXPECT_EQ(second, first);
        EXPECT_EQ(OrientationOfPlane(geometry, c.orientationIndex), turned);
    }
}

TEST(ViewGeometryFlagsTest, AnAxisOutsideTheRangeRaisesFlagsButTurnsNothing)
{
    // The reference has the same set-up but never receives the refused calls, so equal matrices
    // show that those calls turned nothing.
    Prepared reference = PrepareSized();
    Prepared prepared = PrepareSized();
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);

    EXPECT_EQ(geometry.RotatePlanes(4, 30.0), ERR_BAD_INDEX);
    EXPECT_EQ(geometry.SetVolumeRotationStep(4, 30.0), ERR_BAD_INDEX);
    // The refusal comes after the state has changed: the flags are up and axis 4 is stored, but no
    // angle has been accumulated.
    EXPECT_EQ(probe.RotationPending(), kAll);
    EXPECT_EQ(probe.PlaneRotationAxis(), 4);
    EXPECT_EQ(probe.VolumeRotationAxis(), 4);
    EXPECT_EQ(geometry.GetViewState().accumulatedAngles, (std::array<double, 3>{}));

    for (const int16_t view : {70, 71, 72, 73}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(Build(geometry, 0, view), Build(*reference.geometry, 0, view));
    }
    // Building a view consumes its rotation flag even when there is no valid axis to turn about.
    EXPECT_EQ(probe.RotationPending(), kNone);
}

TEST(ViewGeometryFlagsTest, AChangedBuilderVariantRebuildsThePlaneFromItsPosition)
{
    // A resize of plane 71 changes its scale without raising a flag, so only a dirty pivot
    // build takes the new scale into lastPlaneScales (the centred build always does).
    Prepared prepared = PrepareSized();
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    static_cast<void>(Build(geometry, 0, 71));
    EXPECT_EQ(probe.LastPlaneScales()[1], 0.5);

    ASSERT_EQ(geometry.SetViewSize(71, 256, 256), ERR_OK);
    // Switching plane 71 from the centred to the pivot builder counts as a change in itself, so
    // this build takes in the new scale of 256 / 256 = 1.0 although the resize raised no flag.
    static_cast<void>(Build(geometry, 1, 71));
    EXPECT_EQ(probe.PivotMode(), (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(probe.LastPlaneScales()[1], 1.0);

    ASSERT_EQ(geometry.SetViewSize(71, 128, 128), ERR_OK);
    static_cast<void>(Build(geometry, 1, 71));
    // The scale is now 256 / 128 = 2.0, but the builder is the same as last time and no flag is
    // up, so the recorded value stays at 1.0.
    EXPECT_EQ(probe.LastPlaneScales()[1], 1.0);

    // Going back to the centred builder clears the plane's pivot mode and records the 2.0 that the
    // pivot build had passed over.
    static_cast<void>(Build(geometry, 0, 71));
    EXPECT_EQ(probe.PivotMode(), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(probe.LastPlaneScales()[1], 2.0);
}

TEST(ViewGeometryFlagsTest, ThePivotBuildKeepsLastCentre)
{
    Prepared prepared = PrepareSized();
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    ASSERT_EQ(geometry.Translate(0, 8), ERR_OK);
    // The pivot build has to come first: a centred build would already have recorded the moved
    // centre, and the zeros expected below could not show that the pivot build leaves it alone.
    static_cast<void>(Build(geometry, 1, 70));
    EXPECT_EQ(probe.LastCentre(), (std::array<double, 3>{0.0, 0.0, 0.0}));
    static_cast<void>(Build(geometry, 0, 70));
    // The centre is recorded as the 8 passed to Translate, not multiplied by the plane's scale of
    // 0.5.
    EXPECT_EQ(probe.LastCentre(), (std::array<double, 3>{8.0, 0.0, 0.0}));
}

}  // namespace
