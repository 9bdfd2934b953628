#include "engine/render/geometry/TwoRadiusMapping.h"

#include <array>
#include <cmath>

#include "engine/render/NumericsToolkit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quadrel {

namespace {

// The 16-bit coordinates of four points (depth D, line ratio, frame ratio) and
// whether the reduced radius is positive.
struct Coordinates4 {
    std::array<int16_t, 4> depth{};
    std::array<int16_t, 4> line{};
    std::array<int16_t, 4> frame{};
    std::array<bool, 4> beyondApex{};
};

#if defined(__SSE2__)
// Four lanes in one pass: every operation is the IEEE single-precision one of the
// scalar steps, and cvttps gives INT32_MIN for NaN or out-of-range values just as
// CvttSat16 does before the saturating pack.
__m128 Reciprocal(__m128 q)
{
    const __m128 r = _mm_div_ps(_mm_set1_ps(1.0f), q);
    return _mm_sub_ps(_mm_add_ps(r, r), _mm_mul_ps(_mm_mul_ps(q, r), r));
}

void Coordinates(const Point4& p, bool slantDepth, float r0, float r1, Coordinates4& out)
{
    const __m128 x = _mm_loadu_ps(p.x.data());
    const __m128 y = _mm_loadu_ps(p.y.data());
    const __m128 z = _mm_loadu_ps(p.z.data());
    const __m128 radius1 = _mm_set1_ps(r1);
    const __m128 a = _mm_sub_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(y, y), _mm_mul_ps(z, z))),
                                _mm_set1_ps(r0));
    const __m128 s = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(x, x)));
    const __m128 sixteen = _mm_set1_ps(16.0f);
    const __m128 depth =
        slantDepth ? _mm_mul_ps(_mm_sub_ps(s, radius1), sixteen)
                   : _mm_mul_ps(_mm_mul_ps(s, _mm_div_ps(_mm_sub_ps(a, radius1), a)), sixteen);
    const __m128 scale = _mm_set1_ps(1024.0f);
    const __m128 line = _mm_mul_ps(_mm_mul_ps(x, Reciprocal(a)), scale);
    const __m128 frame = _mm_mul_ps(_mm_mul_ps(y, Reciprocal(z)), scale);
    CvttSat16Lanes(depth, line, out.depth, out.line);
    std::array<int16_t, 4> unused{};
    CvttSat16Lanes(frame, frame, out.frame, unused);
    const int positive = _mm_movemask_ps(_mm_cmpgt_ps(a, _mm_setzero_ps()));
    for (size_t i = 0; i < 4; ++i) {
        out.beyondApex[i] = ((positive >> i) & 1) != 0;
    }
}
#else
void Coordinates(const Point4& p, bool slantDepth, float r0, float r1, Coordinates4& out)
{
    for (size_t i = 0; i < 4; ++i) {
        const float a = std::sqrt(p.y[i] * p.y[i] + p.z[i] * p.z[i]) - r0;
        const float s = std::sqrt(a * a + p.x[i] * p.x[i]);
        const float depth = slantDepth ? (s - r1) * 16.0f : s * ((a - r1) / a) * 16.0f;
        out.depth[i] = CvttSat16(depth);
        out.line[i] = CvttSat16(p.x[i] * RecipNewton(a) * 1024.0f);
        out.frame[i] = CvttSat16(p.y[i] * RecipNewton(p.z[i]) * 1024.0f);
        out.beyondApex[i] = a > 0.0f;
    }
}
#endif

}  // namespace

TwoRadiusMapping::TwoRadiusMapping(const TwoRadiusConstants& constants)
    : AcquisitionCell(constants.sampleCount, constants.frameStride),
      slantDepth_(constants.geometryCode == 1),
      frameRadius_(constants.frameRadius),
      lineRadius_(constants.lineRadius),
      lastFrame_(constants.frameCount - 1),
      lastLine_(constants.lineCount - 1),
      lastSample_(constants.sampleCount - 1),
      lineLookup_(constants.lineLookup),
      frameLookup_(constants.frameLookup)
{
}

void TwoRadiusMapping::MapGroup4(const Point4& points, MappedGroup4& out) const
{
    Coordinates4 c;
    Coordinates(points, slantDepth_, frameRadius_, lineRadius_, c);
    for (size_t i = 0; i < 4; ++i) {
        const int32_t frameEntry = frameLookup_[static_cast<uint16_t>(c.frame[i])];
        const int32_t lineEntry = lineLookup_[static_cast<uint16_t>(c.line[i])];
        const int32_t d = c.depth[i];
        const int32_t frame = frameEntry >> 4;
        const int32_t line = lineEntry >> 4;
        const int32_t sample = d >> 4;
        out.inside[i] = c.beyondApex[i] && frame < lastFrame_ && line < lastLine_ && sample >= 0 &&
                        sample < lastSample_ && points.z[i] >= 0.0f;
        out.frameWeight[i] = frameEntry & 15;
        out.lineWeight[i] = lineEntry & 15;
        out.sampleWeight[i] = d & 15;
        out.offset[i] = frame * frameStride_ + line * lineStep_ + sample;
    }
}

}  // namespace quadrel
