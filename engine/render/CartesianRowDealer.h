#pragma once
// Row-parallel rendering of the Cartesian ray casters: the view rows of a pass
// (0, stride, 2 x stride, ... below the height) are dealt out in turn to a number
// of shares, one thread each, so that every thread meets the busy middle of the
// view. Rows are independent and each writes only its own image lines, so the
// result does not depend on the share count. A thread that cannot be started
// leaves its share to the calling thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace quadrel {

// Calls renderRow(r) once for every row of the pass and returns the largest value
// it gave (0 for a pass without rows).
template <typename RenderRow>
int32_t DealRows(int32_t height, int32_t stride, int32_t threadCount, const RenderRow& renderRow)
{
    const auto renderShare = [&](int32_t share, int32_t shares) {
        int32_t maximum = 0;
        const int32_t step = shares * stride;
        for (int32_t r = share * stride; r < height; r += step) {
            maximum = std::max(maximum, renderRow(r));
        }
        return maximum;
    };
    const int32_t rowCount = (height + stride - 1) / stride;
    const int32_t shares = std::clamp(threadCount, 1, std::max(rowCount, 1));
    if (shares == 1) {
        return renderShare(0, 1);
    }
    std::vector<int32_t> maxima(static_cast<size_t>(shares), 0);
    std::vector<std::thread> threads;
    std::vector<int32_t> leftOver;
    for (int32_t share = 1; share < shares; ++share) {
        try {
            threads.emplace_back([&renderShare, &maxima, share, shares] {
                maxima[static_cast<size_t>(share)] = renderShare(share, shares);
            });
        } catch (const std::system_error&) {
            leftOver.push_back(share);
        }
    }
    maxima[0] = renderShare(0, shares);
    for (const int32_t share : leftOver) {
        maxima[static_cast<size_t>(share)] = renderShare(share, shares);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return *std::max_element(maxima.begin(), maxima.end());
}

}  // namespace quadrel
