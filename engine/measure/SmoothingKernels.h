#pragma once
// The five smoothing kernels behind VolumeFilter, on a checked grid whose sizes
// meet the kernel's minimum (VolumeFilter sees to both). Each reads D x H x W
// source bytes and writes every one of the D x H x W destination bytes; source
// and destination do not overlap.
//
// The kernels stream the volume slice by slice: each keeps only the rows or
// slices of partial sums that the next output slice needs (a few planes, not a
// volume), so the source and the destination pass through memory about once.
// Mean3x3x3 makes each in-plane row of the next slice and takes the slice mean of
// that row in one go; Mean5x5x5 runs its W, H and D passes row by row with running
// five-sums along H and D; PackedSmoothB keeps one plane of five-slice sums per
// voxel and slides it on a slice at a time, a row ahead of the output row. The
// sums are plain integer sums of bytes (at most 125 x 255 = 31,875) and the inner
// row loops come from `way` (SmoothingRows: portable or 512-bit lanes, the same
// bytes). Working buffers are allocated before the first destination byte is
// written; std::bad_alloc leaves the destination untouched.
//
// The slices are cut into one piece a thread of the row runner; each piece starts
// its own partial sums a few slices before its first output slice, and as the sums
// are exact integers every output byte is the same whichever piece computes it.

#include <cstdint>

#include "engine/document/ParallelRows.h"
#include "engine/measure/FilterGrid.h"
#include "engine/measure/SmoothingRows.h"

namespace quadrel {

class SmoothingKernels {
public:
    // floor(sum of the 2 x 2 x 2 block (s..s+1, r..r+1, x..x+1) / 8); the last
    // slice, row and column keep the source values.
    static void Mean8(const uint8_t* source, uint8_t* destination, const FilterGrid& grid,
                      const ParallelRows& rows);

    // In-plane: rows 1..H-2, columns 1..W-2 get the 3 x 3 sum / 9, the other
    // voxels keep the source; then, with at least 3 slices, slices 1..D-2 get the
    // sum of the in-plane results of slices s-1, s, s+1, divided by 3 (slices 0 and
    // D-1 keep the in-plane result). Integer division throughout.
    static void Mean3x3x3(const uint8_t* source, uint8_t* destination, const FilterGrid& grid,
                          const ParallelRows& rows, const SmoothingRows& way);

    // Separable five-tap sums along W, then H, then D (every axis at least 4): the
    // two voxels at each end of an axis sum the 3 or 4 voxels that exist, scaled by
    // 5/3 or 5/4; along D the total is divided by 128 (so 5/384 and 5/512 at the
    // ends) and its low byte stored. A uniform 255 gives 249 everywhere.
    static void Mean5x5x5(const uint8_t* source, uint8_t* destination, const FilterGrid& grid,
                          const ParallelRows& rows, const SmoothingRows& way);

    // Mean8's value wherever Mean8 computes one (W at least 8, H and D at least 2);
    // the last column, row and slice repeat the one before.
    static void PackedSmoothA(const uint8_t* source, uint8_t* destination, const FilterGrid& grid,
                              const ParallelRows& rows);

    // The 5 x 5 x 5 sum w centred on slice clamp(s, 2, D-3), row clamp(r, 2, H-3)
    // and column x for the columns 2..W-3 (W at least 8, H and D at least 5), as
    // the high 32 bits of the 64-bit product w x 34,359,738: floor(w / 125), one less
    // at an exact multiple of 125. Columns 0, 1, W-2 and W-1 are 0.
    static void PackedSmoothB(const uint8_t* source, uint8_t* destination, const FilterGrid& grid,
                              const ParallelRows& rows, const SmoothingRows& way);
};

}  // namespace quadrel
