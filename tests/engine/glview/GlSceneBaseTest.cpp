// The VCT scene base through the recording table: attach, the projection of
// every third plane size, turns, scale, offsets and resize, with the values
// worked by hand from the scene's rules; every GL call in the scene's own
// context.

#include <cctype>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/CrossPlaneRenderer.h"
#include "engine/glview/GlContext.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/GlSceneTestSupport.h"
#include "tests/engine/glview/RecordingGlApi.h"

namespace {

using quadrel::CrossPlaneRenderer;
using quadrel::ScanInfoBlock;
using quadrel::Vec3;
using quadrel::test::GlCall;
using quadrel::test::RecordingGlApi;
using quadrel::test::SceneHeader;

// Fails for each recorded call that was made while another surface was current. An empty recording
// passes, so a caller has to know that something was recorded.
void ExpectAllInSurface(const RecordingGlApi& recorder, int surface)
{
    for (const GlCall& call : recorder.Calls()) {
        EXPECT_EQ(call.current, surface) << call.name;
    }
}

// The tolerance absorbs rounding in sines and cosines, such as cos(90 degrees) coming out near
// 6e-17 instead of 0.
void ExpectVecNear(const Vec3& actual, const Vec3& expected)
{
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "component " << i;
    }
}

TEST(GlSceneBase, AttachOffscreenSetsIdentityUnitAxesAndViewport)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer scene;
    EXPECT_EQ(scene.Model().Values()[0], 0.0);  // zeroed until attached
    // A width of 0 is accepted and raised to 1. The surface, the viewport call and the stored
    // width must all use the raised value.
    ASSERT_EQ(scene.AttachOffscreen(&header, 0, 7), ERR_OK);
    EXPECT_EQ(recorder.CallsNamed("createSurface")[0].args, (std::vector<double>{1, 7}));
    EXPECT_EQ(recorder.CallsNamed("ClearColor")[0].args, (std::vector<double>{0, 0, 0, 0.5}));
    EXPECT_EQ(recorder.CallsNamed("Viewport")[0].args, (std::vector<double>{0, 0, 1, 7}));
    EXPECT_EQ(scene.ViewportWidth(), 1);
    EXPECT_EQ(scene.ViewportHeight(), 7);
    const auto values = scene.Model().Values();
    for (size_t i = 0; i < 16; ++i) {
        // In a 4 x 4 matrix the diagonal entries are 0, 5, 10 and 15, the multiples of 5.
        EXPECT_EQ(values[i], i % 5 == 0 ? 1.0 : 0.0);
    }
    EXPECT_EQ(scene.ViewAxes()[0], (Vec3{1, 0, 0}));
    EXPECT_EQ(scene.ViewAxes()[2], (Vec3{0, 0, 1}));
}

TEST(GlSceneBase, AttachRefusals)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    struct Case {
        const ScanInfoBlock* header;
        int32_t width;
        int32_t height;
        uint32_t result;
    };
    // The checks come before any surface is made. Zero is a valid size, as the attach test shows,
    // but a negative side and one of 577 are refused.
    for (const Case& c : {Case{nullptr, 64, 64, ERR_NULL_OBJECT}, Case{&header, -1, 64, ERR_OUT_OF_RANGE},
                          Case{&header, 64, 577, ERR_OUT_OF_RANGE}}) {
        CrossPlaneRenderer scene;
        EXPECT_EQ(scene.AttachOffscreen(c.header, c.width, c.height), c.result);
        EXPECT_FALSE(scene.HasContext());
    }
    CrossPlaneRenderer scene;
    int window = 0;
    // The header is tested before the window. Even with both given, attaching to a window fails
    // here, and without a single call through the table.
    EXPECT_EQ(scene.AttachWindow(nullptr, &window), ERR_NULL_OBJECT);
    EXPECT_EQ(scene.AttachWindow(&header, nullptr), ERR_BAD_PARAMETER);
    EXPECT_EQ(scene.AttachWindow(&header, &window), ERR_CREATE_FAILED);
    EXPECT_TRUE(recorder.Calls().empty());
    recorder.RefuseSurfaces(true);
    // This time the arguments are good and the surface itself is refused, which must leave the
    // scene without a context.
    EXPECT_EQ(scene.AttachOffscreen(&header, 8, 8), ERR_CREATE_FAILED);
    EXPECT_FALSE(scene.HasContext());
}

