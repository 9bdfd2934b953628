// The OH view messages against the recording engine.
#include <gtest/gtest.h>

#include <vector>

#include "tests/virtualscan/SweepcastFixture.h"
#include "virtualscan/OhMessages.h"

namespace sweepcast::test {
namespace {

class OhMessagesTest : public SweepcastTest {};

// Engine messages for a 576 x 400 init, in the order they must go out: release the old state, set
// the size, render. The size words have to match Param0 and Param1 of the requests that are
// compared against this list.
const std::vector<Sent> kInitSequence = {
    {ECM_OH_EXIT, 0}, {ECM_ORIENTATION_SET_SIZE, 0, 576, 400}, {ECM_ORIENTATION_RENDER, 0}};

TEST_F(OhMessagesTest, RenderInitReleasesSizesAndRenders)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_OH_RENDER_INIT, .Param0 = 576, .Param1 = 400}), 1);
    EXPECT_EQ(SentWords(), kInitSequence);
}

// Fails each step of the sequence in turn. The engine's code has to come back unchanged, and the
// steps after the failing one must not be sent.
TEST_F(OhMessagesTest, RenderInitStopsAtTheFirstFailure)
{
    Create();
    for (size_t failing = 0; failing < kInitSequence.size(); ++failing) {
        Engine().ClearCalls();
        Engine().AnswerOnce(kInitSequence[failing].Msg, 0, {.Result = 1113});
        EXPECT_EQ(Result({.Msg = ICM_OH_RENDER_INIT, .Param0 = 576, .Param1 = 400}), 1113);
        // The failing message itself is sent, hence the + 1: with failing = 1 the release and the
        // size message are expected, but not the render.
        EXPECT_EQ(SentWords(),
                  std::vector<Sent>(kInitSequence.begin(),
                                    kInitSequence.begin() + static_cast<std::ptrdiff_t>(failing) + 1));
    }
}

// A zero or negative side answers 1110 and a side that is too large answers 1111. The check comes
// before the first engine message, so a refused size does not even release the current state.
TEST_F(OhMessagesTest, RenderInitRefusesSizesOutsideTheBuffer)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_OH_RENDER_INIT, .Param0 = 0, .Param1 = 576}), 1110);
    EXPECT_EQ(Result({.Msg = ICM_OH_RENDER_INIT, .Param0 = 576, .Param1 = -1}), 1110);
    EXPECT_EQ(Result({.Msg = ICM_OH_RENDER_INIT, .Param0 = 577, .Param1 = 576}), 1111);
    EXPECT_EQ(Result({.Msg = ICM_OH_RENDER_INIT, .Param0 = 100, .Param1 = 100000}), 1111);
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(OhMessagesTest, ExecuteAndImage)
{
    Create();
    std::vector<uint8_t> picture(576 * 576 * 3, 0);
    // Three bytes per pixel, 995328 in all. The engine answers with nines while the caller's
    // buffer starts at zero, so an image that was not delivered would show.
    Engine().Answer(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, {.Bytes = std::vector<uint8_t>(576 * 576 * 3, 9)});
    EXPECT_EQ(Result({.Msg = ICM_OH_EXECUTE}), 1);
    EXPECT_EQ(Result({.Msg = ICM_GET_OH_IMAGE, .ReplyPtr = picture.data()}), 1);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_EXECUTE, 0x150}, {ECM_GET_IMAGE, 0x60}}));
    // The engine gets the caller's own pointer, so the image arrives without an intermediate
    // buffer.
    EXPECT_EQ(Engine().Calls()[1].ReplyPtr, picture.data());
    EXPECT_EQ(picture, std::vector<uint8_t>(576 * 576 * 3, 9)) << "no post-processing";
    Engine().ClearCalls();
    // With no reply buffer the request ends before the engine is asked.
    EXPECT_EQ(Result({.Msg = ICM_GET_OH_IMAGE}), 1108);
    EXPECT_TRUE(Engine().Calls().empty());
    Engine().Answer(ECM_EXECUTE, 0x150, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_OH_EXECUTE}), 1108);
}

TEST_F(OhMessagesTest, OhPictureIsNotPostProcessed)
{
    // Flip and speckle are both switched on, the speckle for slice 0, which is the current slice
    // of a prepared view. A grey image would be changed by both.
    PrepareView(576, 576);
    Result({.Msg = ICM_SET_POST_PROCESSING, .Cmd = MI_POST_FLIPIMAGE_LR, .Param0 = 1});
    Result({.Msg = ICM_SET_POST_PROCESSING, .Cmd = MI_POST_SPECKREST, .Param0 = 1, .Param1 = 0});
    std::vector<uint8_t> pattern(576 * 576 * 3);
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The bytes step by 7 modulo 256, so rows are not symmetric and a left-right flip would
        // change them.
        pattern[i] = static_cast<uint8_t>(i * 7);
    }
    Engine().Answer(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, {.Bytes = pattern});
    std::vector<uint8_t> picture(pattern.size(), 0);
    EXPECT_EQ(Result({.Msg = ICM_GET_OH_IMAGE, .ReplyPtr = picture.data()}), 1);
    EXPECT_EQ(picture, pattern);
    EXPECT_TRUE(Filter().Calls().empty());
}

TEST_F(OhMessagesTest, ExitPassesTheEnginesResult)
{
    Create();
    Engine().Answer(ECM_OH_EXIT, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_OH_EXIT}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_OH_EXIT, 0}}));
}

TEST_F(OhMessagesTest, ReadyAfterASuccessfulInitUntilExit)
{
    // The handlers are called directly on a local controller, because OhReady has to be read
    // between the calls.
    VirtualScanController controller;
    Msg2DReply reply{};
    const Msg2DRequest init{ICM_OH_RENDER_INIT, 0, 300, 300, 0, 0, nullptr};
    Engine().AnswerOnce(ECM_OH_EXIT, 0, {.Result = 1108});
    EXPECT_EQ(OhRenderInit(controller, init, reply), 1108);
    EXPECT_EQ(controller.OhReady, 0) << "a failing release leaves the flag";
    // Here the release and the size message succeed and the last step fails, so the flag must not
    // be set before the render has succeeded.
    Engine().AnswerOnce(ECM_ORIENTATION_RENDER, 0, {.Result = 1113});
    EXPECT_EQ(OhRenderInit(controller, init, reply), 1113);
    EXPECT_EQ(controller.OhReady, 0);
    EXPECT_EQ(OhRenderInit(controller, init, reply), 1);
    EXPECT_EQ(controller.OhReady, 1);
    // The flag is 1 from the successful init. The release fails first, so this init changes
    // nothing and the earlier ready state still counts.
    Engine().AnswerOnce(ECM_OH_EXIT, 0, {.Result = 1108});
    EXPECT_EQ(OhRenderInit(controller, init, reply), 1108);
    EXPECT_EQ(controller.OhReady, 1) << "unchanged by a failing release";
    const Msg2DRequest exit{ICM_OH_EXIT, 0, 0, 0, 0, 0, nullptr};
    EXPECT_EQ(OhExit(controller, exit, reply), 1);
    EXPECT_EQ(controller.OhReady, 0);
}

}  // namespace
}  // namespace sweepcast::test
