// The multi-slice view messages: the engine messages each sends, in order,
// with their words, and the state they keep.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

#include "tests/virtualscan/SweepcastFixture.h"

namespace sweepcast::test {
namespace {

// Sends the multi-slice messages to a controller through Result or Send and compares what a
// recording engine received with an expected list. Create gives a bare controller; PrepareView
// gives one with a display size, a reference size and an empty call record. ClearCalls splits
// set-up traffic from the traffic under test, and Answer or AnswerOnce scripts the engine's
// replies. Pan, plane, rotation and magnification are set by one message and observed in a later
// one, often ICM_SLICE_CONTROL, whose expected list SliceSequence builds. Failure tests cut that
// list at the failing message.
class MultiSliceMessagesTest : public SweepcastTest {};

// The bytes stay in host order, which is enough because the double is written and read back in one
// process. The result serves as the Bytes of a scripted engine reply.
std::vector<uint8_t> DoubleBytes(double value)
{
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The int32_t parameter fixes the reply at four bytes, so a literal such as 120 becomes exactly
// one slice count.
std::vector<uint8_t> IntBytes(int32_t value)
{
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The tail that the INIT_MSV lists share. Planes 0, 1 and 2 have sub-codes 0x00, 0x10 and 0x20,
// and the view vectors are read after all three transforms.
const std::vector<Sent> kTransformsAndVectors = {{ECM_UPDATE_TRANSFORM, 0x00, 0},
                                                 {ECM_UPDATE_TRANSFORM, 0x10, 0},
                                                 {ECM_UPDATE_TRANSFORM, 0x20, 0},
                                                 {ECM_GET_VIEW_VECTORS, 0}};

// The first list is taken by value so that it can grow and be returned, which lets a test pass a
// braced list and leaves the shared constants as they are.
std::vector<Sent> Concat(std::vector<Sent> first, const std::vector<Sent>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// No reply is scripted, so the answer to ECM_PREPARE_RENDER 0x10 does not carry the flag 1 that
// the next test sets, and ECM_GET_INFO 0x21 is not sent.
TEST_F(MultiSliceMessagesTest, InitMsvFirstSetUpForAVolumeWithoutTheFlag)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_INIT_MSV}), 1);
    EXPECT_EQ(SentWords(), Concat({{ECM_PREPARE_RENDER, 0x10},
                                   {ECM_PREPARE_RENDER, 0x00},
                                   {ECM_GET_INFO, 0x00},
                                   {ECM_RESET_VIEW, 0, 114}},
                                  kTransformsAndVectors));
    // Sent holds words but no pointers, so reply buffers are checked on the calls. Call 2 is
    // ECM_GET_INFO; call 7 is ECM_GET_VIEW_VECTORS, after four set-up messages and three
    // transforms.
    EXPECT_NE(Engine().Calls()[2].ReplyPtr, nullptr);
    EXPECT_NE(Engine().Calls()[7].ReplyPtr, nullptr);
}

TEST_F(MultiSliceMessagesTest, InitMsvWithTheFlagReadsTheSecondUserBlock)
{
    Create();
    Engine().Answer(ECM_PREPARE_RENDER, 0x10, {.Param0 = 1});
    // This read fails, yet the set-up goes on and INIT_MSV still answers 1, because its result is
    // that of the last message.
    Engine().Answer(ECM_GET_INFO, 0x21, {.Result = 1108});
    Engine().Answer(ECM_GET_VIEW_VECTORS, 0, {.Result = 1});
    EXPECT_EQ(Result({.Msg = ICM_INIT_MSV}), 1);
    EXPECT_EQ(SentWords(), Concat({{ECM_PREPARE_RENDER, 0x10},
                                   {ECM_PREPARE_RENDER, 0x00},
                                   {ECM_GET_INFO, 0x00},
                                   {ECM_GET_INFO, 0x21},
                                   {ECM_RESET_VIEW, 0, 114}},
                                  kTransformsAndVectors));
}

// The preparation and info messages belong to the first set-up alone; the view reset, the
// transforms and the vectors are sent again on the second call.
TEST_F(MultiSliceMessagesTest, InitMsvTwiceRunsTheFirstSetUpOnce)
{
    Create();
    Result({.Msg = ICM_INIT_MSV});
    Engine().ClearCalls();
    // A code other than 1 on the last message tells a passed-on engine result from a constant
    // success.
    Engine().Answer(ECM_GET_VIEW_VECTORS, 0, {.Result = 1111});
    EXPECT_EQ(Result({.Msg = ICM_INIT_MSV}), 1111) << "the last engine result";
    EXPECT_EQ(SentWords(), Concat({{ECM_RESET_VIEW, 0, 114}}, kTransformsAndVectors));
}

// The check sits in the fixture because ICM_OBLIQUE_INIT has to meet it too; the oblique tests
// call it with that message.
TEST_F(MultiSliceMessagesTest, FailedPreparationEndsInitMsvAndKeepsTheFirstSetUp)
{
    ExpectFailedPreparationsEnd(ICM_INIT_MSV);
}

TEST_F(MultiSliceMessagesTest, InitMsvWithCameraModePendingResetsWith113AndTakesPanFromTheCamera)
{
    Create();
    // Just the address of this variable matters: the engine's reply hands it back as a pointer,
    // and the controller writes it to the caller as an integer.
    int camera = 0;
    uintptr_t address = 0;
    Engine().Answer(ECM_CAMERA_STATE, ECC_CAMERA_GET,
                    {.Param0 = 0, .Param1 = 250, .Param2 = -150, .ReplacePtr = &camera});
    ASSERT_EQ(Result({.Msg = ICM_CAMERA_STATE, .Cmd = ICC_CAMERA_STATE_1, .ReplyPtr = &address}), 1);
    EXPECT_EQ(address, reinterpret_cast<uintptr_t>(&camera));
    Engine().ClearCalls();
    EXPECT_EQ(Result({.Msg = ICM_INIT_MSV}), 1);
    EXPECT_EQ(SentWords(), Concat({{ECM_PREPARE_RENDER, 0x10},
                                   {ECM_PREPARE_RENDER, 0x00},
                                   {ECM_GET_INFO, 0x00},
                                   {ECM_RESET_VIEW, 0, 113}},
                                  kTransformsAndVectors));
    // Without a reference size ICM_SLICE_CONTROL would end with 1111 before ECM_MOVE_PLANE, and
    // the pan could not be observed. The camera's 250 and -150 then come back as the pan words in
    // place of the default 187.
    double refSize = 40.0;
    Result({.Msg = ICM_SET_REF_SIZE_MM, .Ptr = &refSize});
    Engine().ClearCalls();
    Result({.Msg = ICM_SLICE_CONTROL});
    EXPECT_EQ(SentWords().back(), (Sent{ECM_MOVE_PLANE, 0x00, 250, -150, 0}));
    EXPECT_EQ(SentWords().front(), (Sent{ECM_RESET_VIEW, 0, 113})) << "the slice reset keeps mode 113";
}

// The reply's Param0 lands in the caller's word. The mode left behind is 112, against 114 by
// default and 113 after ICC_CAMERA_STATE_1.
TEST_F(MultiSliceMessagesTest, CameraStateTwoCapturesAWordAndSendsTheParameterBlock)
{
    Create();
    int32_t word = 0;
    Engine().Answer(ECM_CAMERA_STATE, ECC_CAMERA_CAPTURE, {.Param0 = 77});
    EXPECT_EQ(Result({.Msg = ICM_CAMERA_STATE, .Cmd = ICC_CAMERA_STATE_2, .ReplyPtr = &word}), 1);
    EXPECT_EQ(word, 77);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_CAMERA_STATE, 0x10}, {ECM_SET_PARAM_BLOCK, 0}}));
    EXPECT_NE(Engine().Calls()[1].Ptr, nullptr);
    Engine().ClearCalls();
    // A display size message starts with ECM_RESET_VIEW and needs no reference size, so it is a
    // short way to read the stored mode.
    Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 8, .Param1 = 8});
    EXPECT_EQ(SentWords().front(), (Sent{ECM_RESET_VIEW, 0, 112}));
}

