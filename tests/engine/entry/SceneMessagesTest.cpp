// The measurement scene's messages through Msg3DPool: every row without a
// scene, with a scene and with a scene and an engine; the creation and the
// destruction; the zoom bounds; a measurement run without an engine up to the
// section, the key contour and the slice range (the picture itself needs GL:
// tests/engine/core/road/SceneImageTest.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Scene3D.h"
#include "quadrel/msg3d.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using test::ExpectedReply;
using test::Msg3DCall;
using test::PointsTo;
using test::ReplyMatches;
using SceneMessages = test::EngineStateTest;

// Sends scene messages through Msg3DCall and checks the reply words and the global gScene3D. A
// table drives single messages through the states without and with a scene, and without and with
// an engine, while the other tests walk through longer sequences. A measurement needs a fixed
// order: create, select an algorithm, run it with a set-up block, allow source images, send the
// angles, compute the contours, then read back. The scene outlives the message that made it, so
// the tests destroy or recreate it where they need a known start.
constexpr uint32_t kOk = ERR_OK;
constexpr uint32_t kMissing = ERR_NULL_OBJECT;

// One row sent with null pointers: its answer with no scene (with or without an engine),
// with a fresh scene and no engine, and with a fresh scene and a fresh engine.
struct SceneRow {
    const char* name;
    uint32_t msg;
    uint32_t cmd;
    int32_t p0;
    // Checked without and with an engine, so an engine alone must not change the answer to a
    // message that lacks its scene.
    uint32_t noScene;
    uint32_t scene;
    // Differs from the scene column in the contour slices row only: without an engine that message
    // answers kMissing, with one it gets as far as finding nothing built.
    uint32_t sceneAndEngine;
};

