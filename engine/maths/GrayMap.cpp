/*
 * Fills a table of 256 whole numbers in three stretches: zeros, a climbing ramp, and a flat tail
 * whose height depends on where the ramp ended.
 */
#include "engine/maths/GrayMap.h"

#include <algorithm>
#include <cstddef>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

constexpr int32_t kLastEntry = 255;
constexpr double kStepPerFactor = 0.00392156862745098;  // 1/255
constexpr int32_t kMinimumTail = 102;                   // trunc((1 - 0.9) x 1024 + 0.5)

}  // namespace

void GrayMap::Build(int32_t low, int32_t high, double, double, double factor)
{
    // 256 is allowed here, so a low above 255 zeroes the whole table and leaves neither ramp nor
    // tail.
    const int32_t rampStart = std::clamp(low, 0, kLastEntry + 1);
    const int32_t rampEnd = std::min(high, kLastEntry);  // inclusive; before rampStart: empty
    std::fill(entries_.begin(), entries_.begin() + rampStart, 0);

    int32_t lastRampEntry = 0;
    double t = 1.0 / 255.0;
    for (int32_t entry = rampStart; entry <= rampEnd; ++entry) {
        // A NaN or runaway factor yields values no int32 holds; those entries become 0
        // instead of an undefined conversion.
        lastRampEntry = TruncToInt32(t * 1024.0 + 0.5).value_or(0);
        entries_[static_cast<size_t>(entry)] = lastRampEntry;
        // With low 10, high 12 and factor 1, t runs 1/255, 2/255, 3/255 and entries 10 to 12
        // become 4, 8, 12; the tail from 13 on is 102.
        t = t + factor * kStepPerFactor;
        if (t >= 1.0) {
            t = 1.0;
        }
    }

    const int32_t tailStart = rampEnd >= rampStart ? rampEnd + 1 : rampStart;
    std::fill(entries_.begin() + tailStart, entries_.end(), std::max(kMinimumTail, lastRampEntry));
}

void GrayMap::CopyTo(int32_t* out) const
{
    if (out == nullptr) {
        return;
    }
    std::copy(entries_.begin(), entries_.end(), out);
}

const std::array<int32_t, 256>& GrayMap::Entries() const
{
    return entries_;
}

}  // namespace quadrel