// The null check comes before any engine message, hence the empty record after both commands. A
// failed capture ends the message, so no parameter block follows.
TEST_F(MultiSliceMessagesTest, CameraStateRefusesANullBufferAndPassesEngineFailures)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_CAMERA_STATE, .Cmd = ICC_CAMERA_STATE_1}), 1108);
    EXPECT_EQ(Result({.Msg = ICM_CAMERA_STATE, .Cmd = ICC_CAMERA_STATE_2}), 1108);
    EXPECT_TRUE(Engine().Calls().empty());
    int32_t word = 0;
    Engine().Answer(ECM_CAMERA_STATE, ECC_CAMERA_CAPTURE, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_CAMERA_STATE, .Cmd = ICC_CAMERA_STATE_2, .ReplyPtr = &word}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_CAMERA_STATE, 0x10}}));
}

// One view reset is followed by the same width and height for each of the three views.
TEST_F(MultiSliceMessagesTest, DisplaySizeSendsResetAndThreeViewSizes)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 200, .Param1 = 100}), 1);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_RESET_VIEW, 0, 114},
                                              {ECM_SET_VIEW_SIZE, 0x00, 200, 100},
                                              {ECM_SET_VIEW_SIZE, 0x10, 200, 100},
                                              {ECM_SET_VIEW_SIZE, 0x20, 200, 100}}));
}