// The rows do not depend on their order, because the loop rebuilds the state around each send. The
// expected answers are therefore those of an untouched scene: a source image, for example, is
// refused with ERR_ALREADY_EXISTS because no allow came before it. Four rows answer kOk even
// without a scene: create, the measure set, destroy and recompute.
constexpr SceneRow kRows[] = {
    {"create", ECM_SCENE_CREATE, 0, 0, kOk, kOk, kOk},
    {"select algorithm", ECM_SCENE_SELECT_ALGORITHM, 1, 0, kMissing, kOk, kOk},
    {"set-up without block", ECM_SCENE_RUN_ALGORITHM, 0, 0, kMissing, kMissing, kMissing},
    {"allow source image", ECM_SCENE_ALLOW_SOURCE_IMAGE, 0, 0, kMissing, kOk, kOk},
    {"source image before allow", ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, kMissing,
     ERR_ALREADY_EXISTS, ERR_ALREADY_EXISTS},
    {"compute contours unmeasured", ECM_SCENE_COMPUTE_CONTOURS, 0, 0, kMissing,
     ERR_TOO_FEW_CONTOURS, ERR_TOO_FEW_CONTOURS},
    {"start editing", ECM_SCENE_START_EDITING, 0, 0, kMissing, kOk, kOk},
    {"contour value", ECM_SCENE_SET_CONTOUR_VALUE, 0, 5, kMissing, kOk, kOk},
    {"apply edit without record", ECM_SCENE_APPLY_EDIT, 0, 0, kMissing, kMissing, kMissing},
    {"finish edit without record", ECM_SCENE_UPDATE_EDIT, 0, 0, kMissing, kMissing, kMissing},
    {"stop editing", ECM_SCENE_STOP_EDITING, 0, 0, kMissing, kOk, kOk},
    {"section without output", ECM_SCENE_EXPORT_CONTOUR, SCENE_PLANE_Z, 0, kMissing,
     ERR_BAD_PARAMETER, ERR_BAD_PARAMETER},
    {"measure set without record", ECM_SCENE_SET_MEASURE_KIND, 0, 0, kOk, ERR_BAD_PARAMETER,
     ERR_BAD_PARAMETER},
    {"colour without doubles", ECM_SCENE_SET_SURFACE_COLOUR, 0, 0, kMissing, kMissing, kMissing},
    {"destroy", ECM_SCENE_DESTROY, 0, 0, kOk, kOk, kOk},
    {"rotate", ECM_SCENE_ROTATE, 4, 1, kMissing, kOk, kOk},
    {"move model", ECM_SCENE_MOVE_MODEL, 1, 3, kMissing, kOk, kOk},
    {"zoom 0", ECM_SCENE_SET_ZOOM, 0, 0, kMissing, ERR_BAD_PARAMETER, ERR_BAD_PARAMETER},
    {"offscreen side -1", ECM_SCENE_CREATE_OFFSCREEN_VIEW, 0, -1, kMissing, ERR_OUT_OF_RANGE,
     ERR_OUT_OF_RANGE},
    // A fresh engine has no view geometry to give millimetres per pixel.
    {"measurement", ECM_SCENE_GET_MEASUREMENT, 0, 0, kMissing, kMissing, kMissing},
    {"recompute 1025", ECM_SCENE_RECOMPUTE_RESULT, SCENE_UPDATE_RESULTS, 0, kOk, kOk, kOk},
    {"reset all", ECM_SCENE_RESET_ALL, 0, 0, kMissing, kOk, kOk},
    {"display mode 1", ECM_SCENE_SET_DISPLAY_MODE, 1, 0, kMissing, kOk, kOk},
    {"shift in display mode 1", ECM_SCENE_SHIFT_VIEW, 2, 4, kMissing, kMissing, kMissing},
    {"view preset 9", ECM_SCENE_APPLY_VIEW_ROTATION, 9, 0, kMissing, ERR_BAD_INDEX,
     ERR_BAD_INDEX},
    {"rebuild lists", ECM_SCENE_REBUILD_LISTS, 0, 0, kMissing, kOk, kOk},
    {"upload without image", ECM_SCENE_UPLOAD_SLICE_IMAGE, 1, 0, kMissing, kMissing, kMissing},
    {"image region 0 wide", ECM_SCENE_SET_IMAGE_REGION, 1, 0, kMissing, ERR_OUT_OF_RANGE,
     ERR_OUT_OF_RANGE},
    {"no operation", ECM_SCENE_NO_OPERATION, 0, 0, kMissing, kOk, kOk},
    {"profile range without output", ECM_SCENE_GET_CONTOUR_POINTS, 0, 0, kMissing, kMissing,
     kMissing},
    {"profile without plane", ECM_SCENE_EXPORT_MODEL, 0, 0, kMissing, kMissing, kMissing},
    {"profile read without output", ECM_SCENE_GET_CONTOUR_DATA, 0, 0, kMissing, kMissing,
     kMissing},
    {"render kind 4098", ECM_SCENE_SET_RENDER_KIND, SCENE_RENDER_HALF, 0, kMissing, kOk, kOk},
    {"render kind 4099", ECM_SCENE_SET_RENDER_KIND, 4099, 0, kMissing, ERR_BAD_PARAMETER,
     ERR_BAD_PARAMETER},
    {"base zoom 0", ECM_SCENE_SET_DISPLAY_OPTION, 0, 0, kMissing, ERR_BAD_PARAMETER,
     ERR_BAD_PARAMETER},
    {"key contour without output", ECM_SCENE_ADD_RESULT, 0, 0, kMissing, ERR_BAD_PARAMETER,
     ERR_BAD_PARAMETER},
    {"render without surface", ECM_EXECUTE, ECC_EXECUTE_SCENE_MODEL, 0, kMissing, kMissing,
     kMissing},
    {"image without buffer", ECM_GET_IMAGE, ECC_IMAGE_SCENE, 0, kMissing, kMissing, kMissing},
    // With an engine: nothing built, no slices.
    {"contour slices", ECM_SCENE_CONTOUR_SLICES, 0, 0, kMissing, kMissing, ERR_OUT_OF_RANGE},
};

