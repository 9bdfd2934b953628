#pragma once
// The part of the header rule that only an acquisition-grid header has. The
// renderers' mappings fetch up to one frame stride, one line and one sample
// beyond a position and read both angle tables by the header's counts; they
// keep the probe radii and the slice offset in single precision and form
// 12.4 fixed-point positions from them; the view scales by the largest
// Cartesian extent. So the counts, stride, volume size, extents, radii,
// slice offset and angle tables must hold together, fit the 32-bit sums the
// renderers form, and leave something to show. HeaderRule asks it; nothing
// else does.

#include <cstdint>

#include "engine/document/HeaderParts.h"
#include "engine/document/InfoBlock.h"

namespace quadrel {

class AcquisitionHeaderCheck {
public:
    // Line, frame and sample counts: the 12.4 positions of the mappings index
    // at most 2,047 whole steps, and interpolation needs two.
    static constexpr int32_t kMinCount = 2;
    static constexpr int32_t kMaxCount = 2047;
    // Largest magnitude of a probe radius (+11120, +11128), in voxels: 2^20.
    // The renderers keep a radius in single precision and subtract it from a
    // distance to form a 12.4 fixed-point depth; a single-precision number
    // (24-bit significand) holds sixteenths of a voxel only below 2^(24 - 4)
    // voxels. Beyond, the depths along a line and their 4-bit weights fall on
    // coarser steps, until at the radii that reached the engine (10^9) every
    // plane shows a few values. Below it any radius is taken, negative ones
    // too: the line radius is an offset, and stored files hold small negative
    // ones that show the volume.
    static constexpr double kLargestRadius = 1048576.0;
    // Largest Cartesian extent (+248, +256, +264), in voxels: the fan's chord
    // at the largest radii and the deepest line, 2 (2,047 + 2 x 2^20) =
    // 4,198,398. Thirty-two times it, the lateral index bound of geometries 0
    // and 3, stays inside int32.
    static constexpr double kLargestExtent = 2.0 * (kMaxCount + 2.0 * kLargestRadius);

    // ERR_OK when the acquisition header `header` passes; in this order:
    // - lines, frames and samples per line kMinCount to kMaxCount, a frame
    //   stride that holds a frame of lines x samples, a voxel count (+11144)
    //   that holds frames - 1 strides and one more frame; else ERR_BAD_SIZE;
    // - Cartesian extents of at least 1 and at most kLargestExtent, radii
    //   below kLargestRadius in magnitude, a slice offset whose z range
    //   (AcquisitionDepthRange) stays inside int32; else ERR_BAD_SIZE; a
    //   value that is not finite is refused alike;
    // - each angle table that holds the header's count: its counted entries
    //   finite and strictly in order (rising or falling), else
    //   ERR_LOAD_FAILED; with the line table, Cartesian extents no larger
    //   than a scan of these sizes covers (LargestExtent), else ERR_BAD_SIZE.
    // In the whole scope a missing table is ERR_NULL_OBJECT and one shorter
    // than its count ERR_BAD_SIZE; offered, such a table is not asked.
    [[nodiscard]] static uint32_t Check(const ScanInfoBlock& header, const HeaderParts& parts,
                                        HeaderScope scope);

    // The largest Cartesian extent the scan geometry conversion gives a scan
    // of these sizes at any angle: the fan's chord 2 (D1 + R1 + R2), its
    // depth D1 + 2 (R1 + R2), the span of the line positions of a linear
    // scan, and the line and frame counts that parallel scans lay side by
    // side; in voxels, never above kLargestExtent.
    [[nodiscard]] static double LargestExtent(double samples, double lines, double frames,
                                              double radius1, double radius2, double lineSpan);
};

}  // namespace quadrel
