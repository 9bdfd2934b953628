#include "engine/document/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

#include <sched.h>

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

// Set for the whole process once oneTBB failed while it started or ran workers:
// it may have left its one-time set-up half done (an allocation failing inside
// it), and its next caller would then wait for that set-up forever.
std::atomic<bool> gWorkersFailed{false};

}  // namespace

// The arena holds no more threads than the process may run at once (two at
// least): more would only wait for a core. The handle lets the last runner to go
// wait for oneTBB's workers to end, so that a library unloaded after the engine
// (dlclose) leaves no worker running in unmapped code. An arena on which oneTBB
// failed does not wait: a worker it was starting may never run, and the wait for
// it would not end.
struct ParallelRows::Arena {
    explicit Arena(int32_t threads)
        : handle(tbb::attach{}),
          arena(std::min(threads, std::max(tbb::this_task_arena::max_concurrency(), 2)))
    {
        arena.initialize();
    }
    ~Arena()
    {
        arena.terminate();
        if (!failed) {
            static_cast<void>(tbb::finalize(handle, std::nothrow));
        }
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    tbb::task_scheduler_handle handle;
    tbb::task_arena arena;
    bool failed = false;
};

ParallelRows::ParallelRows(int32_t threads, Ranges ranges)
    : threads_(std::clamp(threads, int32_t{1}, kMaxThreads)), ranges_(ranges)
{
}

ParallelRows::~ParallelRows() = default;

const ParallelRows& ParallelRows::CallingThreadOnly()
{
    static const ParallelRows one(1);
    return one;
}

int32_t ParallelRows::UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return std::clamp(CPU_COUNT(&cores), 1, kMaxThreads);
    }
    // A machine of more cores than the fixed set holds: its threads.
    const unsigned int count = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int32_t>(std::min(count, 1u << 20)), int32_t{1}, kMaxThreads);
}

int32_t ParallelRows::CountFromSetting(const char* setting)
{
    if (setting == nullptr) {
        return UsableCores();
    }
    const char* end = setting + std::strlen(setting);
    int32_t count = 0;
    const auto [stop, error] = std::from_chars(setting, end, count);
    if (error != std::errc() || stop != end || count < 1 || count > kMaxThreads) {
        return UsableCores();
    }
    return count;
}

bool ParallelRows::StartWorkers() const
{
    if (arena_ != nullptr) {
        return true;
    }
    if (threads_ == 1) {
        return false;
    }
    if (gWorkersFailed.load()) {
        threads_ = 1;
        return false;
    }
    try {
        // No memory for the holder touches nothing of oneTBB: this pass runs on the
        // calling thread, and the next one tries again.
        arena_.reset(new (std::nothrow) Arena(threads_));
    } catch (const std::exception&) {
        gWorkersFailed = true;
        threads_ = 1;
    }
    return arena_ != nullptr;
}

void ParallelRows::GiveUpWorkers() const
{
    gWorkersFailed = true;
    arena_->failed = true;
    arena_.reset();
    threads_ = 1;
}

void ParallelRows::RunRanges(int32_t rows, int32_t grain,
                             const std::function<void(int32_t, int32_t)>& body) const
{
    const int32_t start = 0;
    int32_t finish = 0;
    // The body's own failure is kept apart from oneTBB's: only oneTBB's gives up
    // the workers.
    std::atomic<bool> bodyFailed{false};
    std::exception_ptr bodyFailure;
    Publish(&start);
    try {
        arena_->arena.execute([&] {
            tbb::parallel_for(
                tbb::blocked_range<int32_t>(0, rows, static_cast<size_t>(std::max(grain, 1))),
                [&](const tbb::blocked_range<int32_t>& range) {
                    Receive(&start);
                    if (!bodyFailed.load(std::memory_order_relaxed)) {
                        try {
                            body(range.begin(), range.end());
                        } catch (...) {
                            if (!bodyFailed.exchange(true)) {
                                bodyFailure = std::current_exception();
                            }
                        }
                    }
                    Publish(&finish);
                },
                tbb::simple_partitioner());
        });
    } catch (...) {
        GiveUpWorkers();
        throw;
    }
    Receive(&finish);
    if (bodyFailure != nullptr) {
        std::rethrow_exception(bodyFailure);
    }
}

}  // namespace quadrel
