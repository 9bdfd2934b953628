// The entry: null records, presets, numbers outside the table, messages
// before the controller exists, the entry's command rules and the answers of
// the messages whose views are not drawn yet.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/virtualscan/AllMessages.h"
#include "tests/virtualscan/SweepcastFixture.h"

namespace sweepcast::test {
namespace {

// Sends messages through the library's entry and judges two things: the words of the reply and the
// calls that reached the test engine behind it. Tests that need a controller begin with Create(),
// and the engine's record is then read as the work of the messages under test alone. Reply fields
// start out as kSentinel, so a field still holding it was left alone by the entry. Tables of cases
// pin the result codes, and loops over kAllMessages cover the whole message set.
class EntryTest : public SweepcastTest {};

TEST_F(EntryTest, NullRecordsAnswer1108AndTouchNothing)
{
    // The request is a valid create, so 1108 can only come from the missing record, and a create
    // that slipped through would show up as an engine call.
    Msg2DRequest request{ICM_CREATE_VIRTUALSCAN, 0, 0, 0, 0, 0, nullptr};
    Msg2DReply reply{kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, nullptr};
    EXPECT_EQ(Msg2DPool(nullptr, &reply), 1108);
    // With a null request the code travels in the return value only; even Result in the reply
    // keeps its sentinel.
    EXPECT_EQ(reply.Result, kSentinel);
    EXPECT_EQ(reply.Param0, kSentinel);
    EXPECT_EQ(Msg2DPool(&request, nullptr), 1108);
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(EntryTest, EveryMessageBeforeTheControllerAnswers1108ButCreateAndInit)
{
    for (const uint32_t msg : kAllMessages) {
        const int32_t expected =
            msg == ICM_CREATE_VIRTUALSCAN || msg == ICM_INIT_VIRTUALSCAN ? 1 : 1108;
        // Both pointers are valid, so a 1108 here means the missing controller and not a missing
        // buffer.
        uint8_t buffer[16] = {};
        EXPECT_EQ(Result({.Msg = msg, .Ptr = buffer, .ReplyPtr = buffer}), expected)
            << std::hex << msg;
        // Create and init both leave a controller behind. Without this exit the messages after
        // them in the list would find it and no longer answer 1108.
        if (expected == 1) {
            Send({.Msg = ICM_EXIT_VIRTUALSCAN});
        }
    }
    // Only the create sent anything: ECM_CREATE_ENGINE.
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_CREATE_ENGINE, 0}}));
}

TEST_F(EntryTest, NumbersOutsideTheTableAnswer1101WithPresets)
{
    Create();
    for (const uint32_t msg : {0x12000000u, 0x11000001u, 0x27000000u, 0u, 0xFFFFFFFFu}) {
        int marker = 0;
        const Msg2DReply reply = Send({.Msg = msg, .ReplyPtr = &marker});
        EXPECT_EQ(reply.Result, 1101) << std::hex << msg;
        // A refused number still gets the presets: Aux becomes 1, Param0 and Param1 become 0, and
        // the caller's pointer comes back. Param2 and Param3 are not preset.
        EXPECT_EQ(reply.Aux, 1);
        EXPECT_EQ(reply.Param0, 0);
        EXPECT_EQ(reply.Param1, 0);
        EXPECT_EQ(reply.Param2, kSentinel);
        EXPECT_EQ(reply.Param3, kSentinel);
        EXPECT_EQ(reply.Ptr, &marker);
    }
    // Creating a controller sends ECM_CREATE_ENGINE, so this check relies on Create() leaving an
    // empty record.
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(EntryTest, GarbageReplyComesBackPresetForAMessageWithoutResultWords)
{
    Create();
    // The 4 goes in as the request's Param0 but is not echoed: the reply's Param0 is the preset 0.
    const Msg2DReply reply = Send({.Msg = ICM_SET_LAYOUT_SIZE, .Param0 = 4});
    EXPECT_EQ(reply.Result, 1);
    EXPECT_EQ(reply.Aux, 1);
    EXPECT_EQ(reply.Param0, 0);
    EXPECT_EQ(reply.Param1, 0);
    EXPECT_EQ(reply.Param2, kSentinel);
}

struct CommandRuleCase {
    uint32_t Msg;
    int32_t Cmd;
    int32_t Expected;
};

TEST_F(EntryTest, CommandRules)
{
    Create();
    // A wrong command has two answers. Most rows give 1109, but the three messages with 1101
    // answer as if their number were unknown.
    const CommandRuleCase cases[] = {
        {ICM_GET_INFO, 0x1130, 1},
        {ICM_SET_ANGLE_TABLE, 0x1120, 1},
        {ICM_SET_VOLUME, 0x1130, 1},
        {ICM_GET_OBLIQUE_CONTOUR_4LOAD, 0x1430, 1},
        {ICM_OBLIQUE_MOUSE_DOWN, 0x1430, 1101},
        {ICM_SET_OBLIQUE_OFFSET, 0x1400, 1101},
        {ICM_EXECUTE, 0x1100, 1109},
        {ICM_GET_IMAGE, 0x1102, 1109},
        {ICM_CAMERA_STATE, 0x1230, 1101},
        {ICM_SLICE_ROTATION, 0x1240, 1109},
        {ICM_SLICE_TRANSLATION, 0x1230, 1109},
        {ICM_GET_PLANE_SIZE, 3, 1109},
    };
    for (const CommandRuleCase& c : cases) {
        // Eight bytes suffice because the ICM_GET_IMAGE row is refused for its command; a row that
        // delivers a picture would need a buffer of picture size.
        uint8_t buffer[8] = {};
        EXPECT_EQ(Result({.Msg = c.Msg, .Cmd = c.Cmd, .ReplyPtr = buffer}), c.Expected)
            << std::hex << c.Msg << " cmd " << c.Cmd;
    }
    // Only ICM_EXECUTE's invert flag reached the engine.
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_SET_INVERT, 0, 0}}));
}

