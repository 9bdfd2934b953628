// Running out of memory while the cut tool attaches (the binary replaces the
// global operator new through FailingAllocations): the mask answers 1113, a
// channel copy 1108, and the tool keeps what it had, still usable.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/measure/CutMask.h"
#include "quadrel/msg3d.h"
#include "tests/support/FailingAllocations.h"

namespace quadrel {
namespace {

// The outer loop takes a fresh and an already attached tool; the inner one raises the number of
// allocations that succeed until the attach goes through. left = 0 fails on the mask, left = 1 to
// 6 on one of the six channel copies, and left = 7 passes.
TEST(CutMaskAllocationTest, FailedAllocationsRefuseTheAttachAndKeepTheTool)
{
    const std::array<std::vector<uint8_t>, 3> small = {
        std::vector<uint8_t>(64, 1), std::vector<uint8_t>(64, 2), std::vector<uint8_t>(64, 3)};
    // 64 times the bytes and the cells of the small attach, so the tool can't reuse its old mask
    // or copies and has to ask for all seven blocks again.
    const std::array<std::vector<uint8_t>, 3> large = {std::vector<uint8_t>(4096, 4),
                                                       std::vector<uint8_t>(4096, 5),
                                                       std::vector<uint8_t>(4096, 6)};
    // Allocation order: the mask, then working and backup of channels 1, 2, 3.
    for (const bool attachedBefore : {false, true}) {
        bool succeeded = false;
        // The limit of 10 ends the loop even if the attach never succeeds; the check after the
        // loop then reports it.
        for (size_t left = 0; left < 10 && !succeeded; ++left) {
            SCOPED_TRACE((attachedBefore ? "attached, failing after " : "failing after ") +
                         std::to_string(left));
            CutMask cut;
            if (attachedBefore) {
                ASSERT_EQ(cut.AttachImages(small[0], small[1], small[2], 64, 8, 8, 52), ERR_OK);
                ASSERT_EQ(cut.SetToolMode(CUT_TOOL_BOX_INSIDE), ERR_OK);
                ASSERT_EQ(cut.BeginStroke(1.0, 1.0, 2, 2), ERR_OK);
                ASSERT_EQ(cut.EndStroke(2, 2, {}), ERR_OK);
            }
            uint32_t result = 0;
            {
                // The guard lives only for the attach, so that the allocations of gtest and of the
                // checks outside this block aren't refused.
                const test::FailingAllocations failing(left);
                result = cut.AttachImages(large[0], large[1], large[2], 4096, 64, 64, 52);
            }
            if (result == ERR_OK) {
                succeeded = true;
                EXPECT_EQ(left, 7u);
                EXPECT_EQ(cut.Width(), 64);
                continue;
            }
            EXPECT_EQ(result, left == 0 ? ERR_CREATE_FAILED : ERR_NULL_OBJECT);
            if (!attachedBefore) {
                EXPECT_EQ(cut.GetMask(), nullptr);
                continue;
            }
            EXPECT_EQ(cut.Width(), 8);
            EXPECT_EQ(cut.ByteSize(), 64u);
            // Cell (2, 2) is index 18 on a mask 8 wide; its 1 is the cut of the earlier stroke,
            // which must survive the failed attach.
            EXPECT_EQ(cut.GetMask()[2 * 8 + 2], 1);
            EXPECT_TRUE(cut.GetUndoAvailable());
            const uint8_t* current1 = nullptr;
            const uint8_t* current2 = nullptr;
            const uint8_t* current3 = nullptr;
            ASSERT_EQ(cut.GetImages(current1, current2, current3), ERR_OK);
            EXPECT_EQ(std::vector<uint8_t>(current3, current3 + 64), small[2]);
            ASSERT_EQ(cut.BeginStroke(1.0, 1.0, 7, 7), ERR_OK);
            EXPECT_EQ(cut.EndStroke(7, 7, {}), ERR_OK);
        }
        EXPECT_TRUE(succeeded);
    }
}

}  // namespace
}  // namespace quadrel
