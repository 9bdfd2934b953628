#pragma once
// The mapping policy of acquisition geometries 2 and 3: parallel frames one unit
// apart along Y, their lines fanning from one centre (geometry 2) or running
// side by side along X (geometry 3). Four model points at a time become an
// inside flag, the base voxel offset and the 4-bit line, sample and frame
// weights, as MapGroup4 of every acquisition mapping gives them.
//
// Single precision per lane: F = (Y + Hy) x 16 with Hy half the volume's Y
// extent; geometry 2: D = (sqrt(X^2 + Z^2) - R) x 16, t = (X x 1/Z) x 1024 with
// the refined reciprocal; geometry 3: D = (Z - R) x 16, t = (X + S) x 32 with S
// half the span of the line positions. Each is truncated and saturated to 16
// bits. The line position is the line lookup at t (taken as an unsigned 16-bit
// index); frame and depth positions are F and D themselves (0-based). A point is
// empty when (geometry 3) t lies outside 0..32 N - 1 or saturated, its frame,
// line or sample integer part has no upper neighbour, or Z < 0.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/geometry/AcquisitionCell.h"
#include "engine/render/geometry/RunStepper.h"

namespace quadrel {

// The lateral index of a parallel-line point comes out of a 16-bit saturation;
// any value from here on saturated and lies beyond the line lookup.
inline constexpr float kSaturatedLateral = 32768.0f;

// What the mapping reads of the acquisition, fixed for one sampling call.
struct Geometry23Constants {
    // 2: one-radius fan; 3: parallel lines.
    int32_t geometryCode = 2;
    // Subtracted from the radius (geometry 2) or from Z (geometry 3).
    float lineRadius = 0.0f;
    // Half the volume's Y extent, in single precision.
    float halfExtentY = 0.0f;
    // Geometry 3: half the span of the line positions, and the largest volume
    // extent N (the lateral index must stay below 32 N).
    float halfLineSpan = 0.0f;
    int32_t largestExtent = 0;
    int32_t lineCount = 0;
    int32_t sampleCount = 0;
    int32_t frameCount = 0;
    int32_t frameStride = 0;
    // 65536 entries, 12.4 fixed point.
    const uint16_t* lineLookup = nullptr;
};

class Geometry23Mapping : public AcquisitionCell {
public:
    explicit Geometry23Mapping(const Geometry23Constants& constants);

    // Inline with SSE2 so that the walks keep the group in registers.
    void MapGroup4(const Point4& points, MappedGroup4& out) const;

private:
    bool parallel_;
    float lineRadius_;
    float halfExtentY_;
    float halfLineSpan_;
    int32_t lateralBound_;
    int32_t lastFrame_;
    int32_t lastLine_;
    int32_t lastSample_;
    const uint16_t* lineLookup_;
};

#if defined(__SSE2__)
// Four lanes in one pass. Every float operation is the IEEE single-precision one
// of the scalar steps, and cvttps gives INT32_MIN for NaN or out-of-range values,
// which the saturating pack turns into -32768 just as CvttSat16 does. The line
// lookup is read lane by lane; the tests, weights and offsets then run on the
// four lanes together.
inline void Geometry23Mapping::MapGroup4(const Point4& points, MappedGroup4& out) const
{
    const __m128 x = _mm_loadu_ps(points.x.data());
    const __m128 y = _mm_loadu_ps(points.y.data());
    const __m128 z = _mm_loadu_ps(points.z.data());
    __m128 depthF;
    __m128 lineF;
    if (parallel_) {
        depthF = _mm_mul_ps(_mm_sub_ps(z, _mm_set1_ps(lineRadius_)), _mm_set1_ps(16.0f));
        lineF = _mm_mul_ps(_mm_add_ps(x, _mm_set1_ps(halfLineSpan_)), _mm_set1_ps(32.0f));
    } else {
        const __m128 rho = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(z, z)));
        depthF = _mm_mul_ps(_mm_sub_ps(rho, _mm_set1_ps(lineRadius_)), _mm_set1_ps(16.0f));
        lineF = _mm_mul_ps(_mm_mul_ps(x, RecipNewtonLanes(z)), _mm_set1_ps(1024.0f));
    }
    const __m128 frameF = _mm_mul_ps(_mm_add_ps(y, _mm_set1_ps(halfExtentY_)), _mm_set1_ps(16.0f));
    // Lanes 0-3 the depth, 4-7 the line index; the frame coordinate in lanes 0-3.
    const __m128i depthLine = _mm_packs_epi32(_mm_cvttps_epi32(depthF), _mm_cvttps_epi32(lineF));
    const __m128i f = LowLanes32(_mm_packs_epi32(_mm_cvttps_epi32(frameF), _mm_setzero_si128()));
    const __m128i lineEntry = LookupLanes<4>(lineLookup_, depthLine);
    const __m128i d = LowLanes32(depthLine);
    const __m128i frame = _mm_srai_epi32(f, 4);
    const __m128i line = _mm_srli_epi32(lineEntry, 4);
    const __m128i sample = _mm_srai_epi32(d, 4);
    // Each test as a lane mask of the lanes that stay inside.
    __m128i keep =
        _mm_and_si128(_mm_and_si128(LanesWithin(frame, lastFrame_), LanesBelow(line, lastLine_)),
                      LanesWithin(sample, lastSample_));
    if (parallel_) {
        // A saturated lateral index lies beyond the line lookup.
        keep = _mm_and_si128(keep, LanesWithin(HighLanes32(depthLine), lateralBound_));
        keep = _mm_andnot_si128(
            _mm_castps_si128(_mm_cmpge_ps(lineF, _mm_set1_ps(kSaturatedLateral))), keep);
    }
    const int kept = _mm_movemask_ps(
        _mm_and_ps(_mm_castsi128_ps(keep), _mm_cmpge_ps(z, _mm_setzero_ps())));
    StoreGroup4(kept, f, lineEntry, d, frame, line, sample, out);
}
#endif

}  // namespace quadrel
