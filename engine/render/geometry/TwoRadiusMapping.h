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

}  // namespace quadrel
