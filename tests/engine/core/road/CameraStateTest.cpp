// The camera hand-over and the orientation forwarding with a recording
// orientation renderer in the engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "tests/engine/core/road/SpyFixture.h"

namespace quadrel::test {
namespace {

class CameraState : public SpyFixture {};

// A capture at zoom 150 % reports 150 and leaves the 3D mode at 112; the
// read returns the zoom and the two offsets (the centre move x 100) and the
// camera record in the Ptr word, and sets the mode 113.
TEST_F(CameraState, CaptureThenRead)
{
    HandOver(16, 16, 16, DATA_CODE_GREY);
    ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_MAGNIFICATION, 0, 150).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_MOVE_PLANE, ECC_AXIS_X, 250, -125, 0).Result, ERR_OK);
    const Msg3DReply capture = Msg3DCall(ECM_CAMERA_STATE, ECC_CAMERA_CAPTURE);
    ASSERT_EQ(capture.Result, ERR_OK);
    EXPECT_EQ(capture.Param0, 150);
    EXPECT_EQ(VolumeEngineProbe::Mode3D(*gEngine), VIEW3D_MODE_CAMERA_PENDING);

    int marker = 0;
    const Msg3DReply read = Msg3DCall(ECM_CAMERA_STATE, ECC_CAMERA_GET, 0, 0, 0, nullptr, &marker);
    ASSERT_EQ(read.Result, ERR_OK);
    EXPECT_EQ(read.Param0, 150);
    EXPECT_NE(read.Param1 | read.Param2, 0);
    EXPECT_NE(read.Ptr, static_cast<void*>(&marker));
    EXPECT_NE(read.Ptr, nullptr);
    EXPECT_EQ(read.Aux, 1u);
    EXPECT_EQ(VolumeEngineProbe::Mode3D(*gEngine), VIEW3D_MODE_CAMERA_READ);
}

TEST_F(CameraState, OrientationSizeReachesTheOrientationRenderer)
{
    HandOver(16, 16, 16, DATA_CODE_GREY);
    ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
    orientationCalls_.clear();
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_SET_SIZE, 0, 120, 90).Result, ERR_OK);
    EXPECT_EQ(orientationCalls_, (std::vector<std::string>{"SetOutputSize 120x90"}));
    orientationCalls_.clear();
    ASSERT_EQ(Msg3DCall(ECM_RESET_VIEW, 0, VIEW3D_MODE_NORMAL).Result, ERR_OK);
    ASSERT_FALSE(orientationCalls_.empty());
    EXPECT_EQ(orientationCalls_.front(), "SaveFrames");
}

}  // namespace
}  // namespace quadrel::test
