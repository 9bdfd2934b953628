// Calls in the wrong order and values no caller should send: each gets a
// result code and leaves the object as it was; nothing reads a missing
// header, divides by an unset size or converts an out-of-range double.

#include <array>
#include <climits>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/glview/ViewGeometry.h"
#include "engine/glview/VisibleRect.h"
#include "engine/maths/Transform3D.h"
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

// NaN fails ordered comparisons with any limit, whereas the infinities compare normally, so a
// plain range check can catch one and let the other through. The non-finite test feeds in both
// kinds.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A matrix with 7.0 in all elements, which differs from both a zero matrix and the identity.
// Comparing an output with a second call of this function shows whether a refused builder wrote to
// it.
ViewMatrix Sentinel()
{
    ViewMatrix matrix{};
    matrix.fill(7.0);
    return matrix;
}

// Reads back the view transform held for view 73, the fourth of the transform pairs. The accessor
// hands out both members of a pair, so the orientation is fetched and dropped.
ViewMatrix ViewMatrixOf(const ViewGeometry& geometry)
{
    quadrel::Transform3D view;
    quadrel::Transform3D orientation;
    geometry.GetTransformPair3(view, orientation);
    ViewMatrix matrix{};
    view.GetMatrix(matrix);
    return matrix;
}

// Table of single calls on an object that has had no setup. Setters and builders that depend on
// the header or on sizes must report why they cannot work, and the calls at the end of the table
// must succeed without either.
TEST(ViewGeometryHostileTest, EveryOperationOnAFreshObject)
{
    struct Case {
        const char* name;
        // The matrix argument is passed to calls that produce no matrix as well, so one signature
        // fits the whole table. Those lambdas leave it unnamed, and it keeps its sentinel value.
        std::function<uint32_t(ViewGeometry&, ViewMatrix&)> call;
        uint32_t result;
    };
    // Besides missing headers, the codes tell apart a view number outside 70 to 73 (ERR_BAD_INDEX
    // for 74) and a rotation of an oblique frame that was not defined yet (ERR_ALREADY_EXISTS).
    const Case cases[] = {
        {"SetViewSize 70", [](ViewGeometry& g, ViewMatrix&) { return g.SetViewSize(70, 100, 100); },
         ERR_NULL_OBJECT},
        {"SetViewSize 73", [](ViewGeometry& g, ViewMatrix&) { return g.SetViewSize(73, 100, 100); },
         ERR_NULL_OBJECT},
        {"SetReferenceSizeMm",
         [](ViewGeometry& g, ViewMatrix&) { return g.SetReferenceSizeMm(100.0); }, ERR_BAD_SIZE},
        {"GetVolumeViewRatio",
         [](ViewGeometry& g, ViewMatrix&) {
             double x = 0.0;
             double y = 0.0;
             return g.GetVolumeViewRatio(x, y);
         },
         ERR_ZERO_DIVISOR},
        {"BuildViewMatrix 70",
         [](ViewGeometry& g, ViewMatrix& m) { return g.BuildViewMatrix(0, 70, m); },
         ERR_NULL_OBJECT},
        {"BuildViewMatrix pivot 71",
         [](ViewGeometry& g, ViewMatrix& m) { return g.BuildViewMatrix(1, 71, m); },
         ERR_NULL_OBJECT},
        {"BuildViewMatrix 73",
         [](ViewGeometry& g, ViewMatrix& m) { return g.BuildViewMatrix(0, 73, m); },
         ERR_NULL_OBJECT},
        {"BuildViewMatrix 74",
         [](ViewGeometry& g, ViewMatrix& m) { return g.BuildViewMatrix(0, 74, m); }, ERR_BAD_INDEX},
        {"BuildOrientedPlaneMatrix",
         [](ViewGeometry& g, ViewMatrix& m) { return g.BuildOrientedPlaneMatrix(70, m); },
         ERR_NULL_OBJECT},
        {"ComputeVisibleRect",
         [](ViewGeometry& g, ViewMatrix&) {
             VisibleRect rect{};
             return g.ComputeVisibleRect(70, 10, 10, 10, rect);
         },
         ERR_NULL_OBJECT},
        {"GetVisibleSliceRange",
         [](ViewGeometry& g, ViewMatrix&) {
             int32_t first = 0;
             int32_t last = 0;
             return g.GetVisibleSliceRange(70, first, last, {}, {});
         },
         ERR_NULL_OBJECT},
        {"GetLastSliceIndex",
         [](ViewGeometry& g, ViewMatrix&) {
             int32_t index = 0;
             return g.GetLastSliceIndex(70, index);
         },
         ERR_NULL_OBJECT},
        {"MoveCentreInPlane",
         [](ViewGeometry& g, ViewMatrix&) { return g.MoveCentreInPlane(70, 1, 1, 0); },
         ERR_NULL_OBJECT},
        {"ApplyPreset", [](ViewGeometry& g, ViewMatrix&) { return g.ApplyPreset(100); },
         ERR_NULL_OBJECT},
        {"RotateObliqueAxis2",
         [](ViewGeometry& g, ViewMatrix&) { return g.RotateObliqueAxis2(10.0); },
         ERR_ALREADY_EXISTS},
        {"AttachVolumeHeader null",
         [](ViewGeometry& g, ViewMatrix&) { return g.AttachVolumeHeader(nullptr); },
         ERR_NULL_OBJECT},
        // Operations that need neither header nor sizes work on a fresh object.
        {"BuildVolumeViewMatrix",
         [](ViewGeometry& g, ViewMatrix& m) { return g.BuildVolumeViewMatrix(m); }, ERR_OK},
        {"Translate", [](ViewGeometry& g, ViewMatrix&) { return g.Translate(0, 5); }, ERR_OK},
        {"RotatePlanes", [](ViewGeometry& g, ViewMatrix&) { return g.RotatePlanes(0, 10.0); },
         ERR_OK},
        {"SetZoom", [](ViewGeometry& g, ViewMatrix&) { return g.SetZoom(2.0); }, ERR_OK},
        {"DefineObliquePlanes",
         [](ViewGeometry& g, ViewMatrix&) {
             // With p - q along z and the direction along y, this is a valid frame with u = z, v =
             // x and w = y, so it needs no volume to be accepted.
             return g.DefineObliquePlanes({0, 0, 1}, {0, 0, 0}, {0, 1, 0});
         },
         ERR_OK},
        {"GetViewSize",
         [](ViewGeometry& g, ViewMatrix&) {
             // Starting from -1 makes an untouched output visible: if the call wrote nothing, the
             // sum below would be -3 and not 0.
             int32_t width = -1;
             int32_t height = -1;
             int32_t depth = -1;
             const uint32_t result = g.GetViewSize(72, width, height, depth);
             EXPECT_EQ(width + height + depth, 0);
             return result;
         },
         ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, since accepted calls such as SetZoom or Translate change
        // state that would otherwise reach the next case.
        ViewGeometry geometry;
        const ViewGeometryProbe probe(geometry);
        ViewMatrix out = Sentinel();
        EXPECT_EQ(c.call(geometry, out), c.result);
        // Only refused calls must leave the matrix alone; BuildVolumeViewMatrix succeeds here and
        // may fill it.
        if (c.result != ERR_OK) {
            EXPECT_EQ(out, Sentinel());
        }
        // Refused presets without a header store nothing.
        EXPECT_EQ(probe.PresetCode(), 100);
        // Checked after the accepted calls too, so defining an oblique frame must not mark the
        // bounds either.
        EXPECT_EQ(probe.BoundsPending(), 0);
    }

    // Extents without a header, and a header without extents, cannot size a view either.
    ViewGeometry extentsOnly;
    ASSERT_EQ(extentsOnly.SetVolumeDims(10, 10, 10), ERR_OK);
    EXPECT_EQ(extentsOnly.SetViewSize(70, 100, 100), ERR_NULL_OBJECT);
    // The header is declared before the object that receives its raw pointer, so it is destroyed
    // after that object.
    const auto header = MakeHeader(kCartesian);
    ViewGeometry headerOnly;
    ASSERT_EQ(headerOnly.AttachVolumeHeader(header.get()), ERR_OK);
    EXPECT_EQ(headerOnly.SetViewSize(70, 100, 100), ERR_NULL_OBJECT);
    // The query itself succeeds, and the width of 0 shows that the refused SetViewSize stored no
    // size.
    int32_t width = -1;
    int32_t height = -1;
    int32_t depth = -1;
    ASSERT_EQ(headerOnly.GetViewSize(70, width, height, depth), ERR_OK);
    EXPECT_EQ(width, 0);
}

// One accepted zoom, preset and set of builds give a known state; each refused value is then
// followed by a comparison with that state.
TEST(ViewGeometryHostileTest, NonFiniteValuesAreRefusedBeforeAnythingChanges)
{
    Prepared prepared = Prepare(kCartesian, {64, 64, 64});
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    ASSERT_EQ(geometry.SetZoom(2.0), ERR_OK);
    ASSERT_EQ(geometry.ApplyPreset(103), ERR_OK);
    // The builds come before the loop so that work left pending by the accepted zoom is dealt with
    // first. The loop expects all pending flags to be zero, and a flag raised by a refused call
    // then stands out.
    static_cast<void>(Build(geometry, 0, 70));
    static_cast<void>(Build(geometry, 1, 71));
    static_cast<void>(Build(geometry, 1, 72));
    const ViewMatrix frame = probe.ObliqueMatrix();
    // Its inverse would overflow: every scale would become infinite.
    EXPECT_EQ(geometry.SetZoom(std::numeric_limits<double>::denorm_min()), ERR_OUT_OF_RANGE);
    for (const double value : {kNaN, kInfinity, -kInfinity}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(geometry.SetZoom(value), ERR_OUT_OF_RANGE);
        EXPECT_EQ(geometry.RotatePlanes(0, value), ERR_OUT_OF_RANGE);
        EXPECT_EQ(geometry.SetVolumeRotationStep(1, value), ERR_OUT_OF_RANGE);
        EXPECT_EQ(geometry.RotateObliqueAxis0(value), ERR_OUT_OF_RANGE);
        EXPECT_EQ(geometry.RotateObliqueAxis1(value), ERR_OUT_OF_RANGE);
        EXPECT_EQ(geometry.RotateObliqueAxis2(value), ERR_OUT_OF_RANGE);
        // A non-finite p gives the same code as a p - q that is too short, not the range code of
        // the other setters.
        EXPECT_EQ(geometry.DefineObliquePlanes({value, 0, 1}, {0, 0, 0}, {0, 1, 0}),
                  ERR_VECTOR_TOO_SHORT);
        // Here p - q = (1, 0, 0) is a usable vector, so the refusal can come only from the
        // direction.
        EXPECT_EQ(geometry.DefineObliquePlanes({1, 0, 0}, {0, 0, 0}, {0, value, 0}),
                  ERR_VECTOR_TOO_SHORT);
        // 1 / 2.0 from the accepted zoom, so neither the denormal zoom nor the values of this loop
        // replaced it.
        EXPECT_EQ(geometry.GetInverseZoom(), 0.5);
        EXPECT_EQ(probe.ZoomPending(), (std::array<uint8_t, 4>{}));
        EXPECT_EQ(probe.RotationPending(), (std::array<uint8_t, 4>{}));
        EXPECT_EQ(geometry.GetViewState().accumulatedAngles, (std::array<double, 3>{}));
        EXPECT_EQ(probe.ObliqueMatrix(), frame);
    }
}

TEST(ViewGeometryHostileTest, SceneBoundsBeyondInt32AreRefusedWithNothingChanged)
{
    // One voxel over 200 pixels: 200 pixels per voxel, so a box of INT_MAX voxels has bounds
    // far beyond int32.
    Prepared prepared = Prepare(kCartesian, {1, 1, 1});
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    ASSERT_EQ(geometry.SetViewSize(73, 200, 200), ERR_OK);
    // INT_MAX is about 2.1e9 voxels; at 200 pixels each that makes about 4.3e11 pixels. The box
    // itself is accepted, and the overflow appears only when a build works out the bounds.
    ASSERT_EQ(geometry.SetBoxMax(INT_MAX, INT_MAX, INT_MAX), ERR_OK);
    // Gives the build a rotation to apply, so the checks can show that a refused build neither
    // applies nor drops it.
    ASSERT_EQ(geometry.SetVolumeRotationStep(2, 30.0), ERR_OK);
    ViewMatrix out = Sentinel();
    EXPECT_EQ(geometry.BuildViewMatrix(0, 73, out), ERR_OUT_OF_RANGE);
    EXPECT_EQ(out, Sentinel());
    // The box change and the rotation stay pending, as they would be had the build not been
    // called. Index 3 belongs to view 73.
    EXPECT_EQ(probe.BoxChanged(), 1);
    EXPECT_EQ(probe.RotationPending()[3], 1);
    // The step is held with its sign reversed: 30 degrees about axis 2 is stored as -30 in the
    // third element.
    EXPECT_EQ(probe.RotationStep(3), (std::array<double, 3>{0.0, 0.0, -30.0}));
    EXPECT_EQ(geometry.GetRenderBounds(70), (std::array<int32_t, 6>{}));
    EXPECT_EQ(geometry.GetRenderBounds(73), (std::array<int32_t, 6>{}));
    // Zero tolerance: the view transform must still be exactly the identity, with no trace of the
    // 30 degree step.
    ExpectMatrixNear(ViewMatrixOf(geometry), Identity(), 0.0);
}

TEST(ViewGeometryHostileTest, VolumeViewBoundsBeyondInt32AreRefusedWithNothingChanged)
{
    Prepared prepared = Prepare(kCartesian, {400, 300, 200});
    ViewGeometry& geometry = *prepared.geometry;
    const ViewGeometryProbe probe(geometry);
    ASSERT_EQ(geometry.SetViewSize(73, 200, 100), ERR_OK);
    // Both 1e300 and its inverse 1e-300 are finite, so the zoom is accepted, unlike the denormal
    // one in the test above. The refusal has to come from the volume view build.
    ASSERT_EQ(geometry.SetZoom(1e300), ERR_OK);
    ASSERT_EQ(geometry.SetVolumeRotationStep(2, 30.0), ERR_OK);
    ViewMatrix out = Sentinel();
    EXPECT_EQ(geometry.BuildVolumeViewMatrix(out), ERR_OUT_OF_RANGE);
    EXPECT_EQ(out, Sentinel());
    EXPECT_EQ(probe.RotationStep(3), (std::array<double, 3>{0.0, 0.0, -30.0}));
    EXPECT_EQ(geometry.GetRenderBounds(73), (std::array<int32_t, 6>{}));
    ExpectMatrixNear(ViewMatrixOf(geometry), Identity(), 0.0);
}

TEST(ViewGeometryHostileTest, QueriesBeyondInt32AreRefusedWithOutputsUntouched)
{
    {
        SCOPED_TRACE("tiny pixel scale");
        Prepared prepared = Prepare(kCartesian, {300, 200, 100});
        ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.SetViewSize(70, 600, 600), ERR_OK);
        // The size is finite and accepted; the scale it leads to makes slice numbers too large for
        // int32, which the queries must detect before converting.
        ASSERT_EQ(geometry.SetReferenceSizeMm(1e300), ERR_OK);
        int32_t index = -7;
        EXPECT_EQ(geometry.GetLastSliceIndex(70, index), ERR_OUT_OF_RANGE);
        EXPECT_EQ(index, -7);
        // All three planes share these two variables and they are checked once after the loop, so
        // a write by any of the calls would show.
        int32_t first = -7;
        int32_t last = -7;
        for (const int32_t plane : {70, 71, 72}) {
            EXPECT_EQ(geometry.GetVisibleSliceRange(plane, first, last, {1, 1, 1}, {2, 2, 2}),
                      ERR_OUT_OF_RANGE)
                << plane;
        }
        EXPECT_EQ(first, -7);
        EXPECT_EQ(last, -7);
    }
    {
        SCOPED_TRACE("huge crop extents");
        Prepared prepared = Prepare(kCartesian, {1, 1, 1});
        ViewGeometry& geometry = *prepared.geometry;
        const ViewGeometryProbe probe(geometry);
        ASSERT_EQ(geometry.SetViewSize(70, 900, 900), ERR_OK);
        VisibleRect rect{-7, -7, -7, -7};
        // The extents have opposite signs and lie at both ends of int32, while the third stays
        // ordinary. Spread over 900 pixels for a single voxel, they no longer fit.
        EXPECT_EQ(geometry.ComputeVisibleRect(70, INT_MAX, INT_MIN, 5, rect), ERR_OUT_OF_RANGE);
        EXPECT_EQ(rect.x0, -7);
        EXPECT_EQ(rect.y1, -7);
        // The refused call must not leave a new ratio for plane 70 behind either, although it
        // returns no rectangle.
        EXPECT_EQ(probe.RatioX(0), 1.0);
    }
}

