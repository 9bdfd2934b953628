#pragma once
// How finely render passes cut their rows for the row runner (ParallelRows), and
// the one value a pass gathers across rows. A pass of no more rows than its grain
// runs on the calling thread. A 3D view row casts a ray per pixel and is worth a
// range of its own; lines that sample one point per pixel (planes, boxes, slices,
// display images) go in ranges of about kPointsPerRange points, so a range
// outweighs the cost of handing it to a thread (bench/render_threads measures it).

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace quadrel {

// View rows of a 3D view pass (ray casting).
inline constexpr int32_t kViewRowGrain = 1;
// Sampled points one range of plane, box or image lines holds at least.
inline constexpr int32_t kPointsPerRange = 8192;
// The same for the lines of a section plane, whose points reach far apart into
// the volume and wait on memory: a 128 x 128 tile still makes a range a thread.
inline constexpr int32_t kPlanePointsPerRange = 2048;

// Lines of `lineLength` points in one range.
[[nodiscard]] inline constexpr int32_t LinesPerRange(int32_t lineLength)
{
    return std::max(kPointsPerRange / std::max(lineLength, int32_t{1}), int32_t{1});
}

// Lines of a section plane `lineLength` points wide in one range.
[[nodiscard]] inline constexpr int32_t PlaneLinesPerRange(int32_t lineLength)
{
    return std::max(kPlanePointsPerRange / std::max(lineLength, int32_t{1}), int32_t{1});
}

// Raises `maximum` to at least `value`; the result is the largest value raised,
// whatever the order.
inline void RaiseMaximum(std::atomic<int32_t>& maximum, int32_t value)
{
    int32_t seen = maximum.load(std::memory_order_relaxed);
    while (value > seen && !maximum.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

}  // namespace quadrel
