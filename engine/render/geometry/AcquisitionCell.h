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
// CvttSat16 on the four lanes of a and of b: cvttps gives INT32_MIN for NaN or
// out-of-range values, which the saturating pack turns into -32768.
inline void CvttSat16Lanes(__m128 a, __m128 b, std::array<int16_t, 4>& outA,
                           std::array<int16_t, 4>& outB)
{
    alignas(16) std::array<int16_t, 8> packed{};
    _mm_store_si128(reinterpret_cast<__m128i*>(packed.data()),
                    _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
    for (size_t i = 0; i < 4; ++i) {
        outA[i] = packed[i];
        outB[i] = packed[4 + i];
    }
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
    ptrdiff_t lineStep_;
    ptrdiff_t frameStride_;
};

}  // namespace quadrel
