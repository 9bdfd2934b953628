#pragma once
// Row runners of 2, 3 and 7 threads in one-row ranges, made once for the tests
// that render on several thread counts; any other count is the calling thread.

#include <cstdint>

#include "engine/document/ParallelRows.h"

namespace quadrel::test {

[[nodiscard]] inline const ParallelRows& RunnerOf(int32_t threads)
{
    static const ParallelRows two(2, ParallelRows::Ranges::OneRow);
    static const ParallelRows three(3, ParallelRows::Ranges::OneRow);
    static const ParallelRows seven(7, ParallelRows::Ranges::OneRow);
    switch (threads) {
        case 2:
            return two;
        case 3:
            return three;
        case 7:
            return seven;
        default:
            return ParallelRows::CallingThreadOnly();
    }
}

}  // namespace quadrel::test
