#pragma once
// Step-by-step references of the Cartesian section planes and box resampling:
// each pixel or box voxel gets its view point, its position computed on its own
// (no running sums) from the truncated x1024 transform entries, the inside test
// 0 <= x < nx - 1 (and so on) and the trilinear sample interpolated along y, then
// x, then z with 4-bit weights. Slow and obvious on purpose.

#include <array>
#include <cstdint>
#include <vector>

#include "tests/reference/ViewBox.h"

namespace quadrel::planes_test {

// A view transform: 16 doubles, row by row.
using ReferenceMatrix = std::array<double, 16>;
using reference::ViewBox;

struct ReferenceVolume {
    const uint8_t* voxels = nullptr;
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    int32_t sliceSize = 0;
};

// A position in voxels x 1024.
using Position = std::array<int64_t, 3>;

// The position of plane pixel (line q, column c) of a plane `height` lines high.
Position ReferencePlanePosition(int32_t planeId, const ReferenceMatrix& transform, float depth,
                                int32_t height, int32_t q, int32_t c);
// The position of view point (c, r, k) of a box.
Position ReferenceBoxPosition(const ReferenceMatrix& transform, int64_t c, int64_t r, int64_t k);

// The sample at position (X, Y, Z) in voxels x 1024, 0 outside.
int32_t ReferenceSample(const ReferenceVolume& volume, int64_t x, int64_t y, int64_t z);

// Plane 70, 71 or 72 of width x height pixels at `depth`, line q first.
std::vector<uint8_t> ReferencePlane(int32_t planeId, const ReferenceVolume& volume,
                                    const ReferenceMatrix& transform, float depth, int32_t width,
                                    int32_t height);

// The samples of the box's view points, x fastest, then y, then z, no border.
std::vector<uint8_t> ReferenceBox(const ReferenceVolume& volume, const ReferenceMatrix& transform,
                                  const ViewBox& box);

// The slot-13 layout of a reference box: one voxel of `border` on every side.
std::vector<uint8_t> WithBorder(const std::vector<uint8_t>& box, const ViewBox& bounds,
                                uint8_t border = 0);

}  // namespace quadrel::planes_test
