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

    void MapGroup4(const Point4& points, MappedGroup4& out) const;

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

}  // namespace quadrel
