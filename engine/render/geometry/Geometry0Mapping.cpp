#include "engine/render/geometry/Geometry0Mapping.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quadrel {

namespace {

// 32 N, held inside int32 for any extent.
int32_t LineBound(int32_t modelExtent)
{
    const int64_t bound = int64_t{32} * modelExtent;
    return bound > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(bound);
}

// The three coordinates of four points as 16-bit integers: sample s, line index
// k and tangent index t.
struct Coordinates4 {
    std::array<int16_t, 4> sample{};
    std::array<int16_t, 4> line{};
    std::array<int16_t, 4> tangent{};
};

#if defined(__SSE2__)
// Four lanes in one pass; every operation is the IEEE single-precision one of the
// scalar steps, and cvttps gives INT32_MIN for NaN or out-of-range values just as
// CvttSat16 does before the saturating pack.
void Coordinates(const Point4& p, float half, float r1, float r2, Coordinates4& out)
{
    const __m128 x = _mm_loadu_ps(p.x.data());
    const __m128 y = _mm_loadu_ps(p.y.data());
    const __m128 z = _mm_loadu_ps(p.z.data());
    const __m128 radius = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(y, y), _mm_mul_ps(z, z)));
    const __m128 sample = _mm_mul_ps(
        _mm_sub_ps(_mm_sub_ps(radius, _mm_set1_ps(r1)), _mm_set1_ps(r2)), _mm_set1_ps(16.0f));
    const __m128 line = _mm_mul_ps(_mm_add_ps(x, _mm_set1_ps(half)), _mm_set1_ps(32.0f));
    const __m128 q0 = _mm_div_ps(_mm_set1_ps(1.0f), z);
    const __m128 q = _mm_sub_ps(_mm_add_ps(q0, q0), _mm_mul_ps(_mm_mul_ps(z, q0), q0));
    const __m128 tangent = _mm_mul_ps(_mm_mul_ps(y, q), _mm_set1_ps(1024.0f));
    CvttSat16Lanes(sample, line, out.sample, out.line);
    std::array<int16_t, 4> unused{};
    CvttSat16Lanes(tangent, tangent, out.tangent, unused);
}
#else
void Coordinates(const Point4& p, float half, float r1, float r2, Coordinates4& out)
{
    for (size_t i = 0; i < 4; ++i) {
        const float radius = std::sqrt(p.y[i] * p.y[i] + p.z[i] * p.z[i]);
        out.sample[i] = CvttSat16(((radius - r1) - r2) * 16.0f);
        out.line[i] = CvttSat16((p.x[i] + half) * 32.0f);
        out.tangent[i] = CvttSat16(p.y[i] * RecipNewton(p.z[i]) * 1024.0f);
    }
}
#endif

}  // namespace

Geometry0Mapping::Geometry0Mapping(const Geometry0Constants& constants)
    : AcquisitionCell(constants.sampleCount, constants.frameStride),
      halfLineSpan_(constants.halfLineSpan),
      lineBound_(LineBound(constants.modelExtent)),
      lastFrame_(constants.frameCount - 1),
      lastLine_(constants.lineCount - 1),
      lastSample_(constants.sampleCount - 1),
      radialOffset1_(constants.radialOffset1),
      radialOffset2_(constants.radialOffset2),
      lineLookup_(constants.lineLookup),
      frameLookup_(constants.frameLookup)
{
}

void Geometry0Mapping::MapGroup4(const Point4& points, MappedGroup4& out) const
{
    Coordinates4 c;
    Coordinates(points, halfLineSpan_, radialOffset1_, radialOffset2_, c);
    // Every lane reads both lookups (any 16-bit index lies inside them) and is
    // then tested as a whole, so the lanes run without branches.
    for (size_t i = 0; i < 4; ++i) {
        const int32_t k = c.line[i];
        const int32_t frameEntry = frameLookup_[static_cast<uint16_t>(c.tangent[i])];
        const int32_t lineEntry = lineLookup_[static_cast<uint16_t>(c.line[i])];
        const int32_t frame = frameEntry >> 4;
        const int32_t line = lineEntry >> 4;
        const int32_t s = c.sample[i];
        const int32_t sample = s >> 4;
        out.inside[i] = (k >= 0) & (k < lineBound_) & (frame < lastFrame_) & (line < lastLine_) &
                        (sample >= 0) & (sample < lastSample_) & !(points.z[i] < 0.0f);
        out.frameWeight[i] = frameEntry & 15;
        out.lineWeight[i] = lineEntry & 15;
        out.sampleWeight[i] = s & 15;
        out.offset[i] = static_cast<int64_t>(frame) * frameStride_ +
                        static_cast<int64_t>(line) * lineStep_ + sample;
    }
}

}  // namespace quadrel
