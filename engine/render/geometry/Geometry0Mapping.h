#pragma once
// The geometry-0 mapping policy: four model points at a time into the
// acquisition grid of a volume whose lines lie side by side along X and whose
// frames fan about X. Per lane it gives whether the point is inside, the base
// voxel offset of its interpolation cell and the three 4-bit weights (line,
// sample, frame); the trilinear fetch then reads any byte volume of the
// acquisition's layout with them.
//
// Coordinates are single precision: r = sqrt(Y^2 + Z^2), s = ((r - R1) - R2) x 16,
// k = (X + H) x 32, t = (Y x 1/Z) x 1024 with the refined reciprocal, each
// truncated and saturated to 16 bits. A point is empty when k lies outside
// 0..32 N - 1, its frame, line or sample integer part has no upper neighbour, or
// Z < 0. The lookups hold 1-based positions (kLookupIndexBase); their integer
// parts are used as voxel indexes as they stand.

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/geometry/AcquisitionCell.h"
#include "engine/render/geometry/RunStepper.h"

namespace quadrel {

// What the mapping reads of the acquisition, fixed for one sampling call.
struct Geometry0Constants {
    // Half the span of the line positions, |last - first| / 2, in single precision.
    float halfLineSpan = 0.0f;
    // The largest model dimension N; the line lookup index must stay below 32 N.
    int32_t modelExtent = 0;
    int32_t lineCount = 0;
    int32_t sampleCount = 0;
    int32_t frameCount = 0;
    int32_t frameStride = 0;
    float radialOffset1 = 0.0f;
    float radialOffset2 = 0.0f;
    // 65536 entries each, 12.4 fixed point.
    const uint16_t* lineLookup = nullptr;
    const uint16_t* frameLookup = nullptr;
};

class Geometry0Mapping : public AcquisitionCell {
public:
    explicit Geometry0Mapping(const Geometry0Constants& constants);

    // Inline with SSE2 so that the walks keep the group in registers.
    void MapGroup4(const Point4& points, MappedGroup4& out) const;

    // The trilinear fetch of lane `lane`, written as scalar steps.
    [[nodiscard]] int32_t Fetch(const uint8_t* volume, const MappedGroup4& group, size_t lane) const
    {
        return TrilinearFetch4(volume + group.offset[lane], lineStep_, 1, frameStride_,
                               group.lineWeight[lane], group.sampleWeight[lane],
                               group.frameWeight[lane]);
    }

private:
    float halfLineSpan_;
    int32_t lineBound_;
    int32_t lastFrame_;
    int32_t lastLine_;
    int32_t lastSample_;
    float radialOffset1_;
    float radialOffset2_;
    const uint16_t* lineLookup_;
    const uint16_t* frameLookup_;
};

#if defined(__SSE2__)
// Four lanes in one pass. Every float operation is the IEEE single-precision one
// of the scalar steps, and cvttps gives INT32_MIN for NaN or out-of-range values,
// which the saturating pack turns into -32768 just as CvttSat16 does. The
// lookups are read lane by lane (any 16-bit index lies inside them); the tests,
// weights and offsets then run on the four lanes together.
inline void Geometry0Mapping::MapGroup4(const Point4& points, MappedGroup4& out) const
{
    const __m128 x = _mm_loadu_ps(points.x.data());
    const __m128 y = _mm_loadu_ps(points.y.data());
    const __m128 z = _mm_loadu_ps(points.z.data());
    const __m128 radius = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(y, y), _mm_mul_ps(z, z)));
    const __m128 sampleF = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(radius, _mm_set1_ps(radialOffset1_)),
                                                 _mm_set1_ps(radialOffset2_)),
                                      _mm_set1_ps(16.0f));
    const __m128 lineF = _mm_mul_ps(_mm_add_ps(x, _mm_set1_ps(halfLineSpan_)), _mm_set1_ps(32.0f));
    const __m128 tangentF = _mm_mul_ps(_mm_mul_ps(y, RecipNewtonLanes(z)), _mm_set1_ps(1024.0f));
    // Lanes 0-3 the sample coordinate, 4-7 the line index; the tangent twice.
    const __m128i sampleLine = _mm_packs_epi32(_mm_cvttps_epi32(sampleF), _mm_cvttps_epi32(lineF));
    const __m128i tangent = _mm_packs_epi32(_mm_cvttps_epi32(tangentF), _mm_setzero_si128());
    const __m128i frameEntry = LookupLanes<0>(frameLookup_, tangent);
    const __m128i lineEntry = LookupLanes<4>(lineLookup_, sampleLine);
    const __m128i s = LowLanes32(sampleLine);
    const __m128i k = HighLanes32(sampleLine);
    const __m128i frame = _mm_srli_epi32(frameEntry, 4);
    const __m128i line = _mm_srli_epi32(lineEntry, 4);
    const __m128i sample = _mm_srai_epi32(s, 4);
    // Each test as a lane mask of the lanes that stay inside.
    const __m128i keep = _mm_and_si128(
        _mm_and_si128(LanesWithin(k, lineBound_), LanesBelow(frame, lastFrame_)),
        _mm_and_si128(LanesBelow(line, lastLine_), LanesWithin(sample, lastSample_)));
    const int behind = _mm_movemask_ps(_mm_cmplt_ps(z, _mm_setzero_ps()));
    const int kept = _mm_movemask_ps(_mm_castsi128_ps(keep)) & ~behind;
    StoreGroup4(kept, frameEntry, lineEntry, s, frame, line, sample, out);
}
#endif

}  // namespace quadrel
