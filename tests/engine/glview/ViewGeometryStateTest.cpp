// Sizing, setters, resets and the copies of the view state.

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/ViewGeometry.h"
#include "engine/glview/ViewState.h"
#include "engine/maths/Transform3D.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/ViewGeometryProbe.h"
#include "tests/engine/glview/ViewGeometryTestSupport.h"

namespace {

using quadrel::Transform3D;
using quadrel::ViewGeometry;
using quadrel::ViewGeometryProbe;
using quadrel::ViewMatrix;
using namespace quadrel::test;
using Values = std::vector<double>;

// Returns the matrix by value because GetMatrix fills an argument; a value can be compared whole
// in one EXPECT_EQ, or indexed.
ViewMatrix MatrixOf(const Transform3D& transform)
{
    ViewMatrix matrix{};
    transform.GetMatrix(matrix);
    return matrix;
}

// Read beside the matrix so that two transforms which agree in one form but not in the other still
// fail a comparison.
std::array<double, 4> QuaternionOf(const Transform3D& transform)
{
    std::array<double, 4> quaternion{};
    transform.GetOrientation(quaternion);
    return quaternion;
}

// The expected scale is the largest extent divided by the larger clamped side, and the depth is
// the third extent divided by that scale, cut to an integer. View 73 at 200 x 200 gives 300 / 200
// = 1.5 and 100 / 1.5 = 66.67, so 66. The limits differ: 600 pixels for plane 70, 200 for view 73.
TEST(ViewGeometryStateTest, SetViewSizeClampsAndDerivesScaleAndDepth)
{
    struct Case {
        const char* name;
        std::array<int32_t, 3> dims;
        // In these rows only view 73 answers to a value of 1.0: its scale is 1.0 where 400 / 200
        // would give 2.0, and its depth is then the full 200.
        double firstValue;
        int32_t view;
        int32_t width, height;
        int32_t clampedWidth, clampedHeight;
        double scale;
        int32_t depth;
    };
    // clang-format off
    const Case cases[] = {
        // 300 / 600 = 0.5; depth 100 x (1 / 0.5).
        {"plane 70 clamps to 600", {300, 200, 100}, 0.0, 70, 800, 300, 600, 300, 0.5, 200},
        {"view 73 clamps to 200", {300, 200, 100}, 0.0, 73, 800, 300, 200, 200, 1.5, 66},
        {"plane 70, 256 x 200 x 128", {256, 200, 128}, 0.0, 70, 512, 300, 512, 300, 0.5, 256},
        {"plane 71 divides by the scale", {256, 200, 128}, 0.0, 71, 300, 512, 300, 512, 0.5, 256},
        {"plane 72 at 600", {256, 200, 128}, 0.0, 72, 600, 600, 600, 600, 256.0 / 600.0, 300},
        // A header whose first value is 1.0 shows view 73 at one voxel per pixel.
        {"view 73 at unit scale", {400, 300, 200}, 1.0, 73, 200, 100, 200, 100, 1.0, 200},
        {"plane 70 ignores the first value", {400, 300, 200}, 1.0, 70, 200, 100, 200, 100, 2.0,
         100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared prepared = Prepare(kCartesian, c.dims, c.firstValue);
        ViewGeometry& geometry = *prepared.geometry;
        const ViewGeometryProbe probe(geometry);
        // Before the first sizing there is no pixel size to set against the millimetres, so even a
        // valid 1.0 is refused. This is why each row prepares its own geometry.
        ASSERT_EQ(geometry.SetReferenceSizeMm(1.0), ERR_BAD_SIZE);
        ASSERT_EQ(geometry.SetViewSize(c.view, c.width, c.height), ERR_OK);
        int32_t width = 0;
        int32_t height = 0;
        int32_t depth = 0;
        ASSERT_EQ(geometry.GetViewSize(c.view, width, height, depth), ERR_OK);
        EXPECT_EQ(width, c.clampedWidth);
        EXPECT_EQ(height, c.clampedHeight);
        EXPECT_EQ(depth, c.depth);
        const auto index = static_cast<size_t>(c.view - 70);
        // The request is kept unclamped beside the clamped size, 800 next to 600 in the first row.
        // The ratios of view 73 in SimpleQueries come from these two numbers.
        EXPECT_EQ(probe.RequestedWidth(index), c.width);
        EXPECT_EQ(probe.RequestedHeight(index), c.height);
        EXPECT_EQ(probe.Scale(index), c.scale);
    }
}

TEST(ViewGeometryStateTest, RefusedSizesChangeNothing)
{
    struct Case {
        int32_t view;
        int32_t width, height;
        uint32_t result;
    };
    // Zero and negative sides are range errors, while 69 and 74, one step outside either end of 70
    // to 73, are index errors.
    const Case cases[] = {
        {70, 0, 100, ERR_OUT_OF_RANGE},
        {71, 100, -1, ERR_OUT_OF_RANGE},
        {69, 100, 100, ERR_BAD_INDEX},
        {74, 100, 100, ERR_BAD_INDEX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.width << "x" << c.height);
        Prepared prepared = Prepare(kCartesian, {256, 200, 128});
        ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.SetViewSize(70, 512, 512), ERR_OK);
        ASSERT_EQ(geometry.SetViewSize(71, 512, 512), ERR_OK);
        // 512 pixels over 128 mm give a pixel scale of 4. The call must follow the two resizes,
        // since a successful resize puts the scale back to 1.
        ASSERT_EQ(geometry.SetReferenceSizeMm(128.0), ERR_OK);
        EXPECT_EQ(geometry.SetViewSize(c.view, c.width, c.height), c.result);
        // Both planes keep the depth 128 / 0.5 = 256, which follows from the scale 256 / 512 =
        // 0.5.
        for (const int32_t view : {70, 71}) {
            int32_t width = 0;
            int32_t height = 0;
            int32_t depth = 0;
            ASSERT_EQ(geometry.GetViewSize(view, width, height, depth), ERR_OK);
            EXPECT_EQ(width, 512);
            EXPECT_EQ(height, 512);
            EXPECT_EQ(depth, 256);
        }
        // A refused call that had got as far as resetting the pixel scale would leave 1 here.
        EXPECT_EQ(geometry.GetPixelScale(), 4.0);
    }
}

// Plane 70 has a mode of its own when its larger side is 400 pixels: both factors become 2. After
// the first block, one geometry goes into the mode, is resized within it, leaves it and is resized
// again outside it. Each step builds on the centre and flags left by the one before, so their
// order matters.
TEST(ViewGeometryStateTest, DoubleSizeModeOfPlane70)
{
    // Extents 200 x 160 x 120: 400 pixels give 0.5 voxels per pixel, 512 give 0.390625.
    {
        SCOPED_TRACE("first sizing at 400");
        Prepared prepared = Prepare(kCartesian, {200, 160, 120});
        const ViewGeometryProbe probe(*prepared.geometry);
        EXPECT_EQ(probe.FirstSizing(), 1);
        ASSERT_EQ(prepared.geometry->SetViewSize(70, 400, 300), ERR_OK);
        EXPECT_EQ(probe.PivotFactor(), 2.0);
        EXPECT_EQ(probe.LargeViewFactor(), 2.0);
        EXPECT_EQ(probe.PreviousScale(), 0.5);
        EXPECT_EQ(probe.FirstSizing(), 0);
        // The first sizing enters the mode without marking a matrix, unlike the later change to
        // 400, which marks the three planes.
        EXPECT_EQ(probe.MatrixDirty(), (std::array<uint8_t, 4>{}));
    }

    Prepared prepared = Prepare(kCartesian, {200, 160, 120});
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    ASSERT_EQ(geometry.SetViewSize(70, 512, 512), ERR_OK);
    EXPECT_EQ(probe.PivotFactor(), 1.0);
    EXPECT_EQ(probe.PreviousScale(), 0.390625);

    // Builds of all four views clear the pan's flags, so each resize shows its own.
    const auto buildAll = [&geometry]() {
        for (const int16_t view : {70, 71, 72, 73}) {
            // The returned results do not matter here; the builds are run to apply the pans and
            // clear the flags.
            static_cast<void>(Build(geometry, 0, view));
        }
    };
    // The orientation of plane 70 moves to the centre x = 10: 10 x 0.390625.
    ASSERT_EQ(geometry.Translate(0, 10), ERR_OK);
    buildAll();

    // To 400 wide with another scale: factor 2, positions saved as the reference.
    ASSERT_EQ(geometry.SetViewSize(70, 400, 400), ERR_OK);
    EXPECT_EQ(probe.PivotFactor(), 2.0);
    EXPECT_EQ(probe.LargeViewFactor(), 2.0);
    EXPECT_EQ(probe.ReferenceCentre(), (std::array<double, 3>{10.0, 0.0, 0.0}));
    // The fourth flag belongs to view 73, which a resize of plane 70 leaves alone.
    EXPECT_EQ(probe.MatrixDirty(), (std::array<uint8_t, 4>{1, 1, 1, 0}));
    EXPECT_EQ(probe.PreviousScale(), 0.5);

    // At double size the pivot is halfway between the reference and the centre.
    ASSERT_EQ(geometry.Translate(0, 6), ERR_OK);
    // The centre is now at 10 + 6 = 16, so the pivot is (10 + 16) / 2 = 13.
    EXPECT_EQ(probe.Pivot(), (std::array<double, 3>{13.0, 0.0, 0.0}));
    // Without this build the check for empty flags below would still see the marks left by the pan
    // and the earlier resize.
    buildAll();  // plane 70 moves by 6 x 0.5

    // The larger side stays 400: nothing changes, whatever the width.
    ASSERT_EQ(geometry.SetViewSize(70, 300, 400), ERR_OK);
    EXPECT_EQ(probe.PivotFactor(), 2.0);
    EXPECT_EQ(probe.MatrixDirty(), (std::array<uint8_t, 4>{}));

    // Leaving 400 with another scale: factor 1; the centre and the orientation positions are
    // pulled halfway back to the reference: (16 - 10) x 0.5 + 10 = 13.
    ASSERT_EQ(geometry.SetViewSize(70, 512, 512), ERR_OK);
    EXPECT_EQ(probe.PivotFactor(), 1.0);
    EXPECT_EQ(probe.LargeViewFactor(), 1.0);
    EXPECT_EQ(geometry.GetViewState().centre, (std::array<double, 3>{13.0, 0.0, 0.0}));
    EXPECT_EQ(probe.MatrixDirty(), (std::array<uint8_t, 4>{1, 1, 1, 0}));

    // Position and centre agree, so the next build does not move the orientation: its
    // translation stays 10 x 0.390625 + 6 x 0.5.
    buildAll();
    Transform3D view;
    Transform3D orientation;
    geometry.GetTransformPair0(view, orientation);
    // Element 3 holds the x translation. It keeps the sum of the two pans at the scales they were
    // built with, and is not worked out again from the centre at the new scale, which would give
    // 13 x 0.390625 = 5.078125.
    EXPECT_EQ(MatrixOf(orientation)[3], 3.90625 + 3.0);

    // Another scale at another width with factor 1: only the planes are marked.
    ASSERT_EQ(geometry.SetViewSize(70, 256, 256), ERR_OK);
    // The scale goes from 0.390625 to 200 / 256 = 0.78125, but the factor is 1 before and after,
    // so the centre is not pulled towards the reference again.
    EXPECT_EQ(probe.PivotFactor(), 1.0);
    EXPECT_EQ(probe.MatrixDirty(), (std::array<uint8_t, 4>{1, 1, 1, 0}));
    EXPECT_EQ(geometry.GetViewState().centre, (std::array<double, 3>{13.0, 0.0, 0.0}));
}

// A step is the given angle brought back by one full turn once it reaches 360 or -360, and then
// negated. So 370 becomes 10 and is stored as -10, while 720 loses only one turn and gives -360.
// An angle of 359.5 just changes its sign.
TEST(ViewGeometryStateTest, RotationStepsWrapOnceAndAccumulate)
{
    struct Case {
        double degrees;
        double step;
    };
    const Case cases[] = {
        {370.0, -10.0},  {360.0, 0.0},    {-360.0, 0.0}, {720.0, -360.0},
        {-725.0, 365.0}, {359.5, -359.5}, {-30.0, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // No volume is prepared here: rotation steps can be set on a geometry without a header or
        // a view size.
        ViewGeometry geometry;
        const ViewGeometryProbe probe(geometry);
        ASSERT_EQ(geometry.RotatePlanes(1, c.degrees), ERR_OK);
        ASSERT_EQ(geometry.SetVolumeRotationStep(1, c.degrees), ERR_OK);
        for (size_t view = 0; view < 4; ++view) {
            // The two calls above together fill the steps of all four views, in the component of
            // the given axis alone.
            EXPECT_EQ(probe.RotationStep(view), (std::array<double, 3>{0.0, c.step, 0.0}));
        }
        // One step and not two: the plane call and the volume call are not both added to the
        // total.
        EXPECT_EQ(geometry.GetViewState().accumulatedAngles,
                  (std::array<double, 3>{0.0, c.step, 0.0}));
        EXPECT_EQ(probe.PlaneRotationAxis(), 1);
        EXPECT_EQ(probe.VolumeRotationAxis(), 1);
    }

    ViewGeometry geometry;
    ASSERT_EQ(geometry.RotatePlanes(0, 30.0), ERR_OK);
    ASSERT_EQ(geometry.RotatePlanes(0, 15.0), ERR_OK);
    ASSERT_EQ(geometry.RotatePlanes(2, -90.0), ERR_OK);
    // Axis 0 collects -30 - 15 = -45 over two calls, and -90 on axis 2 is negated to 90. The axes
    // do not disturb each other.
    EXPECT_EQ(geometry.GetViewState().accumulatedAngles, (std::array<double, 3>{-45.0, 0.0, 90.0}));
}

TEST(ViewGeometryStateTest, RefusedZoomAndBoxKeepTheOldValues)
{
    ViewGeometry geometry;
    const ViewGeometryProbe probe(geometry);
    ASSERT_EQ(geometry.SetZoom(2.0), ERR_OK);
    ASSERT_EQ(geometry.SetBoxMin(1, 2, 3), ERR_OK);
    ASSERT_EQ(geometry.SetBoxMax(7, 8, 9), ERR_OK);
    // Zero is refused along with negative values, as it has no inverse. The old 2.0 shows below as
    // 1 / 2.
    EXPECT_EQ(geometry.SetZoom(0.0), ERR_OUT_OF_RANGE);
    EXPECT_EQ(geometry.SetZoom(-1.0), ERR_OUT_OF_RANGE);
    EXPECT_EQ(geometry.GetInverseZoom(), 0.5);
    // One negative component refuses the whole corner: the two zeros given with -1 are not stored
    // either, as the reads below show.
    EXPECT_EQ(geometry.SetBoxMin(0, 0, -1), ERR_OUT_OF_RANGE);
    EXPECT_EQ(geometry.SetBoxMax(-5, 0, 0), ERR_OUT_OF_RANGE);
    EXPECT_EQ(probe.BoxMin(), (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(probe.BoxMax(), (std::array<int32_t, 3>{7, 8, 9}));
    // One extent of zero is enough to refuse the call, even if the other two are valid.
    EXPECT_EQ(geometry.SetVolumeDims(0, 10, 10), ERR_OUT_OF_RANGE);
    EXPECT_EQ(geometry.AttachVolumeHeader(nullptr), ERR_NULL_OBJECT);
}

TEST(ViewGeometryStateTest, SimpleQueries)
{
    Prepared prepared = Prepare(kCartesian, {300, 200, 100});
    ViewGeometry& geometry = *prepared.geometry;

    // A ratio of sizes is not negative, so -1 shows below that the failing call left both outputs
    // untouched.
    double ratioX = -1.0;
    double ratioY = -1.0;
    // View 73 has no requested size yet, and that size is the divisor of the ratio.
    EXPECT_EQ(geometry.GetVolumeViewRatio(ratioX, ratioY), ERR_ZERO_DIVISOR);
    EXPECT_EQ(ratioX, -1.0);
    EXPECT_EQ(ratioY, -1.0);
    ASSERT_EQ(geometry.SetViewSize(73, 800, 400), ERR_OK);
    ASSERT_EQ(geometry.GetVolumeViewRatio(ratioX, ratioY), ERR_OK);
    // The request of 800 x 400 is clamped to 200 x 200, and the ratio is clamped over requested:
    // 200 / 800 and 200 / 400.
    EXPECT_EQ(ratioX, 0.25);
    EXPECT_EQ(ratioY, 0.5);

    ASSERT_EQ(geometry.SetViewSize(70, 800, 300), ERR_OK);
    double centre = 0.0;
    ASSERT_EQ(geometry.GetSliceCentre(70, centre), ERR_OK);
    // This is (600 - 1) / 2, the middle of the pixel indices 0 to 599 of the clamped width.
    EXPECT_EQ(centre, 299.5);
    centre = -1.0;
    // View 73 was sized above, so it is refused for its number and not for a missing size. The
    // output keeps its old value here too.
    EXPECT_EQ(geometry.GetSliceCentre(73, centre), ERR_BAD_INDEX);
    EXPECT_EQ(centre, -1.0);

    ASSERT_EQ(geometry.SetZoom(4.0), ERR_OK);
    EXPECT_EQ(geometry.GetInverseZoom(), 0.25);

    // Pixels per millimetre: 600 / 150; a pan then moves the centre by pixels x 4.
    ASSERT_EQ(geometry.SetReferenceSizeMm(150.0), ERR_OK);
    EXPECT_EQ(geometry.GetPixelScale(), 4.0);
    ASSERT_EQ(geometry.Translate(0, 3), ERR_OK);
    EXPECT_EQ(geometry.GetViewState().centre, (std::array<double, 3>{12.0, 0.0, 0.0}));
    // Every successful resize puts the pixel scale back to 1.
    ASSERT_EQ(geometry.SetViewSize(72, 300, 300), ERR_OK);
    EXPECT_EQ(geometry.GetPixelScale(), 1.0);
}

TEST(ViewGeometryStateTest, ReferenceSizeRefusesSizesWithoutAFiniteScale)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kSmallest = std::numeric_limits<double>::denorm_min();
    // Each value gets past a different simple check. NaN compares false with any number, infinity
    // is above zero but gives a scale of 0, and the smallest denormal is positive and finite while
    // 600 divided by it overflows to infinity.
    for (const double millimetres : {0.0, -1.0, kNaN, kInfinity, -kInfinity, kSmallest}) {
        SCOPED_TRACE(millimetres);
        Prepared prepared = Prepare(kCartesian, {300, 200, 100});
        // The plane is sized first because an unsized geometry answers ERR_BAD_SIZE, which could
        // hide the range check. This resize also leaves the pixel scale of 1 that is expected
        // below.
        ASSERT_EQ(prepared.geometry->SetViewSize(70, 600, 300), ERR_OK);
        EXPECT_EQ(prepared.geometry->SetReferenceSizeMm(millimetres), ERR_OUT_OF_RANGE);
        EXPECT_EQ(prepared.geometry->GetPixelScale(), 1.0);
    }
}

// A geometry with every kind of state away from its start.
Prepared MakeBusy()
{
    Prepared prepared = Prepare(kCartesian, {200, 160, 120});
    ViewGeometry& g = *prepared.geometry;
    // The checks in this function are EXPECT and not ASSERT, because a failing ASSERT returns
    // without a value and does not compile in a function that returns Prepared.
    EXPECT_EQ(g.SetViewSize(70, 512, 512), ERR_OK);
    // The pan must come between the two resizes of plane 70: the change to 400 saves the current
    // centre as the reference, which would otherwise stay at zero as in a fresh geometry.
    EXPECT_EQ(g.Translate(2, 3), ERR_OK);
    EXPECT_EQ(g.SetViewSize(70, 400, 400), ERR_OK);  // factor 2, reference centre (0, 0, 3)
    EXPECT_EQ(g.SetViewSize(71, 300, 300), ERR_OK);
    EXPECT_EQ(g.SetViewSize(72, 300, 300), ERR_OK);
    EXPECT_EQ(g.SetViewSize(73, 200, 200), ERR_OK);
    EXPECT_EQ(g.SetBoxMax(100, 100, 100), ERR_OK);
    EXPECT_EQ(g.ApplyPreset(104), ERR_OK);
    EXPECT_EQ(g.RotateObliqueAxis0(30.0), ERR_OK);
    EXPECT_EQ(g.RotatePlanes(0, 20.0), ERR_OK);
    EXPECT_EQ(g.SetVolumeRotationStep(1, 10.0), ERR_OK);
    EXPECT_EQ(g.SetZoom(2.0), ERR_OK);
    EXPECT_EQ(g.Translate(0, 4), ERR_OK);
    // Views 71 and 72 are built here so that transforms leave their start. The rotation after the
    // builds sets new steps, so a reset finds both built and pending state.
    static_cast<void>(Build(g, 0, 71));
    static_cast<void>(Build(g, 1, 72));
    EXPECT_EQ(g.RotatePlanes(2, 5.0), ERR_OK);
    // This has to follow the last resize, which would put the pixel scale back to 1. The pan after
    // it runs at the new scale.
    EXPECT_EQ(g.SetReferenceSizeMm(100.0), ERR_OK);
    EXPECT_EQ(g.Translate(1, 2), ERR_OK);
    return prepared;
}

Values Flatten(const std::array<double, 3>& values)
{
    return Values(values.begin(), values.end());
}

// Converts each element to double, so that uint8_t flags and matrix elements end up in the same
// comparable type.
template <typename Array>
Values AsValues(const Array& values)
{
    Values out;
    for (const auto value : values) {
        out.push_back(static_cast<double>(value));
    }
    return out;
}

// The order is fixed: for each view the view transform and then the orientation, with the matrix
// before the quaternion. Equal results mean that all eight transforms agree in both forms.
Values TransformsOf(const ViewGeometry& geometry)
{
    Values out;
    for (size_t index = 0; index < 4; ++index) {
        Transform3D view;
        Transform3D orientation;
        GetPair(geometry, index, view, orientation);
        for (const Transform3D* transform : {&view, &orientation}) {
            const Values matrix = AsValues(MatrixOf(*transform));
            const Values quaternion = AsValues(QuaternionOf(*transform));
            out.insert(out.end(), matrix.begin(), matrix.end());
            out.insert(out.end(), quaternion.begin(), quaternion.end());
        }
    }
    return out;
}

// After a reset each row must hold either its old value or that of a default-constructed geometry.
// Reset returns the centre, zoom, rotation steps, pending flags and transforms to their start.
// ResetRotation returns those and more; it spares only the oblique frame, the previous scale with
// the first-sizing flag, and the view sizes.
TEST(ViewGeometryStateTest, ResetAndResetRotationKeepDifferentFields)
{
    using Read = std::function<Values(const ViewGeometry&, const ViewGeometryProbe&)>;
    struct Row {
        const char* field;
        // A reader may join several fields into one vector. Such a row counts as moved from its
        // start as soon as one of them differs.
        Read read;
        bool keptByReset;
        bool keptByResetRotation;
    };
    const Row rows[] = {
        {"accumulatedAngles",
         [](const ViewGeometry& g, const ViewGeometryProbe&) {
             // Reset keeps this running total although it clears the steps; of the two calls only
             // ResetRotation zeroes it.
             return Flatten(g.GetViewState().accumulatedAngles);
         },
         true, false},
        {"centre",
         [](const ViewGeometry& g, const ViewGeometryProbe&) {
             return Flatten(g.GetViewState().centre);
         },
         false, false},
        {"zoom",
         [](const ViewGeometry& g, const ViewGeometryProbe&) {
             return Values{g.GetViewState().zoom};
         },
         false, false},
        {"lastCentre",
         [](const ViewGeometry&, const ViewGeometryProbe& p) { return Flatten(p.LastCentre()); },
         true, false},
        {"pivot",
         [](const ViewGeometry&, const ViewGeometryProbe& p) { return Flatten(p.Pivot()); }, true,
         false},
        {"referenceCentre",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             return Flatten(p.ReferenceCentre());
         },
         true, false},
        {"rotation steps",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             // Twelve values, three axes for each of the four views, with view 73 last.
             Values out;
             for (size_t view = 0; view < 4; ++view) {
                 const Values step = Flatten(p.RotationStep(view));
                 out.insert(out.end(), step.begin(), step.end());
             }
             return out;
         },
         false, false},
        {"rotation axes",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             return Values{static_cast<double>(p.PlaneRotationAxis()),
                           static_cast<double>(p.VolumeRotationAxis())};
         },
         true, false},
        {"pending flags",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             // Three arrays of four flags are read as one row because both resets put them back
             // together.
             Values out = AsValues(p.RotationPending());
             const Values dirty = AsValues(p.MatrixDirty());
             const Values zoom = AsValues(p.ZoomPending());
             out.insert(out.end(), dirty.begin(), dirty.end());
             out.insert(out.end(), zoom.begin(), zoom.end());
             return out;
         },
         false, false},
        {"pivotMode",
         [](const ViewGeometry&, const ViewGeometryProbe& p) { return AsValues(p.PivotMode()); },
         true, false},
        {"boxChanged and boundsPending",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             return Values{static_cast<double>(p.BoxChanged()),
                           static_cast<double>(p.BoundsPending())};
         },
         true, false},
        {"obliqueMatrix",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             return AsValues(p.ObliqueMatrix());
         },
         true, false},
        {"presetCode",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             return Values{static_cast<double>(p.PresetCode())};
         },
         true, false},
        {"factors",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             // Both factors are 2 in the busy geometry, since MakeBusy leaves plane 70 at 400
             // pixels.
             return Values{p.LargeViewFactor(), p.PivotFactor()};
         },
         true, false},
        {"pixelScale",
         [](const ViewGeometry& g, const ViewGeometryProbe&) { return Values{g.GetPixelScale()}; },
         true, false},
        {"oblique frame",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             Values out{static_cast<double>(p.ObliqueDefined())};
             const Values origin = Flatten(p.ObliqueOrigin());
             out.insert(out.end(), origin.begin(), origin.end());
             // The braces copy both arrays into one list, which works only while the two accessors
             // return the same type.
             for (const auto& axes : {p.ObliqueAxes(), p.ObliqueAxesDefined()}) {
                 for (const auto& axis : axes) {
                     out.insert(out.end(), axis.begin(), axis.end());
                 }
             }
             return out;
         },
         true, true},
        {"previousScale and firstSizing",
         [](const ViewGeometry&, const ViewGeometryProbe& p) {
             // Both fields describe sizing already done, so they are kept together with the view
             // sizes in the next row.
             return Values{p.PreviousScale(), static_cast<double>(p.FirstSizing())};
         },
         true, true},
        {"view sizes",
         [](const ViewGeometry& g, const ViewGeometryProbe&) {
             // GetViewSize is expected to answer ERR_OK on the fresh geometry too, where no view
             // has been sized.
             Values out;
             for (const int32_t view : {70, 71, 72, 73}) {
                 int32_t width = 0;
                 int32_t height = 0;
                 int32_t depth = 0;
                 EXPECT_EQ(g.GetViewSize(view, width, height, depth), ERR_OK);
                 out.insert(out.end(), {static_cast<double>(width), static_cast<double>(height),
                                        static_cast<double>(depth)});
             }
             return out;
         },
         true, true},
        {"transforms",
         [](const ViewGeometry& g, const ViewGeometryProbe&) { return TransformsOf(g); }, false,
         false},
    };

    // Supplies the starting values. It is only read, so one object serves all rows and both
    // resets.
    const ViewGeometry fresh;
    const ViewGeometryProbe freshProbe(fresh);
    for (const bool rotationOnly : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message()
                         << (rotationOnly ? "ResetRotation: " : "Reset: ") << row.field);
            // The reset changes the geometry it runs on, so each row and each kind of reset gets a
            // new one.
            Prepared prepared = MakeBusy();
            ViewGeometry& geometry = *prepared.geometry;
            const ViewGeometryProbe probe(geometry);
            const Values before = row.read(geometry, probe);
            const Values start = row.read(fresh, freshProbe);
            // A field still at its start would pass whether it was kept or reset, and the row
            // would prove nothing.
            ASSERT_NE(before, start) << "the busy set-up leaves this field at its start";
            if (rotationOnly) {
                geometry.ResetRotation();
            } else {
                geometry.Reset();
            }
            const bool kept = rotationOnly ? row.keptByResetRotation : row.keptByReset;
            EXPECT_EQ(row.read(geometry, probe), kept ? before : start);
        }
    }
}