TEST(GlSceneBase, ThirdProjectionCallSetsScalesEyeAndBox)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer scene;
    ASSERT_EQ(scene.AttachOffscreen(&header, 256, 128), ERR_OK);
    // The calls made while attaching are dropped, so the first two projections can be shown to
    // send nothing to GL.
    recorder.ClearCalls();
    ASSERT_EQ(scene.SetProjection(PLANE_A, 400, 400), ERR_OK);
    ASSERT_EQ(scene.SetProjection(PLANE_B, 400, 400), ERR_OK);
    EXPECT_TRUE(recorder.Calls().empty());
    ASSERT_EQ(scene.SetProjection(PLANE_C, 400, 400), ERR_OK);
    // r = 0.25: depth 400; clamped 200 x 200, r' = 0.5: depth 200.
    EXPECT_EQ(scene.PlaneADepth(), 400);
    EXPECT_EQ(scene.PlaneAClampedWidth(), 200);
    EXPECT_EQ(scene.PlaneAClampedHeight(), 200);
    EXPECT_EQ(scene.PlaneAClampedDepth(), 200);
    // Each scale is the clamped size over the grid size: 200 / 100 = 2.
    for (size_t axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(scene.AxisScale(axis), 2.0);
    }
    // Half the space diagonal of a cube of side 400, plus 1. The eye stands 4 s away, about
    // 1389.6, and the box runs from 2 s to 6 s, so the eye distance is the middle of its depth
    // range.
    const double s = std::sqrt(3.0) * 400 * 0.5 + 1.0;
    EXPECT_NEAR(s, 347.41, 0.01);
    EXPECT_DOUBLE_EQ(scene.EyeDistance(), 4 * s);
    const std::vector<GlCall> ortho = recorder.CallsNamed("Ortho");
    ASSERT_EQ(ortho.size(), 1u);
    // The half-sides are 0.75 of the viewport: 256 gives 192 and 128 gives 96.
    EXPECT_EQ(ortho[0].args, (std::vector<double>{-192, 192, -96, 96, 2 * s, 6 * s}));
    const std::vector<GlCall> translated = recorder.CallsNamed("Translated");
    ASSERT_EQ(translated.size(), 1u);
    // The scene narrows the distance to float before the call, so the exact comparison needs the
    // same cast.
    EXPECT_EQ(translated[0].args, (std::vector<double>{0, 0, static_cast<float>(-4 * s)}));
    EXPECT_TRUE(recorder.CallsNamed("MultMatrixd").empty());
    EXPECT_EQ(recorder.Calls()[0].name, "makeCurrent");
    ExpectAllInSurface(recorder, 1);
}

