#pragma once
// The one way the engine runs rows of an image, a box or a volume in parallel:
// a oneTBB arena of a fixed number of threads, made by its owner's first pass that
// has rows for more than one thread (one per engine) and reused for every pass
// after it; making the owner starts nothing. A pass hands Run a count of rows and a grain;
// the rows are cut into ranges of at most `grain` rows that idle threads take as
// they come free, so rows of uneven cost still spread over every thread.
//
// Exactness rests on the callers: every row is computed by the same code on
// whichever thread runs it and writes only its own output bytes, and what crosses
// rows is either order-free (a maximum) or summed after the pass on one thread.
//
// A one-thread object starts nothing and runs every range on the calling thread;
// so does one whose workers could not be started. When oneTBB itself fails while
// it starts or runs workers (out of memory), no runner of the process calls it
// again: its one-time set-up may be left half done, and its next caller would wait
// for that forever. Those runners count as one thread from then on.

#include <cstdint>
#include <functional>
#include <memory>

namespace quadrel {

class ParallelRows {
public:
    // Most threads one object runs.
    static constexpr int32_t kMaxThreads = 256;

    // How long the ranges of a pass are.
    enum class Ranges : uint8_t {
        // As the pass asks (its grain).
        AsAsked,
        // One row each, whatever the grain: rows interleave over the threads as
        // finely as they can, which tests of exactness want.
        OneRow,
    };

    // `threads` is clamped to 1..kMaxThreads.
    explicit ParallelRows(int32_t threads, Ranges ranges = Ranges::AsAsked);
    ~ParallelRows();
    ParallelRows(const ParallelRows&) = delete;
    ParallelRows& operator=(const ParallelRows&) = delete;

    // The shared one-thread object, for renderers and filters no engine drives.
    [[nodiscard]] static const ParallelRows& CallingThreadOnly();

    // The cores the process may run on (its affinity mask, at least 1): a count
    // above it would only make threads wait for a core, and oneTBB would hold
    // the workers below it anyway.
    [[nodiscard]] static int32_t UsableCores();

    // The thread count a setting asks for: a whole positive decimal count up to
    // kMaxThreads (1 = the calling thread only); no setting, or anything else (0,
    // negative, not a number, trailing characters, too large), gives
    // UsableCores().
    [[nodiscard]] static int32_t CountFromSetting(const char* setting);

    // The thread count asked for (1 once workers could not be started); the
    // object runs at most as many at once as the process may use (two at least).
    [[nodiscard]] int32_t Threads() const { return threads_; }

    // Calls body(first, end) for ranges [first, end) that together cover 0..rows-1
    // once each, each at most max(grain, 1) rows long, on the calling thread and
    // the object's workers; returns when all have run. No range for rows <= 0.
    // An exception of the body (the first one, when several ranges throw) leaves
    // Run once the ranges under way have ended; ranges not yet begun are skipped.
    // Call it from one thread at a time.
    template <typename Body>
    void Run(int32_t rows, int32_t grain, const Body& body) const
    {
        if (rows <= 0) {
            return;
        }
        const int32_t rangeRows = ranges_ == Ranges::OneRow ? 1 : grain;
        if (rows <= rangeRows || !StartWorkers()) {
            body(int32_t{0}, rows);
            return;
        }
        RunRanges(rows, rangeRows, body);
    }

private:
    struct Arena;

    // Whether the workers run, starting them on the first call that wants them.
    bool StartWorkers() const;
    void RunRanges(int32_t rows, int32_t grain,
                   const std::function<void(int32_t, int32_t)>& body) const;
    void GiveUpWorkers() const;

    // Made by the first pass that wants workers (Run is const for the passes
    // that borrow the runner).
    mutable std::unique_ptr<Arena> arena_;
    mutable int32_t threads_ = 1;
    Ranges ranges_ = Ranges::AsAsked;
};

}  // namespace quadrel
