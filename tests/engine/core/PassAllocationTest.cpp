// Running out of memory during the passes of a prepared engine (the binary
// replaces the global operator new through FailingAllocations), on the calling
// thread alone and with workers: every failure point of a render or of the box
// volumes answers 1108, keeps what the engine showed or held, and leaves an
// engine that renders the same bytes again and is released without waiting on a
// worker that never started.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/render/BoxVolume.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/AllocationThreadsTest.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel::test {
namespace {

// Upper bound on the allocations one pass needs; the loops stop at the first
// success well before it.
constexpr size_t kEnoughAllocations = 4096;
constexpr int32_t kSide = 24;
constexpr int32_t kView = 64;

uint32_t CallWithAllocations(size_t allowed, uint32_t msg, uint32_t cmd, int32_t p0 = 0,
                             int32_t p1 = 0)
{
    Msg3DRequest request{msg, cmd, p0, p1, 0, nullptr};
    Msg3DReply reply{};
    const FailingAllocations failing(allowed);
    return Msg3DPool(&request, &reply);
}

std::vector<uint8_t> EntryImage(uint32_t imageSubCode)
{
    std::vector<uint8_t> image(static_cast<size_t>(kView) * kView, 0);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, imageSubCode, 0, 0, 0, nullptr, image.data()).Result,
              ERR_OK);
    return image;
}

class PassAllocation : public AllocationThreadsTest {
protected:
    // A speckled gradient cube loaded and prepared, every view kView x kView.
    void Prepare()
    {
        std::mt19937 random(7);
        std::vector<uint8_t> speckle(static_cast<size_t>(kSide) * kSide * kSide);
        for (uint8_t& s : speckle) {
            s = static_cast<uint8_t>(random() % 40u);
        }
        const GreyVolume volume =
            MakeVolume(kSide, kSide, kSide, [&](int32_t x, int32_t y, int32_t z) {
                const size_t at =
                    (static_cast<size_t>(z) * kSide + static_cast<size_t>(y)) * kSide +
                    static_cast<size_t>(x);
                return static_cast<uint8_t>(60 + 5 * x + speckle[at]);
            });
        const std::string path = folder_.File("cube.qdr");
        WriteGreyQdr(path, volume);
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
        for (int32_t index = 0; index < 4; ++index) {
            ASSERT_EQ(SetViewSize(index, kView, kView), ERR_OK);
        }
    }

    // The 3D view rendered with 0, 1, 2, ... allocations allowed, then without a
    // limit; the engine released and a new one made to render it again.
    void RenderFirstPassesShortOfMemory()
    {
        constexpr size_t kStartAllocations = 64;
        std::vector<uint8_t> shown;
        for (size_t allowed = 0; allowed < kStartAllocations; ++allowed) {
            SCOPED_TRACE(allowed);
            const uint32_t result =
                CallWithAllocations(allowed, ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, COLOR_SELECT_GREY);
            ASSERT_TRUE(result == ERR_OK || result == ERR_NULL_OBJECT) << result;
            if (result == ERR_OK && shown.empty()) {
                shown = EntryImage(ECC_IMAGE_3D);
            } else if (result == ERR_OK) {
                ASSERT_EQ(EntryImage(ECC_IMAGE_3D), shown);
            }
        }
        ASSERT_FALSE(shown.empty());
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, COLOR_SELECT_GREY).Result, ERR_OK);
        EXPECT_EQ(EntryImage(ECC_IMAGE_3D), shown);
        EXPECT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
        EXPECT_EQ(gEngine, nullptr);

        Prepare();
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, COLOR_SELECT_GREY).Result, ERR_OK);
        EXPECT_EQ(EntryImage(ECC_IMAGE_3D), shown);
    }

private:
    ScratchFolder folder_;
};