TEST_F(MultiSliceMessagesTest, DisplaySizesOutsideTheBuffersAreRefusedBeforeAnyEngineMessage)
{
    Create();
    // Each row is width, height and expected code. A side below 1 gives 1110 and a side above 576
    // gives 1111. The last row breaks both bounds and answers 1110, so the lower bound is tested
    // first.
    const std::array<std::array<int32_t, 3>, 6> cases = {{
        {0, 100, 1110}, {100, 0, 1110}, {-3, 5, 1110}, {577, 100, 1111}, {100, 600, 1111},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1110}}};
    for (const auto& c : cases) {
        EXPECT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = c[0], .Param1 = c[1]}), c[2]);
    }
    EXPECT_TRUE(Engine().Calls().empty());
    // Takes both ends of the allowed range at once: 576 is the largest side and 1 the smallest.
    EXPECT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 576, .Param1 = 1}), 1);
}

// The first size sets pan to 1.875 on both axes. Later sizes multiply each axis by new side / old
// side, here 400 / 200 and 50 / 100.
TEST_F(MultiSliceMessagesTest, PanIsSetAtTheFirstSizeAndScaledAtLaterSizes)
{
    PrepareView(200, 100);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL}), 1);
    // Pan travels as pan x 100, truncated: 187.5 becomes 187, and after the resize 93.75 becomes
    // 93.
    EXPECT_EQ(SentWords().back(), (Sent{ECM_MOVE_PLANE, 0x00, 187, 187, 0}));
    ASSERT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 400, .Param1 = 50}), 1);
    Engine().ClearCalls();
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL}), 1);
    // 1.875 x 2 = 3.75 and 1.875 x 0.5 = 0.9375.
    EXPECT_EQ(SentWords().back(), (Sent{ECM_MOVE_PLANE, 0x00, 375, 93, 0}));
}

TEST_F(MultiSliceMessagesTest, DisplaySizeStopsAtTheFirstFailureAndKeepsTheOldSize)
{
    PrepareView(200, 100);
    // Fails the second of the three view sizes, so the third must not be sent.
    Engine().AnswerOnce(ECM_SET_VIEW_SIZE, 0x10, {.Result = 1111});
    EXPECT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 400, .Param1 = 400}), 1111);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_RESET_VIEW, 0, 114},
                                              {ECM_SET_VIEW_SIZE, 0x00, 400, 400},
                                              {ECM_SET_VIEW_SIZE, 0x10, 400, 400}}));
    Engine().ClearCalls();
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL}), 1);
    // Had the refused 400 x 400 been taken over, pan would have been scaled by 2 and 4, and the
    // words would be 375 and 750.
    EXPECT_EQ(SentWords().back(), (Sent{ECM_MOVE_PLANE, 0x00, 187, 187, 0})) << "pan kept";
}