TEST(ViewGeometryStateTest, TransformPairsRoundTripAndLoadingZeroesTheStep)
{
    // MakeBusy has built views 71 and 72. With 70 and 73 built here as well, all four pairs come
    // from a build.
    Prepared busy = MakeBusy();
    static_cast<void>(Build(*busy.geometry, 0, 70));
    static_cast<void>(Build(*busy.geometry, 0, 73));

    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Transform3D view;
        Transform3D orientation;
        GetPair(*busy.geometry, k, view, orientation);

        ViewGeometry target;
        const ViewGeometryProbe probe(target);
        // These two calls give all four views a step of -90, so that the one cleared by the load
        // stands out.
        ASSERT_EQ(target.RotatePlanes(2, 90.0), ERR_OK);
        ASSERT_EQ(target.SetVolumeRotationStep(2, 90.0), ERR_OK);
        LoadPair(target, k, view, orientation);
        for (size_t other = 0; other < 4; ++other) {
            // Loading a pair clears the pending step of that view, so a later build has no old
            // rotation to add to it. The other three keep theirs.
            const double expected = other == k ? 0.0 : -90.0;
            EXPECT_EQ(probe.RotationStep(other)[2], expected) << "step of view " << other;
        }

        Transform3D viewBack;
        Transform3D orientationBack;
        GetPair(target, k, viewBack, orientationBack);
        // Compared exactly: storing and reading back must not recompute or normalise either form.
        EXPECT_EQ(MatrixOf(viewBack), MatrixOf(view));
        EXPECT_EQ(QuaternionOf(viewBack), QuaternionOf(view));
        EXPECT_EQ(MatrixOf(orientationBack), MatrixOf(orientation));
        EXPECT_EQ(QuaternionOf(orientationBack), QuaternionOf(orientation));
    }
}

