#pragma once
// The small fixed-point and single-precision steps every CPU renderer shares:
// the saturating float-to-16-bit conversion of the sample-map and acquisition
// lookups, the reciprocal with one Newton step, the 4-bit interpolation step and
// the trilinear fetch built on it. Each is written once here so that every
// renderer family produces the same bits.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quadrel {

// The angle lookups and the index tables built on them hold 1-based positions:
// table entry j comes out as (j + kLookupIndexBase) in the integer part of its
// 12.4 value, and the renderers use that integer part directly as the stored
// voxel index (entry j therefore reads voxel j + 1). A direction outside the
// table comes out as (count + kLookupIndexBase) x 16.
inline constexpr int32_t kLookupIndexBase = 1;

// Truncates toward zero to 32 bits, then saturates to 16 bits. NaN, the
// infinities and values outside the int32 range become INT32_MIN first, so they
// end up as -32768.
[[nodiscard]] inline int16_t CvttSat16(float value)
{
    constexpr float kTwoPow31 = 2147483648.0f;
    int32_t truncated = INT32_MIN;
    if (value >= -kTwoPow31 && value < kTwoPow31) {
        truncated = static_cast<int32_t>(value);
    }
    if (truncated < INT16_MIN) {
        return INT16_MIN;
    }
    if (truncated > INT16_MAX) {
        return INT16_MAX;
    }
    return static_cast<int16_t>(truncated);
}

// 1/q: the exact single-precision quotient, then one Newton step r + r - (q r) r,
// written once so every caller rounds the same way. RecipNewton(0) is NaN.
[[nodiscard]] inline float RecipNewton(float q)
{
    const float r = 1.0f / q;
    return r + r - (q * r) * r;
}

// One interpolation step with a 4-bit weight (0..15 sixteenths from a toward b):
// a - (((a - b) w) >> 4), the shift arithmetic on the signed difference.
[[nodiscard]] inline int32_t Lerp4(int32_t a, int32_t b, int32_t w)
{
    return a - (((a - b) * w) >> 4);
}

// Trilinear fetch of one byte volume with 4-bit weights. The eight voxels sit at
// base, base + stepA, base + stepB, base + stepA + stepB and the same four at
// + stepC. The interpolation runs first along A (four pairs, weight wa), then
// along B (two pairs, wb), last along C (wc); this order and the shift after each
// product fix the result to the last bit. The result lies in 0..255.
// Cartesian volumes: A = y (row length), B = x (1), C = z (slice size).
// Acquisition volumes: A = line (samples per line), B = sample (1), C = frame.
[[nodiscard]] inline int32_t TrilinearFetch4(const uint8_t* base, ptrdiff_t stepA, ptrdiff_t stepB,
                                             ptrdiff_t stepC, int32_t wa, int32_t wb, int32_t wc)
{
    const uint8_t* near = base;
    const uint8_t* far = base + stepC;
    const int32_t a00 = Lerp4(near[0], near[stepA], wa);
    const int32_t a10 = Lerp4(near[stepB], near[stepB + stepA], wa);
    const int32_t a01 = Lerp4(far[0], far[stepA], wa);
    const int32_t a11 = Lerp4(far[stepB], far[stepB + stepA], wa);
    const int32_t e0 = Lerp4(a00, a10, wb);
    const int32_t e1 = Lerp4(a01, a11, wb);
    return Lerp4(e0, e1, wc);
}

