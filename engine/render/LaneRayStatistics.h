#pragma once
// The ray statistics of MaximumTracker, MinimumPositiveTracker and RaySum kept on
// eight 16-bit sample lanes (SSE2), for rays whose samples come a block of steps
// at a time. None depends on the order of the samples, so folding the lanes into
// the scalar accumulators gives what feeding them one sample at a time gives.

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>

#include "engine/render/ray_accumulators.h"

namespace quadrel {

class LaneRayStatistics {
public:
    // Samples 0..255, one per lane.
    void Add(__m128i samples)
    {
        maximum_ = _mm_max_epi16(maximum_, samples);
        // A zero sample is not positive: it takes the tracker's empty value.
        const __m128i zeros = _mm_cmpeq_epi16(samples, _mm_setzero_si128());
        minimum_ =
            _mm_min_epi16(minimum_, _mm_or_si128(samples, _mm_and_si128(zeros, NoneLanes())));
        sum_ = _mm_add_epi32(sum_, _mm_madd_epi16(samples, _mm_set1_epi16(1)));
    }

    void FoldInto(MaximumTracker& maximum, MinimumPositiveTracker& minimum, RaySum& sum) const
    {
        maximum.Add(Reduce16(maximum_, [](__m128i a, __m128i b) { return _mm_max_epi16(a, b); }));
        const int32_t smallest =
            Reduce16(minimum_, [](__m128i a, __m128i b) { return _mm_min_epi16(a, b); });
        if (smallest != MinimumPositiveTracker::kNone) {
            minimum.Add(smallest);
        }
        __m128i total = _mm_add_epi32(sum_, _mm_srli_si128(sum_, 8));
        total = _mm_add_epi32(total, _mm_srli_si128(total, 4));
        sum.Add(_mm_cvtsi128_si32(total));
    }

private:
    static __m128i NoneLanes() { return _mm_set1_epi16(MinimumPositiveTracker::kNone); }

    template <typename Combine>
    static int32_t Reduce16(__m128i lanes, Combine combine)
    {
        lanes = combine(lanes, _mm_srli_si128(lanes, 8));
        lanes = combine(lanes, _mm_srli_si128(lanes, 4));
        lanes = combine(lanes, _mm_srli_si128(lanes, 2));
        return _mm_extract_epi16(lanes, 0);
    }

    __m128i maximum_ = _mm_setzero_si128();
    __m128i minimum_ = NoneLanes();
    // Four 32-bit partial sums.
    __m128i sum_ = _mm_setzero_si128();
};

}  // namespace quadrel

#endif
