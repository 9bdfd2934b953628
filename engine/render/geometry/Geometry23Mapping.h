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

#include "engine/render/geometry/AcquisitionCell.h"
#include "engine/render/geometry/RunStepper.h"

namespace quadrel {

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

}  // namespace quadrel
