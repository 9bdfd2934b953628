// Controller life and the set-up, information and file messages: what each
// sends to the engine and what it answers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tests/virtualscan/SweepcastFixture.h"

namespace sweepcast::test {
namespace {

class SetupMessagesTest : public SweepcastTest {};

// One row of the forwarding table: a view request, and the engine message it has to turn into.
struct ForwardCase {
    uint32_t Msg;
    int32_t Cmd;
    int32_t Param0;
    // The words the engine must receive. Words not given in a row are expected to be zero, so a
    // stray parameter fails the comparison.
    Sent Expected;
    bool PassesPtr;  // the request's Ptr reaches the engine's request Ptr
};

TEST_F(SetupMessagesTest, ForwardingMessagesSendOneEngineMessageAndPassItsResult)
{
    // The view's Cmd selects a different engine code, such as 0x10 for the second angle table.
    // Param0 is passed on in the angle table rows, while saving puts SAVE_MODE_ALL in that place
    // by itself.
    const ForwardCase cases[] = {
        {ICM_SET_SCAN_INFO, 0, 0, {ECM_SET_SCAN_INFO, 0}, true},
        {ICM_SET_USER_INFO, 0, 0, {ECM_SET_USER_INFO, 0}, true},
        {ICM_SET_USER2_INFO, 0, 0, {ECM_SET_USER2_INFO, 0}, true},
        {ICM_SET_ANGLE_TABLE, ICC_ANGLE_TABLE_FIRST, 7, {ECM_SET_ANGLE_TABLE, 0x00, 7}, true},
        {ICM_SET_ANGLE_TABLE, ICC_ANGLE_TABLE_SECOND, 9, {ECM_SET_ANGLE_TABLE, 0x10, 9}, true},
        {ICM_SET_VOLUME, ICC_VOLUME_DATA, 0, {ECM_SET_VOLUME, 0x00}, true},
        {ICM_SET_VOLUME, ICC_VOLUME_DATA2, 0, {ECM_SET_VOLUME, 0x10}, true},
        {ICM_SET_VOLUME, ICC_VOLUME_SLICES, 0, {ECM_SET_VOLUME, 0x20}, true},
        {ICM_FILE_LOAD, 0, 0, {ECM_FILE_LOAD, 0}, true},
        {ICM_FILE_SAVE, 0, 0, {ECM_FILE_SAVE, 0, SAVE_MODE_ALL}, true},
    };
    Create();
    int data = 0;
    for (const ForwardCase& c : cases) {
        // One success and one failure code, so a handler that always answers 1 or turns failures
        // into a code of its own is caught.
        for (const uint32_t engineResult : {1u, 1102u}) {
            // Clears the record so that entry 0 and the count of one belong to this case alone.
            Engine().ClearCalls();
            Engine().Answer(c.Expected.Msg, c.Expected.Cmd, {.Result = engineResult});
            EXPECT_EQ(Result({.Msg = c.Msg, .Cmd = c.Cmd, .Param0 = c.Param0, .Ptr = &data}),
                      static_cast<int32_t>(engineResult));
            ASSERT_EQ(Engine().Calls().size(), 1u);
            EXPECT_EQ(Engine().Calls()[0].Words, c.Expected) << std::hex << c.Msg;
            EXPECT_EQ(Engine().Calls()[0].Ptr, &data);
            // The engine must see a cleared reply, not values left over from an earlier message.
            EXPECT_TRUE(Engine().Calls()[0].ReplyWasZeroed);
        }
    }
}

TEST_F(SetupMessagesTest, CsiModePassesThreeWords)
{
    Create();
    // A failure code is used so that the answer can be told from a plain success.
    Engine().Answer(ECM_CSI_MODE, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_CSI_MODE, .Param0 = 1, .Param1 = 25, .Param2 = 3}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_CSI_MODE, 0, 1, 25, 3}}));
}