TEST_F(SceneMessages, EveryRowWithAndWithoutSceneAndEngine)
{
    for (const SceneRow& row : kRows) {
        SCOPED_TRACE(row.name);
        for (const bool engine : {false, true}) {
            // Engine and scene are global and survive the previous pass, so both are dropped
            // before the state of this pass is built.
            static_cast<void>(Msg3DCall(ECM_RELEASE_ENGINE, 0));
            static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
            if (engine) {
                ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, kOk);
            }
            // Null goes in for the pointers, so the reply's pointer must come back null whatever
            // the result is.
            EXPECT_TRUE(ReplyMatches(Msg3DCall(row.msg, row.cmd, row.p0, 0),
                                     ExpectedReply{.Result = row.noScene,
                                                   .Ptr = PointsTo(nullptr)}))
                << (engine ? "engine, no scene" : "nothing");
            // The row just sent may have made a scene itself, as create does. Destroying it makes
            // sure that the second send meets a fresh one.
            static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
            ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, kOk);
            EXPECT_TRUE(ReplyMatches(Msg3DCall(row.msg, row.cmd, row.p0, 0),
                                     ExpectedReply{.Result = engine ? row.sceneAndEngine
                                                                    : row.scene,
                                                   .Ptr = PointsTo(nullptr)}))
                << (engine ? "scene and engine" : "scene only");
        }
    }
}

TEST_F(SceneMessages, CreateReplacesTheSceneAndDestroyEndsIt)
{
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, kOk);
    ASSERT_NE(gScene3D, nullptr);
    ASSERT_EQ(Msg3DCall(ECM_SCENE_RECOMPUTE_RESULT, 0x1234).Result, kOk);
    // Sets the run flag, which serves here as the mark of the first scene: had the second create
    // kept the old object, RunEnabled would still be true afterwards.
    ASSERT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, kOk);
    EXPECT_TRUE(gScene3D->RunEnabled());
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0x77).Result, kOk);
    ASSERT_NE(gScene3D, nullptr);
    EXPECT_FALSE(gScene3D->RunEnabled());  // a new scene, the old one destroyed
    EXPECT_EQ(gScene3D->MeasureSet().State, SCENE_STATE_NONE);
    // The release of the engine leaves the scene alone; the camera read-out ends it.
    ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, kOk);
    EXPECT_NE(gScene3D, nullptr);
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, kOk);
    // The call is made for its effect on the scene, so its own answer is left unchecked.
    static_cast<void>(Msg3DCall(ECM_CAMERA_STATE, ECC_CAMERA_GET));
    EXPECT_EQ(gScene3D, nullptr);
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, kOk);
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SCENE_DESTROY, 0), ExpectedReply{}));
    EXPECT_EQ(gScene3D, nullptr);
    // The second destroy finds no scene and must give the same reply as the first, so callers may
    // repeat it.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SCENE_DESTROY, 0), ExpectedReply{}));
}

TEST_F(SceneMessages, ZoomTakesTwentyToFourHundred)
{
    struct Case {
        int32_t percent;
        uint32_t expected;
    };
    // Both messages take the percentage as their first parameter and share the same bounds, so one
    // list of cases serves them. 19 and 20, and 400 and 401, sit on either side of the two limits.
    for (const uint32_t msg : {ECM_SCENE_SET_ZOOM, ECM_SCENE_SET_DISPLAY_OPTION}) {
        for (const Case c : {Case{19, ERR_BAD_PARAMETER}, Case{20, kOk}, Case{400, kOk},
                             Case{401, ERR_BAD_PARAMETER}, Case{-100, ERR_BAD_PARAMETER}}) {
            SCOPED_TRACE(::testing::Message() << std::hex << msg << std::dec << " " << c.percent);
            static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
            // The missing scene is reported before the range is looked at: 19 answers kMissing
            // here and ERR_BAD_PARAMETER once a scene exists.
            EXPECT_EQ(Msg3DCall(msg, 0, c.percent).Result, kMissing);
            ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, kOk);
            EXPECT_EQ(Msg3DCall(msg, 0, c.percent).Result, c.expected);
        }
    }
}