struct LaterCase {
    uint32_t Msg;
    int32_t Cmd;
    int32_t Param0;
    int32_t Param1;
    // True passes the palette buffer as both Ptr and ReplyPtr; false passes null for both.
    bool WithPtr;
    int32_t Expected;
};

TEST_F(EntryTest, MessagesOfViewsNotDrawnYet)
{
    Create();
    // Arguments are judged before the answer 1108 is given. For ICM_VCT_INIT, 300 x 200 gets 1108,
    // a side of 0 gets 1110, 577 gets 1111 and an unknown command gets 1109. Magnification accepts
    // 25 to 400 inclusive, so 24 and 401 get 1111.
    const LaterCase cases[] = {
        // VCT.
        {ICM_VCT_INIT, ICC_VCT_CUBE, 576, 576, false, 1108},
        {ICM_VCT_INIT, ICC_VCT_CROSS, 300, 200, false, 1108},
        {ICM_VCT_INIT, ICC_VCT_CROSS, 0, 200, false, 1110},
        {ICM_VCT_INIT, ICC_VCT_CROSS, 200, 577, false, 1111},
        {ICM_VCT_INIT, 0x1330, 256, 256, false, 1109},
        {ICM_VCT_EXIT, 0, 0, 0, false, 1},
        {ICM_VCT_RESIZE, 0, 576, 1, false, 1108},
        {ICM_VCT_RESIZE, 0, -5, 1, false, 1110},
        {ICM_VCT_RESIZE, 0, 600, 600, false, 1111},
        {ICM_VCT_ROTATION, ICC_VCT_AXIS_Z, 10, 0, false, 1108},
        {ICM_VCT_ROTATION, 0x1340, 10, 0, false, 1109},
        {ICM_VCT_MAGNIFICATION, 0, 25, 0, false, 1108},
        {ICM_VCT_MAGNIFICATION, 0, 400, 0, false, 1108},
        {ICM_VCT_MAGNIFICATION, 0, 24, 0, false, 1111},
        {ICM_VCT_MAGNIFICATION, 0, 401, 0, false, 1111},
        {ICM_VCT_MOVE_CROSS, ICC_VCT_PLANE_3, 0, 3, false, 1108},
        {ICM_VCT_MOVE_CROSS, ICC_VCT_FACE_4, 0, 3, false, 1109},
        {ICM_VCT_MOVE_CUBE, ICC_VCT_FACE_6, 0, 3, false, 1108},
        {ICM_VCT_MOVE_CUBE, 0x1370, 0, 3, false, 1109},
        {ICM_VCT_BOUNDARY_STATE, ICC_VCT_BOUNDARY_OFF, 0, 0, false, 1108},
        {ICM_VCT_BOUNDARY_STATE, 0x1330, 0, 0, false, 1109},
        {ICM_VCT_EXECUTE, 0, 0, 0, false, 1108},
        {ICM_GET_VCT_IMAGE, 0, 0, 0, true, 1108},
        {ICM_GET_SLICE_RANGE, ICC_VCT_PLANE_1, 0, 0, true, 1108},
        {ICM_GET_SLICE_RANGE, 0x1300, 0, 0, true, 1109},
        {ICM_SET_VCT_PLANE_DIR, ICC_VCT_FACE_1, 0, 0, false, 1114},
        {ICM_SET_VCT_PLANE_DIR, 0, 0, 0, false, 1109},
        {ICM_SET_VCT_COLOR_PALETTE, 0, 768, 0, true, 1},
        {ICM_SET_VCT_COLOR_PALETTE, 0, 768, 0, false, 1108},
        {ICM_SET_VCT_COLOR_PALETTE, 0, 767, 0, true, 1111},
        // Software renderer.
        {ICM_SWR_INIT, 0, 50, 0, false, 1108},
        {ICM_SWR_EXECUTE, 0, 0, 0, false, 1108},
        {ICM_GET_SWR_IMAGE, ICC_SWR_IMAGE_2, 0, 0, true, 1108},
        {ICM_GET_SWR_IMAGE, 0x1600, 0, 0, true, 1109},
        {ICM_SWR_EXIT, 0, 0, 0, false, 1},
        {ICM_SWR_ROTATION, ICC_SWR_AXIS_Y, 5, 0, false, 1108},
        {ICM_SWR_ROTATION, 0x1640, 5, 0, false, 1109},
        {ICM_SWR_TRANSLATION, ICC_SWR_AXIS_Z, 5, 0, false, 1108},
        {ICM_SWR_TRANSLATION, 0x1210, 5, 0, false, 1109},
        {ICM_SWR_MAGNIFICATION, 0, 100, 0, false, 1108},
        {ICM_SWR_SET_PARAM, 0, 1, 0, false, 1108},
    };
    // Holds the 768 bytes that the accepted palette row announces in Param0.
    std::array<uint8_t, 768> palette{};
    for (const LaterCase& c : cases) {
        void* ptr = c.WithPtr ? palette.data() : nullptr;
        EXPECT_EQ(Result({.Msg = c.Msg, .Cmd = c.Cmd, .Param0 = c.Param0, .Param1 = c.Param1,
                          .Ptr = ptr, .ReplyPtr = ptr}),
                  c.Expected)
            << std::hex << c.Msg << " cmd " << c.Cmd << std::dec << " " << c.Param0 << ", "
            << c.Param1;
    }
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(EntryTest, NoMessageInTheTableAnswers1101AfterCreate)
{
    Create();
    std::array<uint8_t, 16> buffer{};
    for (const uint32_t msg : kAllMessages) {
        // An exit inside the loop would leave later messages without a controller. They would then
        // answer 1108, which also passes the check below and proves nothing.
        if (msg == ICM_EXIT_VIRTUALSCAN || msg == ICM_RELEASE_VIRTUALSCAN) {
            continue;
        }
        // Commands that each row knows.
        int32_t cmd = 0;
        // These three messages answer 1101 to a command outside their range, as CommandRules
        // shows, so each needs a fitting one here to tell that apart from an unknown number.
        if (msg == ICM_CAMERA_STATE) {
            cmd = ICC_CAMERA_STATE_1;
        } else if (msg == ICM_OBLIQUE_MOUSE_DOWN || msg == ICM_SET_OBLIQUE_OFFSET) {
            cmd = 0x1410;
        }
        EXPECT_NE(Result({.Msg = msg, .Cmd = cmd, .Ptr = buffer.data(), .ReplyPtr = buffer.data()}),
                  1101)
            << std::hex << msg;
    }
}

TEST_F(EntryTest, HostileWordsGetResultCodes)
{
    // Extreme parameters and commands, null and valid pointers, for every
    // message: a result code each time (the sanitizers watch the rest).
    constexpr int32_t kWords[] = {std::numeric_limits<int32_t>::min(), -1, 0,
                                  std::numeric_limits<int32_t>::max()};
    // Three bytes per pixel at 576 x 576, or 995328 bytes, leaves room for a colour picture at the
    // display size set below.
    std::vector<uint8_t> buffer(576 * 576 * 3, 0);
    // Read as a double, eight bytes of 0x7F are about 1.4e306: finite, neither infinity nor NaN.
    std::memset(buffer.data(), 0x7F, 8);  // a huge double for the reference size
    Engine().SetImage(std::vector<uint8_t>(576 * 576, 90));
    for (const bool withPointers : {false, true}) {
        for (const int32_t word : kWords) {
            // Each word starts with a new controller, so settings left by one extreme value cannot
            // colour the results of the next.
            Create();
            Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 576, .Param1 = 576});
            for (const uint32_t msg : kAllMessages) {
                if (msg == ICM_EXIT_VIRTUALSCAN || msg == ICM_RELEASE_VIRTUALSCAN) {
                    continue;
                }
                void* ptr = withPointers ? buffer.data() : nullptr;
                // One word fills the command and all four parameters, so the table is run eight
                // times: four words, each without and with pointers.
                const int32_t result = Result({.Msg = msg, .Cmd = word, .Param0 = word, .Param1 = word,
                                               .Param2 = word, .Param3 = word, .Ptr = ptr, .ReplyPtr = ptr});
                // Accepts success or a code from 1101 to 1125 inclusive.
                EXPECT_TRUE(result == 1 || (result > 1100 && result < 1126))
                    << std::hex << msg << std::dec << " word " << word << ": " << result;
            }
            Send({.Msg = ICM_EXIT_VIRTUALSCAN});
        }
    }
}

TEST_F(EntryTest, PostProcessorQueries)
{
    double value = 0.0;
    Create();
    EXPECT_EQ(Result({.Msg = ICM_POSTPROC_QUERY, .Ptr = &value}), 1);
    // The controller exists here, so this 1108 comes from the missing pointer.
    EXPECT_EQ(Result({.Msg = ICM_POSTPROC_QUERY}), 1108);
    EXPECT_EQ(Result({.Msg = ICM_POSTPROC_SET, .Param0 = 9}), 1);
}

}  // namespace
}  // namespace sweepcast::test