TEST_P(PassAllocation, EveryFailurePointOfARenderAnswers1108AndTheEngineRendersTheSameAfter)
{
    Prepare();
    const struct {
        const char* name;
        uint32_t execute;
        int32_t flags;
        int32_t selector;
        uint32_t image;
    } passes[] = {
        {"3D view", ECC_EXECUTE_VIEW, 1, COLOR_SELECT_GREY, ECC_IMAGE_3D},
        {"plane A", ECC_EXECUTE_A, 1, 0, ECC_IMAGE_A},
    };
    // A pass on the calling thread alone may allocate nothing once its images
    // exist: the failures are counted over the table.
    size_t failures = 0;
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.name);
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, pass.execute, pass.flags, pass.selector).Result, ERR_OK);
        const std::vector<uint8_t> expected = EntryImage(pass.image);
        for (size_t allowed = 0; allowed < kEnoughAllocations; ++allowed) {
            SCOPED_TRACE(allowed);
            const uint32_t result =
                CallWithAllocations(allowed, ECM_EXECUTE, pass.execute, pass.flags, pass.selector);
            if (result == ERR_OK) {
                EXPECT_EQ(EntryImage(pass.image), expected);
                break;
            }
            ASSERT_EQ(result, ERR_NULL_OBJECT);
            ++failures;
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, pass.execute, pass.flags, pass.selector).Result,
                      ERR_OK);
            ASSERT_EQ(EntryImage(pass.image), expected);
        }
    }
    EXPECT_GT(failures, 0u);
    EXPECT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    EXPECT_EQ(gEngine, nullptr);
}

// The engine's first parallel pass starts its workers. Memory running out at any
// point of that start, oneTBB's own one-time set-up and its launch of workers
// included, answers 1108 or costs the pass nothing (it runs on the calling
// thread); either way the same image shows once memory is back, the engine is
// released without waiting for a worker that never ran, and a new engine of the
// same process (which must not call into a set-up left half done) shows the same
// image. Only failing passes run between these, so each one meets the start
// where the last one left it.
TEST_P(PassAllocation, FirstPassesOfTheProcessShortOfMemoryEndWell)
{
    Prepare();
    RenderFirstPassesShortOfMemory();
}

// The same for an engine made after an earlier one ran and ended its workers:
// oneTBB is set up, and the new engine's first pass launches workers again.
TEST_P(PassAllocation, FirstPassesOfALaterEngineShortOfMemoryEndWell)
{
    Prepare();
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, COLOR_SELECT_GREY).Result, ERR_OK);
    Prepare();
    RenderFirstPassesShortOfMemory();
}

TEST_P(PassAllocation, EveryFailurePointOfTheBoxVolumesAnswers1108AndKeepsTheOldOnes)
{
    Prepare();
    ASSERT_EQ(Msg3DCall(ECM_EXTRACT_BOX_VOLUMES, 0).Result, ERR_OK);
    std::shared_ptr<BoxVolume> oldFirst;
    std::shared_ptr<BoxVolume> oldSecond;
    ASSERT_EQ(gEngine->GetBoxVolumes(oldFirst, oldSecond), ERR_OK);
    ASSERT_NE(oldFirst, nullptr);
    const std::vector<uint8_t> oldBytes(oldFirst->Data(), oldFirst->Data() + oldFirst->Bytes());
    size_t failures = 0;
    for (size_t allowed = 0; allowed < kEnoughAllocations; ++allowed) {
        SCOPED_TRACE(allowed);
        const uint32_t result = CallWithAllocations(allowed, ECM_EXTRACT_BOX_VOLUMES, 0);
        std::shared_ptr<BoxVolume> first;
        std::shared_ptr<BoxVolume> second;
        ASSERT_EQ(gEngine->GetBoxVolumes(first, second), ERR_OK);
        if (result == ERR_OK) {
            // The same box again: new volumes of the same bytes.
            ASSERT_NE(first, nullptr);
            EXPECT_NE(first, oldFirst);
            EXPECT_EQ(std::vector<uint8_t>(first->Data(), first->Data() + first->Bytes()),
                      oldBytes);
            break;
        }
        ASSERT_EQ(result, ERR_NULL_OBJECT);
        EXPECT_EQ(first, oldFirst);
        EXPECT_EQ(second, oldSecond);
        ++failures;
    }
    EXPECT_GT(failures, 0u);
    EXPECT_LT(failures, kEnoughAllocations);
    EXPECT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
}

INSTANTIATE_TEST_SUITE_P(Threads, PassAllocation, kAllocationThreadCounts);

}  // namespace
}  // namespace quadrel::test
