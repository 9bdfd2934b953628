#pragma once
// Resampling a colour volume recorded on a coarser grid onto the grey grid:
// for each of the grey volume's slices, bilinear interpolation in 12-bit
// fixed point (4096 = 1.0) from the colour slice of the same index.

#include <cstdint>
#include <span>

namespace quadrel {

// `source` holds at least `slices` slices of c1 x c2 bytes, `target` exactly
// `slices` slices of d1 x d2 bytes; all sizes at least 1. Ratios rx = d1 / c1
// and ry = d2 / c2 are narrowed to float; target (x, y) takes source column
// x0 = fx >> 12 with weight wx = fx & 0xFFF, fx = trunc(x x (1 / rx) x 4096)
// (float arithmetic), and likewise y0, wy; a = p[0] - (((p[0] - p[1]) wx) >> 12),
// b = p[c1] - (((p[c1] - p[c1 + 1]) wx) >> 12), target = (a - (((a - b) wy) >> 12))
// & 255, with arithmetic shifts. A neighbour beyond the last column or row
// of the slice is read as the edge sample.
void ResampleColorVolume(std::span<const uint8_t> source, std::span<uint8_t> target, int32_t c1,
                         int32_t c2, int32_t d1, int32_t d2, int32_t slices);

}  // namespace quadrel
