// The row runner: which thread count a setting asks for (good counts kept, bad
// ones fall back to the machine's threads), that a pass runs every row once in
// ranges no longer than asked, on one thread or many, and that a body's
// exception leaves the pass without costing the runner its workers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/document/ParallelRows.h"

namespace quadrel {
namespace {

TEST(ParallelRowsTest, SettingsGiveTheirCountOrTheMachineThreads)
{
    const int32_t all = ParallelRows::HardwareThreads();
    ASSERT_GE(all, 1);
    const struct {
        const char* setting;
        int32_t expected;
    } cases[] = {
        {nullptr, all},
        {"1", 1},
        {"3", 3},
        {"256", 256},
        {"0", all},
        {"-1", all},
        {"x", all},
        {"", all},
        {"3x", all},
        {" 3", all},
        {"2.5", all},
        {"257", all},
        {"99999999999999999999", all},
        {"+4", all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting == nullptr ? "none" : c.setting);
        EXPECT_EQ(ParallelRows::CountFromSetting(c.setting), c.expected);
    }
}

TEST(ParallelRowsTest, ThreadCountsAreClamped)
{
    EXPECT_EQ(ParallelRows(0).Threads(), 1);
    EXPECT_EQ(ParallelRows(-5).Threads(), 1);
    EXPECT_EQ(ParallelRows(3).Threads(), 3);
    EXPECT_EQ(ParallelRows(1000).Threads(), ParallelRows::kMaxThreads);
    EXPECT_EQ(ParallelRows::CallingThreadOnly().Threads(), 1);
}

TEST(ParallelRowsTest, EveryRowRunsOnceInRangesNoLongerThanAsked)
{
    for (const int32_t threads : {1, 2, 3, 7}) {
        for (const auto ranges : {ParallelRows::Ranges::AsAsked, ParallelRows::Ranges::OneRow}) {
            const ParallelRows runner(threads, ranges);
            for (const int32_t rows : {0, 1, 5, 64, 1001}) {
                for (const int32_t grain : {0, 1, 4, 100}) {
                    SCOPED_TRACE(testing::Message()
                                 << threads << " threads, " << rows << " rows, grain " << grain);
                    std::vector<std::atomic<int32_t>> visits(static_cast<size_t>(rows));
                    std::atomic<int32_t> longest{0};
                    runner.Run(rows, grain, [&](int32_t first, int32_t end) {
                        ASSERT_LT(first, end);
                        int32_t seen = longest.load();
                        while (end - first > seen &&
                               !longest.compare_exchange_weak(seen, end - first)) {
                        }
                        for (int32_t r = first; r < end; ++r) {
                            ++visits[static_cast<size_t>(r)];
                        }
                    });
                    for (const auto& v : visits) {
                        EXPECT_EQ(v.load(), 1);
                    }
                    const int32_t limit =
                        ranges == ParallelRows::Ranges::OneRow ? 1 : std::max(grain, 1);
                    if (threads > 1 && rows > limit) {
                        EXPECT_LE(longest.load(), limit);
                    }
                }
            }
        }
    }
}

// A body that throws: the first exception leaves Run (on the calling thread,
// whichever thread threw), and the runner keeps its thread count and runs the
// next pass in full.
TEST(ParallelRowsTest, ABodysExceptionLeavesThePassAndTheWorkersStay)
{
    for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const ParallelRows runner(threads, ParallelRows::Ranges::OneRow);
        constexpr int32_t kRows = 200;
        for (const int32_t failing : {0, 17, kRows - 1}) {
            SCOPED_TRACE(failing);
            EXPECT_THROW(runner.Run(kRows, 1,
                                    [&](int32_t first, int32_t end) {
                                        if (first <= failing && failing < end) {
                                            throw std::runtime_error("row failed");
                                        }
                                    }),
                         std::runtime_error);
            EXPECT_EQ(runner.Threads(), threads);
            std::vector<std::atomic<int32_t>> visits(static_cast<size_t>(kRows));
            runner.Run(kRows, 1, [&](int32_t first, int32_t end) {
                for (int32_t r = first; r < end; ++r) {
                    ++visits[static_cast<size_t>(r)];
                }
            });
            for (const auto& v : visits) {
                EXPECT_EQ(v.load(), 1);
            }
        }
    }
}

}  // namespace
}  // namespace quadrel
