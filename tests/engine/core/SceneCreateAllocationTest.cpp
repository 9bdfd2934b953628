// ECM_SCENE_CREATE running out of memory (the binary replaces the global
// operator new through FailingAllocations): every failure point answers 1108
// and leaves no scene, not even a holder with missing parts; an old scene is
// gone first, on every thread count of the engine. The sanitizer build reports
// any leak.
#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Scene3D.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/AllocationThreadsTest.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using SceneCreateAllocation = test::AllocationThreadsTest;

uint32_t CreateWithAllocations(size_t allowed)
{
    Msg3DRequest request{ECM_SCENE_CREATE, 0, 0, 0, 0, nullptr};
    Msg3DReply reply{};
    const test::FailingAllocations failing(allowed);
    return Msg3DPool(&request, &reply);
}

TEST_P(SceneCreateAllocation, EveryFailurePointAnswers1108AndLeavesNoScene)
{
    constexpr size_t kEnoughAllocations = 256;
    size_t failures = 0;
    for (size_t allowed = 0; allowed < kEnoughAllocations; ++allowed) {
        SCOPED_TRACE(allowed);
        // A live scene before each attempt: the creation replaces it.
        ASSERT_EQ(test::Msg3DCall(ECM_SCENE_CREATE, 0).Result, ERR_OK);
        const uint32_t result = CreateWithAllocations(allowed);
        if (result == ERR_OK) {
            ASSERT_NE(gScene3D, nullptr);
            EXPECT_NE(gScene3D->Manager(), nullptr);
            EXPECT_NE(gScene3D->Model(), nullptr);
            EXPECT_EQ(test::Msg3DCall(ECM_SCENE_NO_OPERATION, 0).Result, ERR_OK);  // the view
            break;
        }
        EXPECT_EQ(result, ERR_NULL_OBJECT);
        EXPECT_EQ(gScene3D, nullptr);
        ++failures;
    }
    // The manager with its contours, the model, the view and the scene each allocate.
    EXPECT_GE(failures, 4u);
    EXPECT_LT(failures, kEnoughAllocations);
}

INSTANTIATE_TEST_SUITE_P(Threads, SceneCreateAllocation, test::kAllocationThreadCounts);

}  // namespace
}  // namespace quadrel