TEST(GlSceneBase, AxisScalesFollowTheGrid)
{
    RecordingGlApi recorder;
    // 400 x 500 on 100^3: r = 0.25, depth 400; r' = 0.5, clamped depth 200.
    // Height ratio 2.5, depth ratio 2.0; acquisition volumes exchange them.
    struct Case {
        double gridFlag;
        double axis1;
        double axis2;
    };
    // With r' = 0.5 the clamped plane is 200 x 250, which gives 250 / 100 = 2.5 for the height and
    // 200 / 100 = 2.0 for the depth. Both non-zero flags exchange axes 1 and 2; axis 0 is the same
    // for all three.
    for (const Case& c : {Case{0.0, 2.5, 2.0}, Case{1.0, 2.0, 2.5}, Case{2.0, 2.0, 2.5}}) {
        const ScanInfoBlock header = SceneHeader(c.gridFlag, 100, 100, 100);
        CrossPlaneRenderer scene;
        ASSERT_EQ(scene.AttachOffscreen(&header, 64, 64), ERR_OK);
        // Three calls for plane 70 alone set the projection too.
        for (int call = 0; call < 3; ++call) {
            ASSERT_EQ(scene.SetProjection(PLANE_A, 400, 500), ERR_OK);
        }
        EXPECT_EQ(scene.AxisScale(0), 2.0);
        EXPECT_EQ(scene.AxisScale(1), c.axis1) << c.gridFlag;
        EXPECT_EQ(scene.AxisScale(2), c.axis2) << c.gridFlag;
        ASSERT_EQ(scene.SetAxisOffset(1, 10), ERR_OK);
        // Offsets are stored already scaled: 10 becomes 25 at a scale of 2.5 and 20 at 2.0. Valid
        // axes are 0 to 2.
        EXPECT_EQ(scene.AxisOffset(1), 10 * c.axis1);
        EXPECT_EQ(scene.SetAxisOffset(3, 10), ERR_BAD_INDEX);
        EXPECT_EQ(scene.SetAxisOffset(-1, 10), ERR_BAD_INDEX);
    }
}

TEST(GlSceneBase, ProjectionRefusals)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(0.0, 100, 100, 100);
    CrossPlaneRenderer scene;
    ASSERT_EQ(scene.AttachOffscreen(&header, 64, 64), ERR_OK);
    struct Case {
        int16_t plane;
        int32_t width;
        int32_t height;
        uint32_t result;
        int32_t extentAfter;
    };
    // Sides outside 1-600 store nothing; another plane has set the extent.
    for (const Case& c : {Case{PLANE_A, 0, 10, ERR_OUT_OF_RANGE, 0}, Case{PLANE_B, 10, 601, ERR_OUT_OF_RANGE, 0},
                          Case{PLANE_C, -5, 10, ERR_OUT_OF_RANGE, 0}, Case{PLANE_3D, 300, 20, ERR_BAD_INDEX, 300},
                          Case{69, 20, 310, ERR_BAD_INDEX, 310}}) {
        EXPECT_EQ(scene.SetProjection(c.plane, c.width, c.height), c.result);
        EXPECT_EQ(scene.SceneExtent(), c.extentAfter);
    }
    // None of the refused calls may have marked one of the three planes as set.
    for (size_t plane = 0; plane < 3; ++plane) {
        EXPECT_FALSE(scene.PlaneSizeOf(plane).set);
    }
    // Empty or too flat volumes: plane 70's sizes stay, the call is not counted.
    for (const ScanInfoBlock& flat :
         {SceneHeader(0.0, 0, 0, 100), SceneHeader(0.0, 100, 100, 0), SceneHeader(0.0, 600, 600, 1)}) {
        CrossPlaneRenderer other;
        ASSERT_EQ(other.AttachOffscreen(&flat, 64, 64), ERR_OK);
        recorder.ClearCalls();
        // Three tries, because the third counted call is the one that sends the projection. If
        // refused calls counted, an Ortho would be recorded.
        for (int call = 0; call < 3; ++call) {
            EXPECT_EQ(other.SetProjection(PLANE_A, 200, 100), ERR_OUT_OF_RANGE);
        }
        EXPECT_TRUE(other.PlaneSizeOf(0).set);
        EXPECT_EQ(other.PlaneSizeOf(0).width, 200);
        EXPECT_TRUE(recorder.CallsNamed("Ortho").empty());
    }
}