TEST_F(SetupMessagesTest, GetInfoBlocksGoToTheCallersBuffer)
{
    Create();
    const std::pair<int32_t, uint32_t> cases[] = {
        {ICC_SCAN_INFO, ECC_INFO_SCAN}, {ICC_USER_INFO, ECC_INFO_USER}, {ICC_USER2_INFO, ECC_INFO_USER2}};
    std::array<uint8_t, 64> buffer{};
    for (const auto& [cmd, sub] : cases) {
        Engine().ClearCalls();
        EXPECT_EQ(Result({.Msg = ICM_GET_INFO, .Cmd = cmd, .ReplyPtr = buffer.data()}), 1);
        ASSERT_EQ(Engine().Calls().size(), 1u);
        EXPECT_EQ(Engine().Calls()[0].Words, (Sent{ECM_GET_INFO, sub}));
        // The block goes straight into the caller's memory, so the pointer itself has to reach the
        // engine.
        EXPECT_EQ(Engine().Calls()[0].ReplyPtr, buffer.data());
    }
}

// Unlike the info blocks, this request returns a pointer: the engine's replacement ends up in the
// reply, and the caller's word is only what the field held before.
TEST_F(SetupMessagesTest, VolumePointerReplacesTheReplysPtrWord)
{
    Create();
    int voxels = 0;
    int callerWord = 0;
    Engine().Answer(ECM_GET_INFO, ECC_INFO_VOLUME_DATA, {.ReplacePtr = &voxels});
    const Msg2DReply reply = Send({.Msg = ICM_GET_INFO, .Cmd = ICC_VOLUME_POINTER, .ReplyPtr = &callerWord});
    EXPECT_EQ(reply.Result, 1);
    EXPECT_EQ(reply.Ptr, &voxels);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_INFO, 0x30}}));

    // This answer sets no replacement and fails, so the caller must get its own pointer back
    // together with the engine's 1108.
    Engine().Answer(ECM_GET_INFO, ECC_INFO_VOLUME_DATA, {.Result = 1108});
    const Msg2DReply unset = Send({.Msg = ICM_GET_INFO, .Cmd = ICC_VOLUME_POINTER, .ReplyPtr = &callerWord});
    EXPECT_EQ(unset.Result, 1108);
    EXPECT_EQ(unset.Ptr, &callerWord);
}

TEST_F(SetupMessagesTest, ScanModeIsStoredAndSentWithEverySlice)
{
    PrepareView(64, 64);
    EXPECT_EQ(Result({.Msg = ICM_SET_VSCAN_MODE, .Param0 = 3}), 1);
    // Storing the mode is not enough: it has to appear in Param2 of the plane move that this slice
    // request sends.
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 0}), 1);
    ASSERT_FALSE(Engine().Calls().empty());
    EXPECT_EQ(Engine().Calls().back().Words.Msg, ECM_MOVE_PLANE);
    EXPECT_EQ(Engine().Calls().back().Words.Param2, 3);
}

// The second create must reach the engine again without replacing the controller, or the settings
// made in between would be lost.
TEST_F(SetupMessagesTest, CreateTwiceSendsCreateEngineEachTimeAndKeepsOneController)
{
    EXPECT_EQ(Result({.Msg = ICM_CREATE_VIRTUALSCAN}), 1);
    EXPECT_EQ(Result({.Msg = ICM_SET_VSCAN_MODE, .Param0 = 5}), 1);
    EXPECT_EQ(Result({.Msg = ICM_CREATE_VIRTUALSCAN}), 1);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_CREATE_ENGINE, 0}, {ECM_CREATE_ENGINE, 0}}));
    // The same controller: the scan mode set before the second create stays.
    double refSize = 50.0;
    // The view is initialised, sized and given its reference size before the slice request, whose
    // plane move then shows the stored mode.
    Result({.Msg = ICM_INIT_MSV});
    Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 8, .Param1 = 8});
    Result({.Msg = ICM_SET_REF_SIZE_MM, .Ptr = &refSize});
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL}), 1);
    EXPECT_EQ(Engine().Calls().back().Words.Param2, 5);
}

