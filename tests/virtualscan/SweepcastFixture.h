#pragma once
// Calling Msg2DPool against the recording engine: a fixture that starts
// every test without a controller and with an empty script, and a call
// helper whose reply starts with sentinel words.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sweepcast/msg2d.h"
#include "tests/virtualscan/fake/RecordingEngine.h"

namespace sweepcast::test {

inline constexpr int32_t kSentinel = 0x5A5A5A5A;

struct Call {
    uint32_t Msg = 0;
    int32_t Cmd = 0;
    int32_t Param0 = 0;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    int32_t Param3 = 0;
    void* Ptr = nullptr;
    void* ReplyPtr = nullptr;
};

// One call; the reply starts with kSentinel in every word but Ptr.
// Records a failure when the return value differs from the reply's Result.
Msg2DReply Send(const Call& call);
int32_t Result(const Call& call);

class SweepcastTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // CREATE with the engine's answer 1, then a clean call record.
    void Create();
    // CREATE, INIT_MSV (whose information block carries gridFlag), a display
    // size and a reference size: a view ready for slices, with a clean call
    // record.
    void PrepareView(int32_t width, int32_t height, double gridFlag = kCartesianGrid);

    // Grid flags of the information block.
    static constexpr double kCartesianGrid = 0.0;
    static constexpr double kAcquisitionGrid = 1.0;
    // From now on the engine answers the information block read with a block
    // whose grid flag is gridFlag.
    static void AnswerGridFlag(double gridFlag);
    // Sends initMessage, whose first set-up starts with the render
    // preparation, once with each preparation step failing: the after-load
    // preparation (1108) and the reload that answers how the preparation went
    // (1105). Each failure ends the message with its code after that step, and
    // the next initMessage runs the first set-up again.
    void ExpectFailedPreparationsEnd(uint32_t initMessage);

    static RecordingEngine& Engine() { return RecordingEngine::Instance(); }
    static RecordingFilter& Filter() { return RecordingFilter::Instance(); }
    static std::vector<Sent> SentWords() { return Engine().SentWords(); }
};

}  // namespace sweepcast::test
