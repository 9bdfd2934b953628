#pragma once
// Eight consecutive inside steps of one Cartesian ray sampled at once, one step
// per 16-bit lane (SSE2): the positions and 4-bit weights of the eight steps on
// lanes, the eight voxel pairs of each step gathered into lanes, and all seven
// interpolation steps of the trilinear fetch on the eight lanes together. Each
// lane computes exactly TrilinearFetch4's steps (differences and products fit in
// 16 bits, the shifts are arithmetic), so lane i holds the sample of step i.

#if defined(__SSE2__)

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/render/CartesianRaySteps.h"

namespace quadrel::cartesian_steps {

// Steps per block.
inline constexpr int64_t kStepBlock = 8;

namespace step_block {

// The voxel pairs (x, x + 1) of the eight steps: near or far slice, row y or y + 1.
struct GatheredPairs {
    __m128i nearLow = _mm_setzero_si128();
    __m128i nearHigh = _mm_setzero_si128();
    __m128i farLow = _mm_setzero_si128();
    __m128i farHigh = _mm_setzero_si128();
};

inline int32_t PairAt(const uint8_t* at)
{
    uint16_t pair = 0;
    std::memcpy(&pair, at, 2);
    return pair;
}

// Position of step i on one axis; the sum wraps as the scalar walk's repeated adds do.
inline int32_t Along(int32_t start, int32_t delta, int32_t i)
{
    return static_cast<int32_t>(static_cast<uint32_t>(start) +
                                static_cast<uint32_t>(delta) * static_cast<uint32_t>(i));
}

template <int I>
void GatherStep(GatheredPairs& pairs, const uint8_t* volume, const StepPosition& first,
                const std::array<int32_t, 12>& m, ptrdiff_t rowLength, ptrdiff_t sliceSize)
{
    const StepPosition p{Along(first.x, m[2], I), Along(first.y, m[6], I),
                         Along(first.z, m[10], I)};
    const uint8_t* at = volume + static_cast<ptrdiff_t>(p.x >> 10) +
                        static_cast<ptrdiff_t>(p.y >> 10) * rowLength +
                        static_cast<ptrdiff_t>(p.z >> 10) * sliceSize;
    pairs.nearLow = _mm_insert_epi16(pairs.nearLow, PairAt(at), I);
    pairs.nearHigh = _mm_insert_epi16(pairs.nearHigh, PairAt(at + rowLength), I);
    pairs.farLow = _mm_insert_epi16(pairs.farLow, PairAt(at + sliceSize), I);
    pairs.farHigh = _mm_insert_epi16(pairs.farHigh, PairAt(at + sliceSize + rowLength), I);
}

template <int... I>
GatheredPairs Gather(const uint8_t* volume, const StepPosition& first,
                     const std::array<int32_t, 12>& m, ptrdiff_t rowLength, ptrdiff_t sliceSize,
                     std::integer_sequence<int, I...> /*steps*/)
{
    GatheredPairs pairs;
    (GatherStep<I>(pairs, volume, first, m, rowLength, sliceSize), ...);
    return pairs;
}

// The 4-bit weights (position >> 6) & 15 of the eight steps on one axis.
inline __m128i Weights(int32_t start, int32_t delta)
{
    const __m128i low = _mm_setr_epi32(Along(start, delta, 0), Along(start, delta, 1),
                                       Along(start, delta, 2), Along(start, delta, 3));
    const __m128i high = _mm_add_epi32(low, _mm_set1_epi32(Along(0, delta, 4)));
    const __m128i mask = _mm_set1_epi32(15);
    return _mm_packs_epi32(_mm_and_si128(_mm_srai_epi32(low, 6), mask),
                           _mm_and_si128(_mm_srai_epi32(high, 6), mask));
}

// a - (((a - b) w) >> 4) on every lane.
inline __m128i Lerp(__m128i a, __m128i b, __m128i w)
{
    return _mm_sub_epi16(a, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(a, b), w), 4));
}

// 0xFFFF on the lanes whose eight cell voxels are all non-zero, 0 on the others.
inline __m128i NoZeroVoxel(const GatheredPairs& pairs)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i zeroBytes = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(pairs.nearLow, zero), _mm_cmpeq_epi8(pairs.nearHigh, zero)),
        _mm_or_si128(_mm_cmpeq_epi8(pairs.farLow, zero), _mm_cmpeq_epi8(pairs.farHigh, zero)));
    return _mm_cmpeq_epi16(zeroBytes, zero);
}

}  // namespace step_block

// The samples of steps first .. first + 7 of the ray through `first` (all inside),
// step i on lane i, each 0..255. kZeroTest: a step whose cell holds a voxel of
// value 0 samples 0.
template <bool kZeroTest = false>
__m128i SampleStepBlock(const uint8_t* volume, const StepPosition& first,
                        const CartesianRayCastInputs& in)
{
    const auto& m = in.m;
    const step_block::GatheredPairs pairs = step_block::Gather(
        volume, first, m, in.nx, in.sliceSize, std::make_integer_sequence<int, kStepBlock>());
    const __m128i wa = step_block::Weights(first.y, m[6]);
    const __m128i wb = step_block::Weights(first.x, m[2]);
    const __m128i wc = step_block::Weights(first.z, m[10]);
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    const auto left = [&](__m128i pair) { return _mm_and_si128(pair, lowByte); };
    const auto right = [](__m128i pair) { return _mm_srli_epi16(pair, 8); };
    const __m128i near0 = step_block::Lerp(left(pairs.nearLow), left(pairs.nearHigh), wa);
    const __m128i near1 = step_block::Lerp(right(pairs.nearLow), right(pairs.nearHigh), wa);
    const __m128i far0 = step_block::Lerp(left(pairs.farLow), left(pairs.farHigh), wa);
    const __m128i far1 = step_block::Lerp(right(pairs.farLow), right(pairs.farHigh), wa);
    const __m128i samples = step_block::Lerp(step_block::Lerp(near0, near1, wb),
                                             step_block::Lerp(far0, far1, wb), wc);
    if constexpr (kZeroTest) {
        return _mm_and_si128(samples, step_block::NoZeroVoxel(pairs));
    }
    return samples;
}

}  // namespace quadrel::cartesian_steps

#endif