// A failed engine create still leaves a controller behind, but the post-processing requests answer
// 1108 until an init supplies what they need.
TEST_F(SetupMessagesTest, FailedCreateEngineLeavesNoPostProcessor)
{
    Engine().AnswerOnce(ECM_CREATE_ENGINE, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_CREATE_VIRTUALSCAN}), 1108);
    // The controller exists, the post-processor does not.
    double value = 0.0;
    EXPECT_EQ(Result({.Msg = ICM_POSTPROC_QUERY, .Ptr = &value}), 1108);
    EXPECT_EQ(Result({.Msg = ICM_POSTPROC_SET}), 1108);
    // Init adds the post-processor without a second create message, so the next request succeeds.
    EXPECT_EQ(Result({.Msg = ICM_INIT_VIRTUALSCAN}), 1);
    EXPECT_EQ(Result({.Msg = ICM_POSTPROC_SET}), 1);
}

TEST_F(SetupMessagesTest, ExitDeletesTheControllerWithoutEngineMessages)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_EXIT_VIRTUALSCAN}), 1);
    EXPECT_TRUE(Engine().Calls().empty());
    // With the controller gone, a layout request answers 1108. The tests use this to see whether
    // one exists.
    EXPECT_EQ(Result({.Msg = ICM_SET_LAYOUT_SIZE}), 1108);
    // The program's reload: exit, init, release, create, init, load.
    EXPECT_EQ(Result({.Msg = ICM_INIT_VIRTUALSCAN}), 1);
    Engine().Answer(ECM_RELEASE_ENGINE, 0, {.Result = 1});
    EXPECT_EQ(Result({.Msg = ICM_RELEASE_VIRTUALSCAN}), 1);
    EXPECT_EQ(Result({.Msg = ICM_SET_LAYOUT_SIZE}), 1108);
    EXPECT_EQ(Result({.Msg = ICM_CREATE_VIRTUALSCAN}), 1);
    EXPECT_EQ(Result({.Msg = ICM_INIT_VIRTUALSCAN}), 1);
    char path[] = "/missing.qdr";
    Engine().Answer(ECM_FILE_LOAD, 0, {.Result = 1102});
    EXPECT_EQ(Result({.Msg = ICM_FILE_LOAD, .Ptr = path}), 1102);
    // Neither the exit nor the two inits send anything; only the release, the create and the load
    // reach the engine.
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_RELEASE_ENGINE, 0},
                                              {ECM_CREATE_ENGINE, 0},
                                              {ECM_FILE_LOAD, 0}}));
}

// The controller is deleted even when the engine's release fails, so the caller gets the failure
// code and cannot go on with the old state.
TEST_F(SetupMessagesTest, ReleasePassesTheEnginesResultAndDeletesTheController)
{
    Create();
    Engine().Answer(ECM_RELEASE_ENGINE, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_RELEASE_VIRTUALSCAN}), 1108);
    EXPECT_EQ(Result({.Msg = ICM_SET_LAYOUT_SIZE}), 1108);
}

TEST_F(SetupMessagesTest, AFreshControllerHasTheDefaults)
{
    PrepareView(16, 16);
    // Both values are moved away from their defaults before the exit, so any that survived would
    // show in the messages of the next controller.
    Result({.Msg = ICM_SET_MAGNIFICATION, .Param0 = 300});
    Result({.Msg = ICM_SET_VSCAN_MODE, .Param0 = 2});
    Result({.Msg = ICM_EXIT_VIRTUALSCAN});
    PrepareView(16, 16);
    Result({.Msg = ICM_SLICE_CONTROL});
    const std::vector<Sent> sent = SentWords();
    // Guards the index size - 2 below; an ASSERT is needed because going on with a shorter list
    // would read outside it.
    ASSERT_GE(sent.size(), 2u);
    // The last slice request sends the magnification and then the plane move. The new controller
    // is back at 100 and at scan mode 0, not at 300 and 2.
    EXPECT_EQ(sent[sent.size() - 2], (Sent{ECM_SET_MAGNIFICATION, 0, 100}));
    EXPECT_EQ(sent.back().Param2, 0);
}

}  // namespace
}  // namespace sweepcast::test
