#include "engine/render/geometry/Geometry0Mapping.h"

#include <cmath>
#include <limits>

namespace quadrel {

namespace {

// 32 N, held inside int32 for any extent.
int32_t LineBound(int32_t modelExtent)
{
    const int64_t bound = int64_t{32} * modelExtent;
    return bound > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(bound);
}

#if !defined(__SSE2__)
// The three coordinates of four points as 16-bit integers: sample s, line index
// k and tangent index t.
struct Coordinates4 {
    std::array<int16_t, 4> sample{};
    std::array<int16_t, 4> line{};
    std::array<int16_t, 4> tangent{};
};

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

#if !defined(__SSE2__)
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
#endif

}  // namespace quadrel