// The three counts differ, so a count stored under the wrong plane would show in the loop below.
TEST_F(MultiSliceMessagesTest, ReferenceSizeSendsTheSizeAndReadsThreeLastSlices)
{
    Create();
    Engine().Answer(ECM_GET_LAST_SLICE, 0x00, {.Bytes = IntBytes(120)});
    Engine().Answer(ECM_GET_LAST_SLICE, 0x10, {.Bytes = IntBytes(99)});
    Engine().Answer(ECM_GET_LAST_SLICE, 0x20, {.Bytes = IntBytes(0)});
    double refSize = 80.0;
    EXPECT_EQ(Result({.Msg = ICM_SET_REF_SIZE_MM, .Ptr = &refSize}), 1);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_SET_REF_SIZE_MM, 0},
                                              {ECM_GET_LAST_SLICE, 0x00},
                                              {ECM_GET_LAST_SLICE, 0x10},
                                              {ECM_GET_LAST_SLICE, 0x20}}));
    // The pointer is followed after the call has returned, so it has to refer to storage that is
    // still alive then.
    double sent = 0.0;
    std::memcpy(&sent, Engine().Calls()[0].Ptr, sizeof sent);
    EXPECT_EQ(sent, 80.0);

    // count, lowest = trunc(-(count - 1) / 2), highest = trunc((count - 1) / 2)
    const std::array<std::array<int32_t, 3>, 3> expected = {{{120, -59, 59}, {99, -49, 49}, {0, 0, 0}}};
    for (int32_t plane = 0; plane < 3; ++plane) {
        // Starting at -1 makes sure that the 0 expected for plane 2 was really written. Its bounds
        // come from a count of 0: 0.5 and -0.5 both truncate to 0.
        int32_t count = -1;
        const Msg2DReply reply = Send({.Msg = ICM_GET_PLANE_SIZE, .Cmd = plane, .ReplyPtr = &count});
        EXPECT_EQ(reply.Result, 1);
        EXPECT_EQ(count, expected[static_cast<size_t>(plane)][0]);
        EXPECT_EQ(reply.Param0, expected[static_cast<size_t>(plane)][1]);
        EXPECT_EQ(reply.Param1, expected[static_cast<size_t>(plane)][2]);
    }
    EXPECT_EQ(Result({.Msg = ICM_GET_PLANE_SIZE, .Cmd = 0}), 1108);
}

TEST_F(MultiSliceMessagesTest, BadReferenceSizesAreRefusedAndTheOldOneKept)
{
    PrepareView(64, 64);
    // NaN compares false with everything, so a plain test for values at or below 0 would let it
    // through; infinity is positive and needs its own refusal.
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        double value = bad;
        EXPECT_EQ(Result({.Msg = ICM_SET_REF_SIZE_MM, .Ptr = &value}), 1111) << bad;
    }
    EXPECT_EQ(Result({.Msg = ICM_SET_REF_SIZE_MM}), 1108);
    EXPECT_TRUE(Engine().Calls().empty());
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL}), 1);
    double kept = 0.0;
    // Call 2 of a slice sequence is ECM_SET_REF_SIZE_MM. It must point at the 80.0 stored by
    // PrepareView, as the rejected values have gone out of scope.
    std::memcpy(&kept, Engine().Calls()[2].Ptr, sizeof kept);
    EXPECT_EQ(kept, 80.0);
}

// The reference size is checked after the view reset and the first transform, so these two
// messages go out even though the request fails.
TEST_F(MultiSliceMessagesTest, SliceControlBeforeAReferenceSizeAnswers1111)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 3}), 1111);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_RESET_VIEW, 0, 114}, {ECM_UPDATE_TRANSFORM, 0x00}}));
}

// The axis sub-code a slice of reference plane 0, 1, 2 moves along: the
// plane's slice axis, z, x, y on a Cartesian grid and y, x, z on an
// acquisition grid.
constexpr std::array<uint32_t, 3> kCartesianSliceAxes = {ECC_AXIS_Z, ECC_AXIS_X, ECC_AXIS_Y};
// Planes 0 and 2 swap y and z between the grids, while plane 1 moves along x on both. A test on
// plane 1 alone cannot tell the grids apart.
constexpr std::array<uint32_t, 3> kAcquisitionSliceAxes = {ECC_AXIS_Y, ECC_AXIS_X, ECC_AXIS_Z};

