#include "engine/document/ParallelRows.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace quadrel {

namespace {

// The order oneTBB gives a pass, told to ThreadSanitizer, which cannot see inside
// the library when it is not built for the tool: what the caller wrote before a
// pass happens before every range, and every range before the caller goes on.
// Nothing in other builds.
void Publish([[maybe_unused]] const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#endif
}

void Receive([[maybe_unused]] const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

}  // namespace

// The arena holds no more threads than the process may run at once (two at
// least): more would only wait for a core. The handle lets the last runner to go
// wait for oneTBB's workers to end, so that a library unloaded after the engine
// (dlclose) leaves no worker running in unmapped code.
struct ParallelRows::Arena {
    explicit Arena(int32_t threads)
        : handle(tbb::attach{}),
          arena(std::min(threads, std::max(tbb::this_task_arena::max_concurrency(), 2)))
    {
    }
    ~Arena()
    {
        arena.terminate();
        static_cast<void>(tbb::finalize(handle, std::nothrow));
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    tbb::task_scheduler_handle handle;
    tbb::task_arena arena;
};

ParallelRows::ParallelRows(int32_t threads, Ranges ranges)
    : threads_(std::clamp(threads, int32_t{1}, kMaxThreads)), ranges_(ranges)
{
    if (threads_ == 1) {
        return;
    }
    try {
        auto arena = std::make_unique<Arena>(threads_);
        arena->arena.initialize();
        arena_ = std::move(arena);
    } catch (const std::exception&) {
        // Without workers every pass runs on the calling thread.
        threads_ = 1;
    }
}

ParallelRows::~ParallelRows() = default;

const ParallelRows& ParallelRows::CallingThreadOnly()
{
    static const ParallelRows one(1);
    return one;
}

int32_t ParallelRows::HardwareThreads()
{
    const unsigned int count = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int32_t>(std::min(count, 1u << 20)), int32_t{1}, kMaxThreads);
}

int32_t ParallelRows::CountFromSetting(const char* setting)
{
    if (setting == nullptr) {
        return HardwareThreads();
    }
    const char* end = setting + std::strlen(setting);
    int32_t count = 0;
    const auto [stop, error] = std::from_chars(setting, end, count);
    if (error != std::errc() || stop != end || count < 1 || count > kMaxThreads) {
        return HardwareThreads();
    }
    return count;
}

void ParallelRows::RunRanges(int32_t rows, int32_t grain,
                             const std::function<void(int32_t, int32_t)>& body) const
{
    const int32_t start = 0;
    int32_t finish = 0;
    Publish(&start);
    arena_->arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<int32_t>(0, rows, static_cast<size_t>(std::max(grain, 1))),
            [&](const tbb::blocked_range<int32_t>& range) {
                Receive(&start);
                body(range.begin(), range.end());
                Publish(&finish);
            },
            tbb::simple_partitioner());
    });
    Receive(&finish);
}

}  // namespace quadrel