TEST(ViewGeometryStateTest, SetTransform5To8TakeTheOrientationTransforms)
{
    Transform3D given;
    // A translation and a rotation are both needed, so that a setter which lost either part would
    // be caught by the comparison below.
    given.Translate(1.0, 2.0, 3.0);
    ASSERT_EQ(given.Rotate(0.0, 0.0, 30.0), ERR_OK);

    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // A new geometry for each index lets the other three orientations be expected at identity.
        ViewGeometry geometry;
        SetOrientationTransform(geometry, k, given);
        for (size_t other = 0; other < 4; ++other) {
            Transform3D view;
            Transform3D orientation;
            GetPair(geometry, other, view, orientation);
            const Transform3D identity;
            const Transform3D& expected = other == k ? given : identity;
            EXPECT_EQ(MatrixOf(orientation), MatrixOf(expected)) << "view " << other;
            EXPECT_EQ(QuaternionOf(orientation), QuaternionOf(expected)) << "view " << other;
            // This holds for view k as well: the setter replaces the orientation and leaves the
            // view transform alone.
            EXPECT_EQ(MatrixOf(view), MatrixOf(identity)) << "view " << other;
        }
    }
}

TEST(ViewGeometryStateTest, ViewStateRecordHoldsAnglesCentreAndZoom)
{
    ViewGeometry geometry;
    ASSERT_EQ(geometry.RotatePlanes(0, 30.0), ERR_OK);
    ASSERT_EQ(geometry.RotatePlanes(2, -45.0), ERR_OK);
    ASSERT_EQ(geometry.Translate(1, 6), ERR_OK);
    ASSERT_EQ(geometry.SetZoom(1.5), ERR_OK);
    const quadrel::ViewState state = geometry.GetViewState();

    // Seven doubles of 8 bytes without padding. The memcpy below writes sizeof(state) bytes into
    // an array of exactly that size, so a field added to the record must stop the build here
    // before it can overrun.
    static_assert(sizeof(quadrel::ViewState) == 56);
    std::array<double, 7> record{};
    // Copying the raw bytes checks the order of the fields in memory, which access by name would
    // not: angles in 0 to 2, centre in 3 to 5, zoom in 6.
    std::memcpy(record.data(), &state, sizeof(state));
    EXPECT_EQ(record, (std::array<double, 7>{-30.0, 0.0, 45.0, 0.0, 6.0, 0.0, 1.5}));
}