// The full sequence of one slice for reference plane `plane`, rotation about
// `axis` by `angle`, orientation renderer following or not.
std::vector<Sent> SliceSequence(int32_t plane, int32_t slice, uint32_t axis, int32_t angle,
                                bool follows, int32_t panX, int32_t panY,
                                const std::array<uint32_t, 3>& moveSub = kCartesianSliceAxes)
{
    const uint32_t planeSub = static_cast<uint32_t>(plane) * 0x10;
    // Tests index into this order: entry 4 is the view angle, the first eight entries do not
    // depend on `follows`, and without it the view vectors are read at entry 8.
    std::vector<Sent> sent = {{ECM_RESET_VIEW, 0, 114},
                              {ECM_UPDATE_TRANSFORM, planeSub},
                              {ECM_SET_REF_SIZE_MM, 0},
                              {ECM_SET_VIEW_VECTORS, 0},
                              {ECM_SET_VIEW_ANGLE, axis, angle},
                              {ECM_UPDATE_TRANSFORM, 0x00},
                              {ECM_UPDATE_TRANSFORM, 0x10},
                              {ECM_UPDATE_TRANSFORM, 0x20}};
    // A following renderer adds two messages, one after the rotation's transforms and one after
    // the translation's, which makes 15 messages in place of 13.
    if (follows) {
        sent.push_back({ECM_ORIENTATION_ROTATE_AXIS, axis, angle});
    }
    sent.push_back({ECM_GET_VIEW_VECTORS, 0});
    sent.push_back({ECM_TRANSLATE_VIEW, moveSub[plane], slice});
    sent.push_back({ECM_UPDATE_TRANSFORM, planeSub});
    if (follows) {
        sent.push_back({ECM_ORIENTATION_ROTATE, 0, slice});
    }
    sent.push_back({ECM_SET_MAGNIFICATION, 0, 100});
    // The pan move closes the sequence, which is why tests read the pan from SentWords().back()
    // and the magnification from the entry before it.
    sent.push_back({ECM_MOVE_PLANE, planeSub, panX, panY, 0});
    return sent;
}

TEST_F(MultiSliceMessagesTest, SliceControlForEachPlaneMovesAlongTheSliceAxisOfTheGrid)
{
    struct Grid {
        double Flag;
        std::array<uint32_t, 3> SliceAxes;
    };
    // Any grid flag but 0.0 is an acquisition grid, as the engine reads it.
    const Grid grids[] = {{kCartesianGrid, kCartesianSliceAxes},
                          {-0.0, kCartesianSliceAxes},
                          {kAcquisitionGrid, kAcquisitionSliceAxes},
                          {0.5, kAcquisitionSliceAxes},
                          {-1.0, kAcquisitionSliceAxes},
                          {std::numeric_limits<double>::quiet_NaN(), kAcquisitionSliceAxes}};
    for (const Grid& grid : grids) {
        for (int32_t plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE(testing::Message() << "grid flag " << grid.Flag << " plane " << plane);
            PrepareView(200, 200, grid.Flag);
            ASSERT_EQ(Result({.Msg = ICM_SET_SELECT_PLANE, .Param0 = plane}), 1);
            EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_SET_SELECT_PLANE, static_cast<uint32_t>(plane) * 0x10}}));
            Engine().ClearCalls();
            EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = -7}), 1);
            // Moving to plane 2 negates pan y.
            EXPECT_EQ(SentWords(), SliceSequence(plane, -7, 0x00, 0, false, 187,
                                                 plane == 2 ? -187 : 187, grid.SliceAxes));
            // Ends this row's controller, so that the next PrepareView builds one that reads the
            // next grid flag and starts on plane 0.
            Send({.Msg = ICM_EXIT_VIRTUALSCAN});
        }
    }
}

// The acquisition volume comes first: a flag left over from it would move plane 0 along y where z
// is expected.
TEST_F(MultiSliceMessagesTest, EachNewControllerReadsTheGridOfItsVolume)
{
    PrepareView(100, 100, kAcquisitionGrid);
    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    PrepareView(100, 100, kCartesianGrid);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 2}), 1);
    EXPECT_EQ(SentWords(), SliceSequence(0, 2, 0x00, 0, false, 187, 187, kCartesianSliceAxes));
}

// Plane 2 moves along y on the Cartesian grid and along z on the acquisition grid. INIT_MSV must
// keep both the plane's sub-code 0x20 and that axis while it resets the pan.
TEST_F(MultiSliceMessagesTest, InitMsvKeepsTheSliceAxisOfTheReferencePlane)
{
    PrepareView(100, 100);
    ASSERT_EQ(Result({.Msg = ICM_SET_SELECT_PLANE, .Param0 = 2}), 1);
    ASSERT_EQ(Result({.Msg = ICM_INIT_MSV}), 1);
    Engine().ClearCalls();
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 6}), 1);
    // INIT_MSV resets pan to 1.875 (pan y is not negated again).
    EXPECT_EQ(SentWords(), SliceSequence(2, 6, 0x00, 0, false, 187, 187));

    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    PrepareView(100, 100, kAcquisitionGrid);
    ASSERT_EQ(Result({.Msg = ICM_SET_SELECT_PLANE, .Param0 = 2}), 1);
    ASSERT_EQ(Result({.Msg = ICM_INIT_MSV}), 1);
    Engine().ClearCalls();
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 6}), 1);
    EXPECT_EQ(SentWords(), SliceSequence(2, 6, 0x00, 0, false, 187, 187, kAcquisitionSliceAxes));
}

