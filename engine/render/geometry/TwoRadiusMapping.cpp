/*
 * Maps model points, four at a time, to a base voxel offset and 4-bit weights by scalar steps,
 * compiled only without SSE2; otherwise just the constructor is built here and the header's inline
 * MapGroup4 serves. Coordinates first reduces each point to saturated 16-bit numbers, which
 * MapGroup4 then looks up, tests and splits. Both builds need the same order of float operations
 * to agree bit for bit.
 */
#include "engine/render/geometry/TwoRadiusMapping.h"

#include <array>
#include <cmath>

#include "engine/render/NumericsToolkit.h"

namespace quadrel {

#if !defined(__SSE2__)
namespace {

// The 16-bit coordinates of four points (depth D, line ratio, frame ratio) and
// whether the reduced radius is positive.
struct Coordinates4 {
    std::array<int16_t, 4> depth{};
    std::array<int16_t, 4> line{};
    std::array<int16_t, 4> frame{};
    std::array<bool, 4> beyondApex{};
};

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

}  // namespace
#endif

// The last indices are count - 1, so the strict tests leave room for an upper neighbour: with 64
// samples, 62 is the highest base sample. The lookups are kept as bare pointers and must outlive
// the mapping.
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

#if !defined(__SSE2__)
void TwoRadiusMapping::MapGroup4(const Point4& points, MappedGroup4& out) const
{
    Coordinates4 c;
    Coordinates(points, slantDepth_, frameRadius_, lineRadius_, c);
    for (size_t i = 0; i < 4; ++i) {
        // The unsigned cast sends negative ratios to the table's upper half: -512 reads entry
        // 65024.
        const int32_t frameEntry = frameLookup_[static_cast<uint16_t>(c.frame[i])];
        const int32_t lineEntry = lineLookup_[static_cast<uint16_t>(c.line[i])];
        const int32_t d = c.depth[i];
        const int32_t frame = frameEntry >> 4;
        const int32_t line = lineEntry >> 4;
        // The shift rounds down, so d = -5 gives sample -1 and is rejected below.
        const int32_t sample = d >> 4;
        out.inside[i] = c.beyondApex[i] && frame < lastFrame_ && line < lastLine_ && sample >= 0 &&
                        sample < lastSample_ && points.z[i] >= 0.0f;
        out.frameWeight[i] = frameEntry & 15;
        out.lineWeight[i] = lineEntry & 15;
        out.sampleWeight[i] = d & 15;
        out.offset[i] = frame * frameStride_ + line * lineStep_ + sample;
    }
}

#endif

}  // namespace quadrel
