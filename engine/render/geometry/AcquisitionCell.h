#pragma once
// What every acquisition mapping policy gives for a group of four points, and
// the interpolation cell that reads it: any byte volume of the acquisition's
// layout at the base offset and weights, through the shared trilinear fetch
// (along the lines, then the samples, then the frames).

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render/NumericsToolkit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quadrel {

// The mapping of one group of four points.
struct MappedGroup4 {
    std::array<bool, 4> inside{};
    std::array<int64_t, 4> offset{};
    std::array<int32_t, 4> lineWeight{};
    std::array<int32_t, 4> sampleWeight{};
    std::array<int32_t, 4> frameWeight{};
};

#if defined(__SSE2__)
// RecipNewton on four lanes, the same IEEE single-precision steps.
inline __m128 RecipNewtonLanes(__m128 q)
{
    const __m128 r = _mm_div_ps(_mm_set1_ps(1.0f), q);
    return _mm_sub_ps(_mm_add_ps(r, r), _mm_mul_ps(_mm_mul_ps(q, r), r));
}

// The signed 16-bit lanes 0-3 of `packed` widened to 32 bits (HighLanes32:
// lanes 4-7).
inline __m128i LowLanes32(__m128i packed)
{
    return _mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16);
}

inline __m128i HighLanes32(__m128i packed)
{
    return _mm_srai_epi32(_mm_unpackhi_epi16(packed, packed), 16);
}

// Lane masks of the 32-bit lanes of v below `bound`, and within 0 .. bound - 1.
inline __m128i LanesBelow(__m128i v, int32_t bound)
{
    return _mm_cmplt_epi32(v, _mm_set1_epi32(bound));
}

inline __m128i LanesWithin(__m128i v, int32_t bound)
{
    return _mm_and_si128(_mm_cmpgt_epi32(v, _mm_set1_epi32(-1)), LanesBelow(v, bound));
}

// The 12.4 lookup entries at the unsigned 16-bit indexes in lanes First to
// First + 3 of `packed` (any 16-bit index lies inside a lookup).
template <int First>
inline __m128i LookupLanes(const uint16_t* lookup, __m128i packed)
{
    return _mm_setr_epi32(lookup[_mm_extract_epi16(packed, First)],
                          lookup[_mm_extract_epi16(packed, First + 1)],
                          lookup[_mm_extract_epi16(packed, First + 2)],
                          lookup[_mm_extract_epi16(packed, First + 3)]);
}
#endif

class AcquisitionCell {
public:
    AcquisitionCell(int32_t samplesPerLine, int32_t frameStride)
        : lineStep_(samplesPerLine), frameStride_(frameStride)
    {
    }

    // Trilinear fetch of lane `lane` from a byte volume of the acquisition layout.
    [[nodiscard]] int32_t Fetch(const uint8_t* volume, const MappedGroup4& group, size_t lane) const
    {
        const uint8_t* base = volume + group.offset[lane];
#if defined(__SSE2__)
        return TrilinearFetch4Lanes(base, lineStep_, frameStride_, group.lineWeight[lane],
                                    group.sampleWeight[lane], group.frameWeight[lane]);
#else
        return TrilinearFetch4(base, lineStep_, 1, frameStride_, group.lineWeight[lane],
                               group.sampleWeight[lane], group.frameWeight[lane]);
#endif
    }

protected:
#if defined(__SSE2__)
    // Stores a group from its four lanes: the inside mask (bit i for lane i), the
    // 12.4 frame and line entries, the signed sample coordinate, and the integer
    // parts of the three (frame may be negative, line 0..4095, sample signed).
    // The strides are positive int32, so each offset is formed exactly as the
    // 64-bit sum frame x frameStride + line x lineStep + sample.
    void StoreGroup4(int kept, __m128i frameEntry, __m128i lineEntry, __m128i sampleEntry,
                     __m128i frame, __m128i line, __m128i sample, MappedGroup4& out) const
    {
        for (size_t i = 0; i < 4; ++i) {
            out.inside[i] = ((kept >> i) & 1) != 0;
        }
        const __m128i fifteen = _mm_set1_epi32(15);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.frameWeight.data()),
                         _mm_and_si128(frameEntry, fifteen));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.lineWeight.data()),
                         _mm_and_si128(lineEntry, fifteen));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.sampleWeight.data()),
                         _mm_and_si128(sampleEntry, fifteen));
        const __m128i frameStride = _mm_set1_epi32(static_cast<int32_t>(frameStride_));
        const __m128i lineStep = _mm_set1_epi32(static_cast<int32_t>(lineStep_));
        // Lanes 0 and 2, then 1 and 3, as 64-bit sums; a negative frame's unsigned
        // product is too large by frameStride x 2^32.
        const auto offsets = [&](__m128i f, __m128i l, __m128i c) {
            const __m128i excess =
                _mm_slli_epi64(_mm_and_si128(_mm_srai_epi32(f, 31), frameStride), 32);
            const __m128i sign = _mm_srai_epi32(c, 31);
            return _mm_add_epi64(
                _mm_add_epi64(_mm_sub_epi64(_mm_mul_epu32(f, frameStride), excess),
                              _mm_mul_epu32(l, lineStep)),
                _mm_unpacklo_epi32(_mm_shuffle_epi32(c, 0x08), _mm_shuffle_epi32(sign, 0x08)));
        };
        const __m128i even = offsets(frame, line, sample);
        const __m128i odd = offsets(_mm_srli_epi64(frame, 32), _mm_srli_epi64(line, 32),
                                    _mm_srli_epi64(sample, 32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.offset.data()),
                         _mm_unpacklo_epi64(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.offset.data() + 2),
                         _mm_unpackhi_epi64(even, odd));
    }
#endif

    ptrdiff_t lineStep_;
    ptrdiff_t frameStride_;
};

}  // namespace quadrel