TEST_F(MultiSliceMessagesTest, SliceControlWithTheOrientationRendererFollowing)
{
    PrepareView(100, 100);
    // The 5 does not appear in the sequence. What this message changes there is the rotation axis,
    // 0x20 in place of 0x00 with angle 0, and the two added orientation messages.
    ASSERT_EQ(Result({.Msg = ICM_SLICE_ORIENTATION, .Param0 = 5}), 1);
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 4}), 1);
    EXPECT_EQ(SentWords(), SliceSequence(0, 4, 0x20, 0, true, 187, 187));
}

// The pending angle is the step from the previous angle: 45 - 30 = 15 replaces the earlier 30. It
// is sent once, so the second slice gets 0.
TEST_F(MultiSliceMessagesTest, RotationSendsThePendingDifferenceOnce)
{
    PrepareView(100, 100);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_ROTATION, .Cmd = ICC_AXIS_Y, .Param0 = 30}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_ROTATION, .Cmd = ICC_AXIS_Y, .Param0 = 45}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 1}), 1);
    EXPECT_EQ(SentWords(), SliceSequence(0, 1, 0x10, 15, false, 187, 187));
    Engine().ClearCalls();
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 2}), 1);
    EXPECT_EQ(SentWords(), SliceSequence(0, 2, 0x10, 0, false, 187, 187));
    Engine().ClearCalls();
    // The new axis does not count from the y angle: the slice carries -20, not -20 - 45 = -65.
    ASSERT_EQ(Result({.Msg = ICM_SLICE_ROTATION, .Cmd = ICC_AXIS_Z, .Param0 = -20}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 2}), 1);
    EXPECT_EQ(SentWords(), SliceSequence(0, 2, 0x20, -20, false, 187, 187));
}

// The second step is minimum - maximum, which does not fit in 32 bits. The pending angle stops at
// the minimum instead of wrapping to a small positive value.
TEST_F(MultiSliceMessagesTest, RotationWithExtremeAnglesSaturates)
{
    PrepareView(100, 100);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_ROTATION, .Cmd = ICC_AXIS_X, .Param0 = std::numeric_limits<int32_t>::max()}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_ROTATION, .Cmd = ICC_AXIS_X, .Param0 = std::numeric_limits<int32_t>::min()}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL}), 1);
    EXPECT_EQ(SentWords()[4], (Sent{ECM_SET_VIEW_ANGLE, 0x00, std::numeric_limits<int32_t>::min()}));
}

TEST_F(MultiSliceMessagesTest, SliceControlEndsAtAFailingViewVectorMessage)
{
    PrepareView(100, 100);
    Engine().AnswerOnce(ECM_SET_VIEW_VECTORS, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 3}), 1108);
    // One full list serves all three failures. The failing message is itself recorded, so the
    // prefixes end with it: 4 entries for setting the vectors, 3 for the reference size, 9 for
    // reading the vectors.
    std::vector<Sent> full = SliceSequence(0, 3, 0, 0, false, 187, 187);
    EXPECT_EQ(SentWords(), std::vector<Sent>(full.begin(), full.begin() + 4));

    Engine().ClearCalls();
    Engine().AnswerOnce(ECM_SET_REF_SIZE_MM, 0, {.Result = 1111});
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 3}), 1111);
    EXPECT_EQ(SentWords(), std::vector<Sent>(full.begin(), full.begin() + 3));

    Engine().ClearCalls();
    Engine().AnswerOnce(ECM_GET_VIEW_VECTORS, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL, .Param0 = 3}), 1108);
    EXPECT_EQ(SentWords(), std::vector<Sent>(full.begin(), full.begin() + 9));
}