TEST(ViewGeometryStateTest, RenderBoundsOfPlanesAreTheBoxBoundsOfOtherCodesTheViewBounds)
{
    // Preset 104 turns the box, so the two bound sets differ (see the bounds tests).
    Prepared prepared = Prepare(kCartesian, {400, 300, 200});
    ViewGeometry& geometry = *prepared.geometry;
    ASSERT_EQ(geometry.SetViewSize(73, 200, 200), ERR_OK);
    // The corner may lie beyond the 400 voxels of the volume. At 400 / 200 = 2 voxels per pixel,
    // 600 voxels take 300 pixels, which is -50 to 249 around the middle of a view 200 pixels wide.
    ASSERT_EQ(geometry.SetBoxMax(600, 100, 50), ERR_OK);
    ASSERT_EQ(geometry.ApplyPreset(104), ERR_OK);
    // The build comes after the box and the preset so that the bounds read below take in both.
    static_cast<void>(Build(geometry, 0, 73));
    // Three lower limits, then three upper ones, both ends included. In the view set x runs from
    // 88 to 112, 25 pixels in place of 300.
    const std::array<int32_t, 6> box = {-50, 74, 87, 249, 124, 111};
    const std::array<int32_t, 6> view = {88, 74, 87, 112, 124, 111};
    for (const int32_t code : {70, 71, 72}) {
        EXPECT_EQ(geometry.GetRenderBounds(code), box) << code;
    }
    // 75 and 0 are outside the views 70 to 73, yet they are answered like 73 and not refused.
    for (const int32_t code : {73, 75, 0}) {
        EXPECT_EQ(geometry.GetRenderBounds(code), view) << code;
    }
}

}  // namespace