// Algorithm 1 on a 40-pixel circle about (300, 200), 16 points per contour.
void SetUpRun()
{
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, kOk);
    ASSERT_EQ(Msg3DCall(ECM_SCENE_SELECT_ALGORITHM, 1).Result, kOk);
    // Key step 30 and 16 points per contour, then the box corners (260, 160) and (340, 240). Their
    // middle is (300, 200) and half the side is 40, the centre and radius that the measurement
    // test expects back.
    SceneSetupBlock setup{30.0, 16.0, 260.0, 160.0, 340.0, 240.0, 1, 2};
    ASSERT_EQ(Msg3DCall(ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, 0, &setup).Result, kOk);
    // Without this a source image is refused with ERR_ALREADY_EXISTS, so it has to come before the
    // first SendAngle.
    ASSERT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, kOk);
}

uint32_t SendAngle(double angle, std::vector<uint8_t>& image, int32_t width, int32_t height)
{
    // The block points at the caller's own bytes and the message flips their rows in place, which
    // is why the image is taken by non-const reference.
    SceneAngleBlock block{angle, static_cast<double>(width), static_cast<double>(height),
                          image.data()};
    return Msg3DCall(ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, 0, 0, &block).Result;
}

TEST_F(SceneMessages, MeasurementWithoutAnEngine)
{
    SetUpRun();
    // Two pixels wide and three rows high, with distinct values so that a changed row order shows:
    // one flip would give 5, 6, 3, 4, 1, 2. The circle checked below lies far outside such a small
    // picture, so with algorithm 1 it comes from the set-up box and not from the pixels.
    std::vector<uint8_t> image{1, 2, 3, 4, 5, 6};
    // The six key angles of a half turn at step 30. Leaving some out makes the build fail, as the
    // next test shows.
    for (const double angle : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
        ASSERT_EQ(SendAngle(angle, image, 2, 3), kOk);
    }
    // Six flips of a three-row image leave it as it was.
    EXPECT_EQ(image, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(Msg3DCall(ECM_SCENE_COMPUTE_CONTOURS, 0).Result, kOk);
    EXPECT_EQ(gScene3D->Results()[kModelBuiltFlag], 1);

    // The section through the centre normal to z: a circle of radius 40 about (300, 200).
    auto section = std::make_unique<SceneSectionBlock>();
    const Msg3DReply reply =
        Msg3DCall(ECM_SCENE_EXPORT_CONTOUR, SCENE_PLANE_Z, 0, 0, 0, nullptr, section.get());
    EXPECT_TRUE(ReplyMatches(reply, ExpectedReply{.Ptr = PointsTo(section.get())}));
    // The section must hold more points than the 16 of a key contour. The assertion also keeps the
    // loop below from passing on an empty section.
    ASSERT_GT(section->Counts[0], 16.0);
    for (int32_t i = 0; i < static_cast<int32_t>(section->Counts[0]); ++i) {
        EXPECT_NEAR(std::hypot(section->Points[0][2 * i] - 300.0,
                               section->Points[0][2 * i + 1] - 200.0),
                    40.0, 0.4);
    }
    // Key contour 3 (90 degrees) at zoom 200.
    ASSERT_EQ(Msg3DCall(ECM_SCENE_SET_ZOOM, 0, 200).Result, kOk);
    auto contour = std::make_unique<SceneContourBlock>();
    ASSERT_EQ(Msg3DCall(ECM_SCENE_ADD_RESULT, 0, 3, 0, 0, nullptr, contour.get()).Result, kOk);
    EXPECT_EQ(contour->Count, 16.0);
    // Zoom scales about the box centre, not the origin: x stays at 300 while the radius grows from
    // 40 to 80, which puts the first point at (300, 120).
    EXPECT_NEAR(contour->Points[0], 300.0, 1e-9);
    EXPECT_NEAR(contour->Points[1], 200.0 - 80.0, 1e-9);

    // A turn of the model shows in the display mode's reply words.
    ASSERT_EQ(Msg3DCall(ECM_SCENE_ROTATE, 4, 3, 30).Result, kOk);
    // The 30 sent with the turn comes back in Param2, and the other two words stay 0.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SCENE_SET_DISPLAY_MODE, 1),
                             ExpectedReply{.Ptr = PointsTo(nullptr),
                                           .Param0 = test::Is(0),
                                           .Param1 = test::Is(0),
                                           .Param2 = test::Is(30)}));
    SceneProfileRange range{};
    ASSERT_EQ(Msg3DCall(ECM_SCENE_GET_CONTOUR_POINTS, 0, 0, 0, 0, nullptr, &range).Result, kOk);
    // The zoom of 200 set above still applies, so the diameter of 80 reads as 160.
    EXPECT_NEAR(range.High - range.Low, 160.0, 1e-6);
}

