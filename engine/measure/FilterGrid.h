#pragma once
// The volume a smoothing filter works on: D slices of H rows of W voxels, one
// byte per voxel, W the fastest axis, voxel (s, r, x) at s x H x W + r x W + x.
// D, H and W are the volume header's three scanner dimensions, slowest axis
// first: the frame count (+464), the line count (+472) and the samples per line
// (+480); a Cartesian header carries nz, ny and nx there once the document has
// reset its extents. Every value is checked before a filter touches a byte.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quadrel {

struct FilterGrid {
    size_t slices = 0;
    size_t rows = 0;
    size_t rowLength = 0;

    [[nodiscard]] size_t SliceVoxels() const { return rows * rowLength; }
    [[nodiscard]] size_t Voxels() const { return slices * rows * rowLength; }

    // Reads and checks the grid of `header` against the buffers a filter is given.
    // 1 with the grid filled in; 1108 for a null source or destination, or a header
    // shorter than a scan information block; 1110 for a dimension that does not
    // truncate to a whole number of at least 1, a D x H x W that does not fit in
    // size_t, a header voxel count (+11144) below D x H x W (or not a whole number),
    // or a source or destination shorter than D x H x W bytes; 1115 for a source and
    // destination whose first D x H x W bytes overlap. The grid is left alone on
    // failure.
    [[nodiscard]] static uint32_t Read(std::span<const uint8_t> header,
                                       std::span<const uint8_t> source,
                                       std::span<const uint8_t> destination, FilterGrid& grid);
};

}  // namespace quadrel