#if defined(__SSE2__)
// The same fetch for volumes whose B neighbours are adjacent bytes (stepB = 1), on
// four 16-bit lanes: the four interpolations along A in one operation, the two along
// B after a pairwise shift of the lanes, the one along C on the scalar pair. Each
// lane computes exactly the scalar step (differences and products fit in 16 bits,
// the shift is arithmetic), so the result equals TrilinearFetch4's.
[[nodiscard]] inline int32_t TrilinearFetch4Lanes(const uint8_t* base, ptrdiff_t stepA,
                                                  ptrdiff_t stepC, int32_t wa, int32_t wb,
                                                  int32_t wc)
{
    uint16_t nearLow = 0;
    uint16_t nearHigh = 0;
    uint16_t farLow = 0;
    uint16_t farHigh = 0;
    std::memcpy(&nearLow, base, 2);
    std::memcpy(&farLow, base + stepC, 2);
    std::memcpy(&nearHigh, base + stepA, 2);
    std::memcpy(&farHigh, base + stepC + stepA, 2);
    const __m128i zero = _mm_setzero_si128();
    // Lanes (i, l): (0, 0), (1, 0), (0, 1), (1, 1) at A = 0 and at A = 1.
    const __m128i low = _mm_unpacklo_epi8(
        _mm_cvtsi32_si128(static_cast<int32_t>(nearLow | (static_cast<uint32_t>(farLow) << 16))),
        zero);
    const __m128i high = _mm_unpacklo_epi8(
        _mm_cvtsi32_si128(static_cast<int32_t>(nearHigh | (static_cast<uint32_t>(farHigh) << 16))),
        zero);
    const __m128i alongA =
        _mm_sub_epi16(low, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(low, high),
                                                          _mm_set1_epi16(static_cast<int16_t>(wa))),
                                          4));
    // Lanes 0 and 2 meet their B neighbours from lanes 1 and 3.
    const __m128i neighbours = _mm_srli_epi32(alongA, 16);
    const __m128i alongB = _mm_sub_epi16(
        alongA, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(alongA, neighbours),
                                               _mm_set1_epi16(static_cast<int16_t>(wb))),
                               4));
    const auto pair = static_cast<uint32_t>(_mm_cvtsi128_si32(alongB));
    const auto e0 = static_cast<int32_t>(static_cast<int16_t>(pair & 0xFFFF));
    const auto e1 = static_cast<int32_t>(static_cast<int16_t>(_mm_extract_epi16(alongB, 2)));
    return Lerp4(e0, e1, wc);
}

// The same fetch of two volumes at one site (same base offset and weights), eight
// lanes at once: lanes 0-3 the first volume, lanes 4-7 the second. Each result
// equals TrilinearFetch4's for its volume.
inline void TrilinearFetch4LanesPair(const uint8_t* first, const uint8_t* second, ptrdiff_t stepA,
                                     ptrdiff_t stepC, int32_t wa, int32_t wb, int32_t wc,
                                     int32_t& firstSample, int32_t& secondSample)
{
    const auto pairOf = [](const uint8_t* at) {
        uint16_t value = 0;
        std::memcpy(&value, at, 2);
        return static_cast<uint32_t>(value);
    };
    const auto lanes = [&](ptrdiff_t offset) {
        const uint32_t a = pairOf(first + offset) | (pairOf(first + offset + stepC) << 16);
        const uint32_t b = pairOf(second + offset) | (pairOf(second + offset + stepC) << 16);
        return _mm_unpacklo_epi8(
            _mm_set_epi32(0, 0, static_cast<int32_t>(b), static_cast<int32_t>(a)),
            _mm_setzero_si128());
    };
    const __m128i low = lanes(0);
    const __m128i high = lanes(stepA);
    const __m128i alongA =
        _mm_sub_epi16(low, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(low, high),
                                                          _mm_set1_epi16(static_cast<int16_t>(wa))),
                                          4));
    const __m128i neighbours = _mm_srli_epi32(alongA, 16);
    const __m128i alongB = _mm_sub_epi16(
        alongA, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(alongA, neighbours),
                                               _mm_set1_epi16(static_cast<int16_t>(wb))),
                               4));
    const auto lane = [&](int index) {
        return static_cast<int32_t>(static_cast<int16_t>(index == 0   ? _mm_extract_epi16(alongB, 0)
                                                         : index == 2 ? _mm_extract_epi16(alongB, 2)
                                                         : index == 4
                                                             ? _mm_extract_epi16(alongB, 4)
                                                             : _mm_extract_epi16(alongB, 6)));
    };
    firstSample = Lerp4(lane(0), lane(2), wc);
    secondSample = Lerp4(lane(4), lane(6), wc);
}
#endif

}  // namespace quadrel
