#pragma once
// Plain scalar references of the geometry-0 thick slab, box volumes and masked
// slices, written point by point over any per-point mapping and sharing no code
// with the production walks.

#include <array>
#include <cstdint>
#include <vector>

#include <array>
#include "tests/reference/geometry/Geometry0Reference.h"

namespace quadrel::geometry_test {

// The acquisition a reference reads: a mapping and the voxel layout.
struct ReferenceAcquisition {
    ReferenceMapper map;
    int32_t sampleCount = 0;
    int32_t frameStride = 0;
};

// The renderer family a thick slab follows: they differ in slab mode 0 on plane
// C, the mean of P and P - D (geometry 0) or of P + D and P - D (geometries 1, 4).
enum class ReferenceSlabFamily { Geometry0, Geometry14 };

// The thick slab of plane 70, 71 or 72 at depth into grey (width x height): the
// slab spacing and mode as the renderer holds them.
void ReferenceSlabPlane(ReferenceSlabFamily family, const ReferenceAcquisition& acquisition,
                        const uint8_t* grey, bool invert,
                        const ReferenceMatrix& matrix, int planeId, float depth, float slabSpacing,
                        int32_t slabMode, int32_t width, int32_t height, uint8_t* out);

// The byte volumes of one channel kind: grey, extra, then colour (Color and
// Signed) and signed colour (Signed).
struct ReferenceVolumes {
    const uint8_t* grey = nullptr;
    const uint8_t* extra = nullptr;
    const uint8_t* color = nullptr;
    const uint8_t* signedColor = nullptr;
};

// Box volumes 1-2 (Grey), 1-3 (Color) or 1-4 (Signed) of the box with its
// one-voxel border, (x1 - x0 + 3) x (y1 - y0 + 3) x (z1 - z0 + 3) bytes each.
[[nodiscard]] std::vector<std::vector<uint8_t>> ReferenceBoxVolumes(
    const ReferenceAcquisition& acquisition, ReferenceChannels kind,
    const ReferenceVolumes& volumes, const ReferenceMatrix& matrix, const std::array<int32_t, 6>& box);

// `count` masked plane-A slices of width x height from depth `first`; the mask
// holds count x width x height bytes.
[[nodiscard]] std::vector<std::vector<uint8_t>> ReferenceMaskedSlices(
    const ReferenceAcquisition& acquisition, ReferenceChannels kind,
    const ReferenceVolumes& volumes, const ReferenceMatrix& matrix, const uint8_t* mask, int32_t first,
    int32_t count, int32_t width, int32_t height);

// One point of a cut line in pixels of the plane image, with its averaging flag.
struct ReferenceCutPoint {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t flag = 0;
};

// The cut line: points, start row, step between visited points and the shifts.
struct ReferenceCutLine {
    std::vector<ReferenceCutPoint> points;
    int32_t startRow = 0;
    int32_t step = 1;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// The cut plane of plane 70, 71 or 72 (width x height) along the line into
// greyOut and, for Color (every colour value) and Signed (gated signed colour),
// secondOut.
void ReferenceCutPlane(const ReferenceAcquisition& acquisition, ReferenceChannels kind,
                       const ReferenceVolumes& volumes, int32_t lowThreshold, bool invert,
                       const ReferenceMatrix& matrix, int planeId, const ReferenceCutLine& line,
                       int32_t width, int32_t height, uint8_t* greyOut, uint8_t* secondOut);

}  // namespace quadrel::geometry_test