TEST(GlSceneBase, RotateTurnsAboutTheViewAxesByTheWrappedNegatedAngle)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer scene;
    ASSERT_EQ(scene.AttachOffscreen(&header, 64, 64), ERR_OK);
    recorder.ClearCalls();
    struct Case {
        double degrees;
        double applied;
    };
    // At most one full turn is taken off before the sign is changed: 370 becomes 10 and is applied
    // as -10, but 725 becomes 365 and is applied as -365. 359 is within one turn and is only
    // negated.
    for (const Case& c : {Case{370, -10}, Case{-360, 0}, Case{-370, 10}, Case{359, -359}, Case{725, -365}}) {
        // A new scene for each angle starts from the identity; on a shared one the turns would add
        // up.
        CrossPlaneRenderer turned;
        ASSERT_EQ(turned.AttachOffscreen(&header, 64, 64), ERR_OK);
        recorder.ClearCalls();
        ASSERT_EQ(turned.Rotate(0, c.degrees), ERR_OK);
        // The eye translation comes first, then the model so far, then the new turn. Being
        // multiplied last, the turn acts in the model's own coordinates, so its axis has to be
        // given in those.
        EXPECT_EQ(recorder.Names(),
                  (std::vector<std::string>{"makeCurrent", "MatrixMode", "LoadIdentity", "Translated", "MultMatrixd",
                                            "Rotated"}));
        EXPECT_EQ(recorder.CallsNamed("Rotated")[0].args, (std::vector<double>{c.applied, 1, 0, 0})) << c.degrees;
        // The model turned by the applied angle about x; view axes 1 and 2
        // seen from it turned the other way.
        const double radians = c.applied * 0.017453292519943295;
        // Column 1 of a rotation about x is (0, cos, sin), stored at entries 4 to 6. For -10
        // degrees entry 5 is about 0.985 and entry 6 about -0.174.
        const auto model = turned.Model().Values();
        EXPECT_NEAR(model[5], std::cos(radians), 1e-12);
        EXPECT_NEAR(model[6], std::sin(radians), 1e-12);
        ExpectVecNear(turned.ViewAxes()[0], {1, 0, 0});
        ExpectVecNear(turned.ViewAxes()[1], {0, std::cos(radians), -std::sin(radians)});
        ExpectVecNear(turned.ViewAxes()[2], {0, std::sin(radians), std::cos(radians)});
        // The recorded surface is the scene's own, the second one made here.
        ExpectAllInSurface(recorder, recorder.Calls()[0].current);
    }
    recorder.ClearCalls();
    EXPECT_EQ(scene.Rotate(3, 10), ERR_BAD_INDEX);
    EXPECT_EQ(scene.Rotate(-1, 10), ERR_BAD_INDEX);
    EXPECT_TRUE(recorder.Calls().empty());
    // A refused axis leaves the view axes as they were.
    ExpectVecNear(scene.ViewAxes()[1], {0, 1, 0});
}

TEST(GlSceneBase, SecondTurnUsesTheTurnedViewAxis)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer scene;
    ASSERT_EQ(scene.AttachOffscreen(&header, 64, 64), ERR_OK);
    // -90 about x takes view axis 2 (0, 0, 1) to (0, -1, 0) in the model.
    ASSERT_EQ(scene.Rotate(0, 90), ERR_OK);
    ExpectVecNear(scene.ViewAxes()[2], {0, -1, 0});
    recorder.ClearCalls();
    // The turn must use the stored axis (0, -1, 0), not (0, 0, 1); otherwise it would follow the
    // model's z instead of the viewer's.
    ASSERT_EQ(scene.Rotate(2, 30), ERR_OK);
    const std::vector<double> args = recorder.CallsNamed("Rotated")[0].args;
    EXPECT_EQ(args[0], -30);
    EXPECT_NEAR(args[1], 0, 1e-12);
    EXPECT_NEAR(args[2], -1, 1e-12);
    EXPECT_NEAR(args[3], 0, 1e-12);
    // A turn about an axis leaves that axis where it is.
    ExpectVecNear(scene.ViewAxes()[2], {0, -1, 0});
}