// The counterpart of the refusals above: extreme integers that the object accepts, followed by
// queries that must still give ordinary results.
TEST(ViewGeometryHostileTest, ExtremeIntegersStayInRange)
{
    Prepared prepared = Prepare(kAcquisition, {INT_MAX, INT_MAX, INT_MAX});
    ViewGeometry& geometry = *prepared.geometry;
    ASSERT_EQ(geometry.SetViewSize(70, INT_MAX, 1), ERR_OK);
    ASSERT_EQ(geometry.SetViewSize(73, 1, INT_MAX), ERR_OK);
    ASSERT_EQ(geometry.SetBoxMin(INT_MAX, INT_MAX, INT_MAX), ERR_OK);
    // INT_MIN has no positive counterpart in int32, so negating it in that type would overflow.
    ASSERT_EQ(geometry.Translate(1, INT_MIN), ERR_OK);
    // Movements here are in hundredths of a pixel, as 400 moves the centre by 4, so INT_MAX shifts
    // it by about 21.5 million pixels.
    ASSERT_EQ(geometry.MoveCentreInPlane(72, INT_MAX, INT_MIN, 0), ERR_OK);
    EXPECT_EQ(geometry.RotatePlanes(INT16_MIN, 10.0), ERR_BAD_INDEX);
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    ASSERT_EQ(geometry.GetViewSize(70, width, height, depth), ERR_OK);
    // The requested width of INT_MAX comes back as 600 and the depth matches it, while the height
    // of 1 is kept as given.
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(depth, 600);
    ViewMatrix out{};
    EXPECT_EQ(geometry.BuildViewMatrix(0, 70, out), ERR_OK);
    int32_t index = 0;
    EXPECT_EQ(geometry.GetLastSliceIndex(70, index), ERR_OK);
    // One less than the depth of 600 reported above, as slices count from 0.
    EXPECT_EQ(index, 599);
}

}  // namespace
