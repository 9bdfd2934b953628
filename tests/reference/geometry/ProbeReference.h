#pragma once
// Plain scalar references of the mappings of acquisition geometries 1 to 4,
// written point by point from their formulas and sharing no code with the
// production mapping policies.

#include <cstdint>
#include <vector>

#include "tests/reference/geometry/Geometry0Reference.h"

namespace quadrel::geometry_test {

struct ProbeReferenceInputs {
    int32_t geometry = 1;
    float frameRadius = 0.0f;
    float lineRadius = 0.0f;
    // Geometries 2 and 3: half the volume's Y extent; geometry 3: half the line
    // span and the largest volume extent.
    float halfExtentY = 0.0f;
    float halfLineSpan = 0.0f;
    int32_t largestExtent = 0;
    int32_t lineCount = 0;
    int32_t sampleCount = 0;
    int32_t frameCount = 0;
    int32_t frameStride = 0;
    // Built from the acquisition's tables by the reference builders.
    std::vector<uint16_t> lineLookup;
    std::vector<uint16_t> frameLookup;
};

// Geometry 1 or 4 (two radii) or 2 or 3 (parallel frames), by in.geometry.
[[nodiscard]] ReferencePoint ReferenceProbeMap(const ProbeReferenceInputs& in, float x, float y,
                                               float z);

}  // namespace quadrel::geometry_test