TEST_F(MultiSliceMessagesTest, TranslationMovesPanAndHugePanIsRefused)
{
    PrepareView(100, 100);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_TRANSLATION, .Cmd = ICC_AXIS_X, .Param0 = 10}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_TRANSLATION, .Cmd = ICC_AXIS_Y, .Param0 = -2}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_CONTROL}), 1);
    // 11.875 and -0.125.
    EXPECT_EQ(SentWords().back(), (Sent{ECM_MOVE_PLANE, 0x00, 1187, -12, 0}));
    for (int i = 0; i < 3; ++i) {
        // One such step already puts pan x 100 beyond 32 bits, and three put the pan itself there.
        // The excess is found when the slice is made, before the pan move is sent.
        Result({.Msg = ICM_SLICE_TRANSLATION, .Cmd = ICC_AXIS_X, .Param0 = std::numeric_limits<int32_t>::max()});
    }
    Engine().ClearCalls();
    EXPECT_EQ(Result({.Msg = ICM_SLICE_CONTROL}), 1111);
    EXPECT_NE(SentWords().back().Msg, ECM_MOVE_PLANE);
}

TEST_F(MultiSliceMessagesTest, MagnificationRange)
{
    PrepareView(100, 100);
    EXPECT_EQ(Result({.Msg = ICM_SET_MAGNIFICATION, .Param0 = 99}), 1111);
    EXPECT_EQ(Result({.Msg = ICM_SET_MAGNIFICATION, .Param0 = 401}), 1111);
    EXPECT_TRUE(Engine().Calls().empty());
    // The engine's failure is not passed on: the message answers 1 and the value is kept for later
    // slices.
    Engine().Answer(ECM_SET_MAGNIFICATION, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_SET_MAGNIFICATION, .Param0 = 250}), 1);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_SET_MAGNIFICATION, 0, 250}}));
    // Drops the scripted 1108 and the recorded calls, so the slice below runs to its end.
    Engine().Reset();
    Result({.Msg = ICM_SLICE_CONTROL});
    EXPECT_EQ(SentWords()[SentWords().size() - 2], (Sent{ECM_SET_MAGNIFICATION, 0, 250}));
}

// Planes outside 0 to 2 are refused before the engine hears of them. For a valid plane the
// engine's own failure does not change the answer 1.
TEST_F(MultiSliceMessagesTest, SelectPlaneRange)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_SET_SELECT_PLANE, .Param0 = 3}), 1109);
    EXPECT_EQ(Result({.Msg = ICM_SET_SELECT_PLANE, .Param0 = -1}), 1109);
    EXPECT_TRUE(Engine().Calls().empty());
    Engine().Answer(ECM_SET_SELECT_PLANE, 0x10, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_SET_SELECT_PLANE, .Param0 = 1}), 1);
}

TEST_F(MultiSliceMessagesTest, PositionsAreKeptPerPlane)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_SET_CUR_POSITION, .Cmd = 2, .Param0 = 33}), 1);
    EXPECT_EQ(Result({.Msg = ICM_SET_CUR_POSITION, .Cmd = 5, .Param0 = 44}), 1);
    int32_t position = -1;
    EXPECT_EQ(Result({.Msg = ICM_GET_CUR_POSITION, .Cmd = 2, .ReplyPtr = &position}), 1);
    EXPECT_EQ(position, 33);
    position = -1;
    EXPECT_EQ(Result({.Msg = ICM_GET_CUR_POSITION, .Cmd = 5, .ReplyPtr = &position}), 1);
    // Plane 5 is accepted by both messages, but nothing is written for it: the buffer keeps the -1
    // it started with.
    EXPECT_EQ(position, -1);
    EXPECT_EQ(Result({.Msg = ICM_GET_CUR_POSITION, .Cmd = 0}), 1108);
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(MultiSliceMessagesTest, MillimetresPerPixelTimes1000)
{
    Create();
    // 0.25 and 250.0 are exact in binary, so the scaled value can be compared with plain equality.
    Engine().Answer(ECM_GET_MM_PER_PIXEL, 0, {.Bytes = DoubleBytes(0.25)});
    double value = 0.0;
    EXPECT_EQ(Result({.Msg = ICM_GET_MM_PER_PIXEL, .ReplyPtr = &value}), 1);
    EXPECT_EQ(value, 250.0);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_MM_PER_PIXEL, 0}}));
    Engine().ClearCalls();
    EXPECT_EQ(Result({.Msg = ICM_GET_MM_PER_PIXEL}), 1108);
    EXPECT_TRUE(Engine().Calls().empty());
}