TEST(GlSceneBase, ScaleTwiceRestoresTheModel)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer scene;
    ASSERT_EQ(scene.AttachOffscreen(&header, 64, 64), ERR_OK);
    ASSERT_EQ(scene.Rotate(1, 33), ERR_OK);
    // Copied, since the model changes below and the old values are needed for comparison. The turn
    // beforehand makes off-diagonal entries take part too.
    const std::vector<double> before(scene.Model().Values().begin(), scene.Model().Values().end());
    recorder.ClearCalls();
    // The argument is a percentage: 200 gives a factor of 2.
    ASSERT_EQ(scene.SetScale(200), ERR_OK);
    EXPECT_EQ(recorder.CallsNamed("Scaled")[0].args, (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(scene.Scale(), 2.0);
    // Scaling touches the x, y and z columns; entry 15 must stay 1, or the homogeneous divide
    // would cancel the scale.
    EXPECT_NEAR(scene.Model().Values()[15], 1.0, 1e-15);
    EXPECT_NEAR(scene.Model().Values()[5], 2.0 * before[5], 1e-12);
    // The scale is absolute and does not build up: 100 after 200 has to halve the model, not
    // multiply it by 1.
    ASSERT_EQ(scene.SetScale(100), ERR_OK);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(scene.Model().Values()[i], before[i], 1e-12) << i;
    }
    recorder.ClearCalls();
    // NaN is neither above nor below zero, so a check that merely rejects values of zero or less
    // would let it through.
    for (const double refused : {0.0, -50.0, std::nan("")}) {
        EXPECT_EQ(scene.SetScale(refused), ERR_OUT_OF_RANGE);
    }
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(scene.Scale(), 1.0);
}

TEST(GlSceneBase, ResizeReplacesTheContextAndGrowsTheEyeDistance)
{
    RecordingGlApi recorder;
    const ScanInfoBlock header = SceneHeader(1.0, 100, 100, 100);
    CrossPlaneRenderer unattached;
    // A scene that was never attached has no context to replace, and answers with
    // ERR_ALREADY_EXISTS.
    EXPECT_EQ(unattached.ResizeOffscreen(64, 64), ERR_ALREADY_EXISTS);
    CrossPlaneRenderer scene;
    ASSERT_EQ(scene.AttachOffscreen(&header, 100, 50), ERR_OK);
    for (const int16_t plane : {PLANE_A, PLANE_B, PLANE_C}) {
        ASSERT_EQ(scene.SetProjection(plane, 400, 400), ERR_OK);
    }
    // A refused size must leave the attached context in place, because the next resize still has
    // to find surface 1 and replace it.
    EXPECT_EQ(scene.ResizeOffscreen(577, 10), ERR_OUT_OF_RANGE);
    recorder.ClearCalls();
    ASSERT_EQ(scene.ResizeOffscreen(150, 200), ERR_OK);
    // m = max(150 / 100, 200 / 50) = 4; near 2 s m, far (4 s + near) m.
    const double s = std::sqrt(3.0) * 400 * 0.5 + 1.0;
    // With s about 347.41 and m = 4, near is about 2779.3 and far about (1389.6 + 2779.3) * 4 =
    // 16675.7. The new eye distance is their mean, about 9727.5, compared with 1389.6 before.
    const double nearPlane = 2 * s * 4;
    const double farPlane = (4 * s + nearPlane) * 4;
    EXPECT_DOUBLE_EQ(scene.EyeDistance(), (nearPlane + farPlane) / 2);
    // The half-sides again are 0.75 of the viewport: 150 gives 112.5 and 200 gives 150.
    EXPECT_EQ(recorder.CallsNamed("Ortho")[0].args, (std::vector<double>{-112.5, 112.5, -150, 150, nearPlane, farPlane}));
    // A new context starts with identity matrices, so the model has to be loaded into it once.
    EXPECT_EQ(recorder.CallsNamed("MultMatrixd").size(), 1u);
    EXPECT_EQ(scene.ViewportWidth(), 150);
    // Surface 1 is gone; every GL call went to the new surface 2.
    EXPECT_EQ(recorder.CallsNamed("destroySurface")[0].args, (std::vector<double>{1}));
    for (const GlCall& call : recorder.Calls()) {
        // Recorded GL entries begin with a capital, while surface handling such as makeCurrent and
        // destroySurface does not. The latter are left out because some of them belong to the
        // release of surface 1.
        if (std::isupper(static_cast<unsigned char>(call.name[0])) != 0) {
            EXPECT_EQ(call.current, 2) << call.name;
        }
    }
}

}  // namespace
