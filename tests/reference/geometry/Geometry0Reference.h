#pragma once
// Plain scalar references of the geometry-0 kernels, written point by point from
// the mapping, fetch and run rules and sharing no code with the production
// kernels: the per-point mapping, the trilinear fetch, the run of model points and
// a whole section plane.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace quadrel::geometry_test {

// A view transform: 16 doubles, row by row, rows 0-2 mapping (a, b, c, 1) to the
// model point.
using ReferenceMatrix = std::array<double, 16>;

// The acquisition as the mapping reads it; the two lookups are built from the
// acquisition's tables by the reference builders.
struct ReferenceMappingInputs {
    float halfLineSpan = 0.0f;
    int32_t modelExtent = 0;
    int32_t lineCount = 0;
    int32_t sampleCount = 0;
    int32_t frameCount = 0;
    int32_t frameStride = 0;
    float radialOffset1 = 0.0f;
    float radialOffset2 = 0.0f;
    std::vector<uint16_t> lineLookup;
    std::vector<uint16_t> frameLookup;
};

struct ReferencePoint {
    bool inside = false;
    int64_t offset = 0;
    int32_t lineWeight = 0;
    int32_t sampleWeight = 0;
    int32_t frameWeight = 0;
};

// Truncation to 32 bits (NaN, infinities and out-of-range values to -2^31), then
// saturation to 16 bits.
[[nodiscard]] int32_t ReferenceConvert(float value);
[[nodiscard]] ReferencePoint ReferenceMap(const ReferenceMappingInputs& in, float x, float y,
                                          float z);
[[nodiscard]] int32_t ReferenceFetch(const uint8_t* volume, int32_t samples, int32_t stride,
                                     const ReferencePoint& point);

// The model points of a run of `count` elements: the start summed in double from
// the terms (origin, then each term) and rounded once, lanes by single-precision
// additions of the step, every fourth element from the group start plus four
// steps.
struct ReferenceVec {
    float x, y, z;
};
[[nodiscard]] std::vector<ReferenceVec> ReferenceRun(const std::vector<ReferenceVec>& terms,
                                                     const std::vector<double>& coordinates,
                                                     ReferenceVec step, int32_t count);

enum class ReferenceChannels { Grey, Color, Signed };

// A section plane of width x height: plane id 70, 71 or 72 at depth, grey and second
// channel by the channel kind (the second image is not touched for Grey).
void ReferencePlane(const ReferenceMappingInputs& in, ReferenceChannels channels,
                    const uint8_t* grey, const uint8_t* color, const uint8_t* signedColor,
                    int32_t lowThreshold, bool invert, const ReferenceMatrix& matrix, int planeId,
                    float depth, int32_t width, int32_t height, uint8_t* greyOut,
                    uint8_t* secondOut);

// The same section plane over any per-point mapping of an acquisition of
// `sampleCount` samples per line and `frameStride` voxels per frame.
using ReferenceMapper = std::function<ReferencePoint(float, float, float)>;
void ReferencePlaneWith(const ReferenceMapper& map, int32_t sampleCount, int32_t frameStride,
                        ReferenceChannels channels, const uint8_t* grey, const uint8_t* color,
                        const uint8_t* signedColor, int32_t lowThreshold, bool invert,
                        const ReferenceMatrix& matrix, int planeId, float depth, int32_t width,
                        int32_t height, uint8_t* greyOut, uint8_t* secondOut);

}  // namespace quadrel::geometry_test
