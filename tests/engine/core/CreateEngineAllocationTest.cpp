// Running out of memory inside the entry (the binary replaces the global
// operator new through FailingAllocations): every failure point answers 1108
// and leaves no half-made engine or second engine behind (the sanitizer build
// reports any leak), whether the engine runs on the calling thread or with
// workers (an engine starts its workers on its first parallel pass, so making
// one allocates the same on every thread count).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/AllocationThreadsTest.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using test::Msg3DCall;
using CreateEngineAllocation = test::AllocationThreadsTest;

// One entry call during which only `allowed` allocations succeed.
uint32_t CallWithAllocations(size_t allowed, uint32_t msg, uint32_t cmd, void* ptr = nullptr)
{
    Msg3DRequest request{msg, cmd, 0, 0, 0, ptr};
    Msg3DReply reply{};
    const test::FailingAllocations failing(allowed);
    return Msg3DPool(&request, &reply);
}

// Upper bound on the allocations one creation needs; the loops below stop
// at the first success well before it.
constexpr size_t kEnoughAllocations = 64;

TEST_P(CreateEngineAllocation, EveryFailurePointAnswers1108AndLeavesNoEngine)
{
    size_t failures = 0;
    for (size_t allowed = 0; allowed < kEnoughAllocations; ++allowed) {
        SCOPED_TRACE(allowed);
        const uint32_t result = CallWithAllocations(allowed, ECM_CREATE_ENGINE, 0);
        if (result == ERR_OK) {
            ASSERT_NE(gEngine, nullptr);
            EXPECT_NE(gEngine->Document(), nullptr);
            EXPECT_TRUE(gEngine->HasGrayMap());
            EXPECT_TRUE(gEngine->HasVolumeFilter());
            EXPECT_EQ(gEngine->RenderThreads(), GetParam());
            break;
        }
        EXPECT_EQ(result, ERR_NULL_OBJECT);
        EXPECT_EQ(gEngine, nullptr);
        ++failures;
    }
    // The engine, its document, gray map and filter: four allocations.
    EXPECT_EQ(failures, 4u);
}

TEST_P(CreateEngineAllocation, FailedCreateReleasesTheOldEngineFirst)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE).Result, ERR_OK);
    EXPECT_EQ(CallWithAllocations(0, ECM_CREATE_ENGINE, 0), ERR_NULL_OBJECT);
    EXPECT_EQ(gEngine, nullptr);
    EXPECT_EQ(gSecondVolumeEngine, nullptr);
    EXPECT_EQ(gScratchBuffer, nullptr);
    EXPECT_FALSE(gSecondVolumeEngineExists);
}

TEST_P(CreateEngineAllocation, FailedSecondEngineLeavesNothingHalfMade)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    size_t failures = 0;
    for (size_t allowed = 0; allowed < kEnoughAllocations; ++allowed) {
        SCOPED_TRACE(allowed);
        const uint32_t result = CallWithAllocations(allowed, ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE);
        if (result == ERR_OK) {
            EXPECT_TRUE(gSecondVolumeEngineExists);
            EXPECT_NE(gSecondVolumeEngine, nullptr);
            EXPECT_NE(gScratchBuffer, nullptr);
            break;
        }
        EXPECT_EQ(result, ERR_NULL_OBJECT);
        EXPECT_FALSE(gSecondVolumeEngineExists);
        EXPECT_EQ(gSecondVolumeEngine, nullptr);
        EXPECT_EQ(gScratchBuffer, nullptr);
        EXPECT_EQ(gEngine->ViewSnapshotMode(), SNAPSHOT_MODE_ALONE);
        ++failures;
    }
    // The second engine, the scratch buffer, and the second engine's
    // document, gray map, filter and cut mask.
    EXPECT_EQ(failures, 6u);
}

TEST_P(CreateEngineAllocation, FailedFileClearKeepsTheDocument)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES);
    test::FillPattern(block, 81);
    test::WriteSoundFields(block, 0.0);
    ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, block.data()).Result, ERR_OK);

    EXPECT_EQ(CallWithAllocations(0, ECM_FILE_CLEAR, 0), ERR_NULL_OBJECT);
    std::vector<uint8_t> copy(SCAN_INFO_BLOCK_BYTES, 0);
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_SCAN, 0, 0, 0, nullptr, copy.data()).Result, ERR_OK);
    EXPECT_EQ(copy, block);
}

INSTANTIATE_TEST_SUITE_P(Threads, CreateEngineAllocation, test::kAllocationThreadCounts);

}  // namespace
}  // namespace quadrel
