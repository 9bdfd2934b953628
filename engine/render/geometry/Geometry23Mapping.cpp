/*
 * Prepares the limits of the geometry 2 and 3 mapping and, for builds without SSE2, supplies the
 * scalar MapGroup4. Coordinates turns each point into three saturated 16-bit values, which
 * MapGroup4 splits into cell indexes and weights and tests against the limits. SSE2 builds use the
 * inline body in the header, so a changed rule has to go into both.
 */
#include "engine/render/geometry/Geometry23Mapping.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/render/NumericsToolkit.h"

namespace quadrel {

namespace {

// 32 N, held inside int32 for any extent.
int32_t LateralBound(int32_t largestExtent)
{
    // The product needs 64 bits: an extent of 67108864 gives 2147483648, one more than int32
    // holds, and is cut to 2147483647.
    const int64_t bound = int64_t{32} * largestExtent;
    return bound > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(bound);
}

#if !defined(__SSE2__)
// The three 16-bit coordinates of four points (depth D, line index t, frame F)
// and whether t saturated upwards.
struct Coordinates4 {
    std::array<int16_t, 4> depth{};
    std::array<int16_t, 4> line{};
    std::array<int16_t, 4> frame{};
    std::array<bool, 4> lineSaturated{};
};

// In the fan, x = 30, z = 40 and radius 40 give rho 50 and depth 160, which is sample 10. With
// parallel lines, x = -5 and halfSpan 20 give line index 480.
void Coordinates(const Point4& p, bool parallel, float radius, float halfY, float halfSpan,
                 Coordinates4& out)
{
    for (size_t i = 0; i < 4; ++i) {
        float depth = 0.0f;
        float line = 0.0f;
        if (parallel) {
            depth = (p.z[i] - radius) * 16.0f;
            line = (p.x[i] + halfSpan) * 32.0f;
        } else {
            const float rho = std::sqrt(p.x[i] * p.x[i] + p.z[i] * p.z[i]);
            depth = (rho - radius) * 16.0f;
            line = p.x[i] * RecipNewton(p.z[i]) * 1024.0f;
        }
        out.depth[i] = CvttSat16(depth);
        out.line[i] = CvttSat16(line);
        out.frame[i] = CvttSat16((p.y[i] + halfY) * 16.0f);
        // Tested on the float, since 40000 saturates to 32767 and would pass the bound of 32768
        // that an extent of 1024 gives.
        out.lineSaturated[i] = line >= kSaturatedLateral;
    }
}
#endif

}  // namespace

// The limits are last indexes for strict tests: with 50 frames lastFrame_ is 49, so frame 48 is
// the highest base and 49 its upper neighbour.
Geometry23Mapping::Geometry23Mapping(const Geometry23Constants& constants)
    : AcquisitionCell(constants.sampleCount, constants.frameStride),
      parallel_(constants.geometryCode == 3),
      lineRadius_(constants.lineRadius),
      halfExtentY_(constants.halfExtentY),
      halfLineSpan_(constants.halfLineSpan),
      lateralBound_(LateralBound(constants.largestExtent)),
      lastFrame_(constants.frameCount - 1),
      lastLine_(constants.lineCount - 1),
      lastSample_(constants.sampleCount - 1),
      lineLookup_(constants.lineLookup)
{
}

#if !defined(__SSE2__)
void Geometry23Mapping::MapGroup4(const Point4& points, MappedGroup4& out) const
{
    Coordinates4 c;
    Coordinates(points, parallel_, lineRadius_, halfExtentY_, halfLineSpan_, c);
    for (size_t i = 0; i < 4; ++i) {
        const int32_t t = c.line[i];
        const bool lateralInside =
            !parallel_ || ((t >= 0) & (t < lateralBound_) & !c.lineSaturated[i]);
        // A negative fan index reads the upper half of the table, -1 reaching entry 65535.
        const int32_t lineEntry = lineLookup_[static_cast<uint16_t>(c.line[i])];
        const int32_t f = c.frame[i];
        const int32_t d = c.depth[i];
        // The shift rounds down, so f = -5 gives frame -1 and is rejected, while f = 37 gives
        // frame 2 with weight 5.
        const int32_t frame = f >> 4;
        const int32_t line = lineEntry >> 4;
        const int32_t sample = d >> 4;
        out.inside[i] = lateralInside & (frame >= 0) & (frame < lastFrame_) & (line < lastLine_) &
                        (sample >= 0) & (sample < lastSample_) & (points.z[i] >= 0.0f);
        // Weights and offset are written for outside lanes too, so test inside before using them.
        out.frameWeight[i] = f & 15;
        out.lineWeight[i] = lineEntry & 15;
        out.sampleWeight[i] = d & 15;
        out.offset[i] = frame * frameStride_ + line * lineStep_ + sample;
    }
}

#endif

}  // namespace quadrel