// Unlike the pixel size, this value is passed on unscaled. The single recorded message shows that
// the null request sent nothing.
TEST_F(MultiSliceMessagesTest, ReferenceSizeReadBack)
{
    Create();
    Engine().Answer(ECM_GET_REF_SIZE_MM, 0, {.Bytes = DoubleBytes(12.5)});
    double value = 0.0;
    EXPECT_EQ(Result({.Msg = ICM_GET_REF_SIZE_MM, .ReplyPtr = &value}), 1);
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(Result({.Msg = ICM_GET_REF_SIZE_MM}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_REF_SIZE_MM, 0}}));
}

// The engine's code comes back from loading the geometry, while ICM_EXIT_MSV answers 1 and adds no
// message.
TEST_F(MultiSliceMessagesTest, LoadGeometryAndExit)
{
    Create();
    Engine().Answer(ECM_VIEW_STATE, 0x10, {.Result = 1111});
    EXPECT_EQ(Result({.Msg = ICM_LOAD_GEOMETRY, .Param0 = 4}), 1111);
    EXPECT_EQ(Result({.Msg = ICM_EXIT_MSV}), 1);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_VIEW_STATE, 0x10, 4}}));
}

TEST_F(MultiSliceMessagesTest, ExecuteSendsTheInvertFlagThenThePlane)
{
    Create();
    // These sub-codes start at 0x10, unlike the plane sub-codes of the slice messages, which start
    // at 0x00.
    const std::pair<int32_t, uint32_t> planes[] = {
        {ICC_PLANE_A, 0x10}, {ICC_PLANE_B, 0x20}, {ICC_PLANE_C, 0x30}};
    for (const auto& [cmd, sub] : planes) {
        Engine().ClearCalls();
        EXPECT_EQ(Result({.Msg = ICM_EXECUTE, .Cmd = cmd}), 1);
        EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_SET_INVERT, 0, 0}, {ECM_EXECUTE, sub, 1}}));
    }
    Result({.Msg = ICM_SET_POST_PROCESSING, .Cmd = MI_POST_INVERT, .Param0 = 1});
    Engine().ClearCalls();
    // The result is that of ECM_EXECUTE, the second message; the invert flag has been sent by
    // then.
    Engine().Answer(ECM_EXECUTE, 0x20, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_EXECUTE, .Cmd = ICC_PLANE_B}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_SET_INVERT, 0, 1}, {ECM_EXECUTE, 0x20, 1}}));
}

TEST_F(MultiSliceMessagesTest, GetImageSubCodes)
{
    PrepareView(4, 4);
    // The high digit of the sub-code picks the image and the low digit is 1 for its colour form.
    const std::pair<int32_t, uint32_t> images[] = {{ICC_IMAGE_A, 0x00}, {ICC_COLOR_IMAGE_A, 0x01},
                                                   {ICC_IMAGE_B, 0x10}, {ICC_COLOR_IMAGE_B, 0x11},
                                                   {ICC_IMAGE_C, 0x20}, {ICC_COLOR_IMAGE_C, 0x21}};
    // Sixteen bytes match the 4 x 4 display at one byte per pixel. The engine must get this very
    // pointer, with no buffer in between.
    std::array<uint8_t, 16> buffer{};
    for (const auto& [cmd, sub] : images) {
        Engine().ClearCalls();
        EXPECT_EQ(Result({.Msg = ICM_GET_IMAGE, .Cmd = cmd, .ReplyPtr = buffer.data()}), 1);
        EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_IMAGE, sub, 50}}));
        EXPECT_EQ(Engine().Calls()[0].ReplyPtr, buffer.data());
    }
    Engine().ClearCalls();
    EXPECT_EQ(Result({.Msg = ICM_GET_IMAGE, .Cmd = ICC_IMAGE_A}), 1108);
    Engine().Answer(ECM_GET_IMAGE, 0x10, {.Result = 1109});
    EXPECT_EQ(Result({.Msg = ICM_GET_IMAGE, .Cmd = ICC_IMAGE_B, .ReplyPtr = buffer.data()}), 1109);
}

// The size is accepted without an engine message, even on a controller with no display size.
TEST_F(MultiSliceMessagesTest, LayoutSizeIsOneWord)
{
    Create();
    EXPECT_EQ(Result({.Msg = ICM_SET_LAYOUT_SIZE, .Param0 = 24}), 1);
    EXPECT_TRUE(Engine().Calls().empty());
}

}  // namespace
}  // namespace sweepcast::test
