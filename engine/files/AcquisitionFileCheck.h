#pragma once
// What a loaded acquisition-grid volume must hold before the load counts as a
// success: angle tables whose counted entries are finite and strictly in
// order (each table rising or each falling), and Cartesian extents (header
// offsets 248, 256, 264) no larger than a scan of these sizes can cover. The
// view scale takes the largest Cartesian extent, so one far beyond the scan
// shrinks the volume below a pixel, and a table out of order or holding an
// infinity or a NaN maps every ray outside the scan: either file would load
// and then show nothing.

#include <cstdint>

namespace quadrel {

class VolumeDocument;

class AcquisitionFileCheck {
public:
    // ERR_OK for a Cartesian document or a sound acquisition one;
    // ERR_LOAD_FAILED for angle tables that are short, not finite or out of
    // order; ERR_BAD_SIZE for radii that are not finite or a Cartesian
    // extent that is not finite or beyond the scan.
    [[nodiscard]] static uint32_t Check(const VolumeDocument& document);

    // The largest Cartesian extent the scan geometry conversion gives a scan
    // of these sizes at any angle: the fan's chord 2 (D1 + R1 + R2), its
    // depth D1 + 2 (R1 + R2), the span of the line positions of a linear
    // scan, and the line and frame counts that parallel scans lay side by
    // side; in voxels.
    [[nodiscard]] static double LargestExtent(double samples, double lines, double frames,
                                              double radius1, double radius2, double lineSpan);
};

}  // namespace quadrel