TEST_F(SceneMessages, TooFewAnglesAnswer1107)
{
    SetUpRun();
    std::vector<uint8_t> image(4, 0);
    // At key step 30 these fill indices 0, 2 and 4 and leave 1, 3 and 5 without a contour.
    for (const double angle : {0.0, 60.0, 120.0}) {
        ASSERT_EQ(SendAngle(angle, image, 2, 2), kOk);
    }
    EXPECT_EQ(Msg3DCall(ECM_SCENE_COMPUTE_CONTOURS, 0).Result, ERR_TOO_FEW_CONTOURS);
    EXPECT_EQ(gScene3D->Results()[kModelBuiltFlag], 0);
    // The run flag is gone until the next allow.
    EXPECT_EQ(SendAngle(0.0, image, 2, 2), ERR_ALREADY_EXISTS);
    // The run flag is tested before the size: a width of 4097 gets the same answer as a valid one
    // until the next allow, and ERR_BAD_PARAMETER after it.
    EXPECT_EQ(SendAngle(0.0, image, 4097, 2), ERR_ALREADY_EXISTS);
    ASSERT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, kOk);
    // The block claims 4097 x 2 pixels while the vector holds 4 bytes, so the refusal has to rest
    // on the stated size, before a pixel is read.
    EXPECT_EQ(SendAngle(0.0, image, 4097, 2), ERR_BAD_PARAMETER);
}

TEST_F(SceneMessages, SurfaceColourDoublesAreTruncatedAndChecked)
{
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, kOk);
    struct Case {
        double rgb[3];
        uint32_t expected;
    };
    // 255.9 passes because it is cut to 255, where rounding would give 256. NaN and 1e300 have no
    // integer value, and converting them is undefined in C++, so the range has to be checked on
    // the double itself.
    const Case cases[] = {
        {{255.9, 0.0, 12.5}, kOk},
        {{256.0, 0.0, 0.0}, ERR_OUT_OF_RANGE},
        {{-1.0, 0.0, 0.0}, ERR_OUT_OF_RANGE},
        {{std::nan(""), 0.0, 0.0}, ERR_OUT_OF_RANGE},
        {{1e300, 0.0, 0.0}, ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb[0]);
        // The cases are const, so the message is handed a mutable copy.
        double rgb[3] = {c.rgb[0], c.rgb[1], c.rgb[2]};
        EXPECT_EQ(Msg3DCall(ECM_SCENE_SET_SURFACE_COLOUR, 0, 0, 0, 0, rgb).Result, c.expected);
    }
}

}  // namespace
}  // namespace quadrel
