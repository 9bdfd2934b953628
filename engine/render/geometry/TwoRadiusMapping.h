#pragma once
// The mapping policy of acquisition geometries 1 and 4: frames fanned about the
// X axis at the frame radius r0, their lines fanned within each frame from the
// line radius r1. Four model points at a time become an inside flag, the base
// voxel offset and the 4-bit line, sample and frame weights, as MapGroup4 of
// every acquisition mapping gives them.
//
// Single precision per lane: the reduced radius a = sqrt(Y^2 + Z^2) - r0, the
// slant range s = sqrt(a^2 + X^2); depth D = (s - r1) x 16 (geometry 1) or
// s x ((a - r1) / a) x 16 with a true division (geometry 4); line ratio
// (X x 1/a) x 1024 and frame ratio (Y x 1/Z) x 1024 with the refined
// reciprocal. Each is truncated and saturated to 16 bits; the ratios index the
// line and frame lookups as unsigned 16-bit numbers. A point is empty when a <= 0
// (between the frame axis and the fan apex, where the formulas would mirror the
// fan), when its frame, line or sample integer part has no upper neighbour, or
// when Z < 0 or is not a number.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/geometry/AcquisitionCell.h"
#include "engine/render/geometry/RunStepper.h"

namespace quadrel {

// What the mapping reads of the acquisition, fixed for one sampling call.
struct TwoRadiusConstants {
    // 1: depth from the slant range; any other code: the scaled depth.
    int32_t geometryCode = 1;
    float frameRadius = 0.0f;
    float lineRadius = 0.0f;
    int32_t lineCount = 0;
    int32_t sampleCount = 0;
    int32_t frameCount = 0;
    int32_t frameStride = 0;
    // 65536 entries each, 12.4 fixed point.
    const uint16_t* lineLookup = nullptr;
    const uint16_t* frameLookup = nullptr;
};

class TwoRadiusMapping : public AcquisitionCell {
public:
    explicit TwoRadiusMapping(const TwoRadiusConstants& constants);

    // Inline with SSE2 so that the walks keep the group in registers.
    void MapGroup4(const Point4& points, MappedGroup4& out) const;

private:
    bool slantDepth_;
    float frameRadius_;
    float lineRadius_;
    int32_t lastFrame_;
    int32_t lastLine_;
    int32_t lastSample_;
    const uint16_t* lineLookup_;
    const uint16_t* frameLookup_;
};

#if defined(__SSE2__)
// Four lanes in one pass. Every float operation is the IEEE single-precision one
// of the scalar steps, and cvttps gives INT32_MIN for NaN or out-of-range values,
// which the saturating pack turns into -32768 just as CvttSat16 does. The
// lookups are read lane by lane; the tests, weights and offsets then run on the
// four lanes together.
inline void TwoRadiusMapping::MapGroup4(const Point4& points, MappedGroup4& out) const
{
    const __m128 x = _mm_loadu_ps(points.x.data());
    const __m128 y = _mm_loadu_ps(points.y.data());
    const __m128 z = _mm_loadu_ps(points.z.data());
    const __m128 radius1 = _mm_set1_ps(lineRadius_);
    const __m128 a = _mm_sub_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(y, y), _mm_mul_ps(z, z))),
                                _mm_set1_ps(frameRadius_));
    const __m128 s = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(x, x)));
    const __m128 sixteen = _mm_set1_ps(16.0f);
    const __m128 depthF =
        slantDepth_ ? _mm_mul_ps(_mm_sub_ps(s, radius1), sixteen)
                    : _mm_mul_ps(_mm_mul_ps(s, _mm_div_ps(_mm_sub_ps(a, radius1), a)), sixteen);
    const __m128 scale = _mm_set1_ps(1024.0f);
    const __m128 lineF = _mm_mul_ps(_mm_mul_ps(x, RecipNewtonLanes(a)), scale);
    const __m128 frameF = _mm_mul_ps(_mm_mul_ps(y, RecipNewtonLanes(z)), scale);
    // Lanes 0-3 the depth, 4-7 the line ratio; the frame ratio in lanes 0-3.
    const __m128i depthLine = _mm_packs_epi32(_mm_cvttps_epi32(depthF), _mm_cvttps_epi32(lineF));
    const __m128i ratio = _mm_packs_epi32(_mm_cvttps_epi32(frameF), _mm_setzero_si128());
    const __m128i frameEntry = LookupLanes<0>(frameLookup_, ratio);
    const __m128i lineEntry = LookupLanes<4>(lineLookup_, depthLine);
    const __m128i d = LowLanes32(depthLine);
    const __m128i frame = _mm_srli_epi32(frameEntry, 4);
    const __m128i line = _mm_srli_epi32(lineEntry, 4);
    const __m128i sample = _mm_srai_epi32(d, 4);
    // Each test as a lane mask of the lanes that stay inside.
    const __m128i keep =
        _mm_and_si128(_mm_and_si128(LanesBelow(frame, lastFrame_), LanesBelow(line, lastLine_)),
                      LanesWithin(sample, lastSample_));
    const __m128 ahead = _mm_and_ps(_mm_cmpgt_ps(a, _mm_setzero_ps()),
                                    _mm_cmpge_ps(z, _mm_setzero_ps()));
    const int kept = _mm_movemask_ps(_mm_and_ps(_mm_castsi128_ps(keep), ahead));
    StoreGroup4(kept, frameEntry, lineEntry, d, frame, line, sample, out);
}
#endif

}  // namespace quadrel
