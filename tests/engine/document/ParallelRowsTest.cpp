// The row runner: which thread count a setting asks for (good counts kept, bad
// ones fall back to the cores the process may use), that a pass runs every row
// once in ranges no longer than asked, on one thread or many, and that a body's
// exception leaves the pass without costing the runner its workers.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/document/ParallelRows.h"

namespace quadrel {
namespace {

TEST(ParallelRowsTest, SettingsGiveTheirCountOrTheUsableCores)
{
    const int32_t all = ParallelRows::UsableCores();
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

// The first `count` cores of the process's affinity mask; false when it holds
// fewer.
bool FirstCores(int count, cpu_set_t& chosen)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    CPU_ZERO(&chosen);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        return false;
    }
    for (int core = 0; core < CPU_SETSIZE && CPU_COUNT(&chosen) < count; ++core) {
        if (CPU_ISSET(core, &allowed)) {
            CPU_SET(core, &chosen);
        }
    }
    return CPU_COUNT(&chosen) == count;
}

// Limits the process to `cores`, then runs a pass on a runner of the default
// count, each range waiting (30 s at most) until as many threads as cores have
// taken one. 0 when the count and the threads that ran ranges both equal the
// cores, 3 for another count, 4 for other threads.
int DefaultRunnerOnCores(const cpu_set_t& cores)
{
    if (sched_setaffinity(0, sizeof(cores), &cores) != 0) {
        return 2;
    }
    const auto expected = static_cast<size_t>(CPU_COUNT(&cores));
    const ParallelRows runner(ParallelRows::CountFromSetting(nullptr),
                              ParallelRows::Ranges::OneRow);
    std::mutex guard;
    std::set<std::thread::id> threads;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    runner.Run(64, 1, [&](int32_t, int32_t) {
        {
            const std::lock_guard lock(guard);
            threads.insert(std::this_thread::get_id());
        }
        while (std::chrono::steady_clock::now() < deadline) {
            {
                const std::lock_guard lock(guard);
                if (threads.size() >= expected) {
                    return;
                }
            }
            std::this_thread::yield();
        }
    });
    if (runner.Threads() != CPU_COUNT(&cores)) {
        return 3;
    }
    return threads.size() == expected ? 0 : 4;
}

// With no setting the count is the cores the process may use (taskset): one
// core is the calling thread alone, two cores are two threads, and neither
// prints anything (oneTBB warns on stderr when asked for more workers than the
// process has cores). Each case runs in a fresh process, so that oneTBB starts
// under the narrowed mask.
TEST(ParallelRowsDeathTest, TheDefaultCountIsTheCoresTheProcessMayUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int count : {1, 2}) {
        SCOPED_TRACE(count);
        cpu_set_t cores;
        if (!FirstCores(count, cores)) {
            GTEST_SKIP() << "the process may use fewer than " << count << " cores";
        }
        EXPECT_EXIT(std::_Exit(DefaultRunnerOnCores(cores)), ::testing::ExitedWithCode(0), "^$");
    }
}

}  // namespace
}  // namespace quadrel
