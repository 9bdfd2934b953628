#include "tests/virtualscan/SweepcastFixture.h"

#include <cstring>
#include <utility>

namespace sweepcast::test {

Msg2DReply Send(const Call& call)
{
    Msg2DRequest request{call.Msg, call.Cmd, call.Param0, call.Param1, call.Param2, call.Param3,
                         call.Ptr};
    // A word the library leaves alone still reads 0x5A5A5A5A, which a test can tell from a written
    // 0.
    Msg2DReply reply{kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, call.ReplyPtr};
    const int32_t returned = Msg2DPool(&request, &reply);
    EXPECT_EQ(returned, reply.Result) << "message 0x" << std::hex << call.Msg;
    return reply;
}

int32_t Result(const Call& call)
{
    return Send(call).Result;
}

void SweepcastTest::SetUp()
{
    Engine().Reset();
    Filter().Reset();
    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    // Drops whatever the exit message itself sent to the engine.
    Engine().Reset();
}

void SweepcastTest::TearDown()
{
    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    Engine().Reset();
    Filter().Reset();
}

void SweepcastTest::Create()
{
    ASSERT_EQ(Result({.Msg = ICM_CREATE_VIRTUALSCAN}), 1);
    Engine().ClearCalls();
}

void SweepcastTest::AnswerGridFlag(double gridFlag)
{
    std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES, 0);
    std::memcpy(block.data() + INFO_GRID_FLAG, &gridFlag, sizeof gridFlag);
    Engine().Answer(ECM_GET_INFO, ECC_INFO_SCAN, {.Bytes = std::move(block)});
}

void SweepcastTest::ExpectFailedPreparationsEnd(uint32_t initMessage)
{
    // The failing step is the last one sent: 1108 stops after one request, 1105 after two.
    const struct {
        uint32_t Cmd;
        uint32_t Result;
        std::vector<Sent> Sends;
    } cases[] = {
        {ECC_PREPARE_AFTER_LOAD, 1108, {{ECM_PREPARE_RENDER, 0x10}}},
        {ECC_PREPARE_RELOAD, 1105, {{ECM_PREPARE_RENDER, 0x10}, {ECM_PREPARE_RENDER, 0x00}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Result);
        Create();
        // The failing attempt uses this answer up, so the second initMessage gets the default
        // ERR_OK.
        Engine().AnswerOnce(ECM_PREPARE_RENDER, c.Cmd, {.Result = c.Result});
        EXPECT_EQ(Result({.Msg = initMessage}), static_cast<int32_t>(c.Result));
        EXPECT_EQ(SentWords(), c.Sends);
        Engine().ClearCalls();
        EXPECT_EQ(Result({.Msg = initMessage}), 1);
        const std::vector<Sent> again = SentWords();
        // Stops here on a short record, since begin() + 3 below would run past its end.
        ASSERT_GE(again.size(), 3u);
        EXPECT_EQ(std::vector<Sent>(again.begin(), again.begin() + 3),
                  (std::vector<Sent>{{ECM_PREPARE_RENDER, 0x10},
                                     {ECM_PREPARE_RENDER, 0x00},
                                     {ECM_GET_INFO, 0x00}}));
        Send({.Msg = ICM_EXIT_VIRTUALSCAN});
        Engine().Reset();
    }
}

void SweepcastTest::PrepareView(int32_t width, int32_t height, double gridFlag)
{
    Create();
    // Scripted before ICM_INIT_MSV, which reads the information block.
    AnswerGridFlag(gridFlag);
    ASSERT_EQ(Result({.Msg = ICM_INIT_MSV}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = width, .Param1 = height}), 1);
    double refSize = 80.0;
    ASSERT_EQ(Result({.Msg = ICM_SET_REF_SIZE_MM, .Ptr = &refSize}), 1);
    Engine().ClearCalls();
}

}  // namespace sweepcast::test
