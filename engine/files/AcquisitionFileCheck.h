#pragma once
// What a loaded acquisition-grid volume must hold before the load counts as a
// success: angle tables whose counted entries are finite and strictly in
// order (each table rising or each falling), radii from 0 up to
// kMaxRadius, and Cartesian extents (header offsets 248, 256, 264) no larger
// than a scan of these sizes can cover. The view scale takes the largest
// Cartesian extent, so one far beyond the scan shrinks the volume below a
// pixel, and a table out of order or holding an infinity or a NaN maps every
// ray outside the scan: either file would load and then show nothing. The
// engine's messages that set a header or an angle table hold them to the same
// rules, so what a load refuses no message takes.

#include <cstdint>
#include <span>

#include "engine/document/InfoBlock.h"

namespace quadrel {

class VolumeDocument;

class AcquisitionFileCheck {
public:
    // Largest probe radius, in voxels: four times the deepest scan line a
    // scanner writes (2,047 samples). With it every extent a scan can cover,
    // and the sums the renderers form of them, stay far inside int32.
    static constexpr double kMaxRadius = 8192.0;
    // Largest Cartesian extent of an acquisition grid, in voxels: the fan's
    // chord at the largest radii and the deepest line.
    static constexpr double kMaxExtent = 2.0 * (2047.0 + 2.0 * kMaxRadius);

    // ERR_OK for a Cartesian document or a sound acquisition one;
    // ERR_BAD_GEOMETRY_KIND for a grid flag other than 0.0 and 1.0;
    // ERR_LOAD_FAILED for angle tables that are short, not finite or out of
    // order; ERR_BAD_SIZE for radii or Cartesian extents out of bounds.
    [[nodiscard]] static uint32_t Check(const VolumeDocument& document);

    // The header on its own, with the line-angle table's counted entries
    // when the table holds them (empty otherwise: the line positions then
    // widen nothing): ERR_BAD_GEOMETRY_KIND for a grid flag other than 0.0
    // and 1.0; for an acquisition grid ERR_BAD_SIZE for a radius that is not
    // finite or outside 0 to kMaxRadius, or a Cartesian extent that is not
    // finite or beyond the scan or kMaxExtent.
    [[nodiscard]] static uint32_t CheckHeader(const ScanInfoBlock& header,
                                              std::span<const double> lineAngles);

    // One angle table: ERR_OK when every entry is finite and each one lies
    // beyond the one before in a single direction, else ERR_LOAD_FAILED.
    [[nodiscard]] static uint32_t CheckAngleTable(std::span<const double> table);

    // The entries of a line-angle table that the header's line count names;
    // empty when that count is no number from 0 up or the table is shorter.
    [[nodiscard]] static std::span<const double> CountedLineAngles(const ScanInfoBlock& header,
                                                                   std::span<const double> table);

    // The largest Cartesian extent the scan geometry conversion gives a scan
    // of these sizes at any angle: the fan's chord 2 (D1 + R1 + R2), its
    // depth D1 + 2 (R1 + R2), the span of the line positions of a linear
    // scan, and the line and frame counts that parallel scans lay side by
    // side; in voxels.
    [[nodiscard]] static double LargestExtent(double samples, double lines, double frames,
                                              double radius1, double radius2, double lineSpan);
};

}  // namespace quadrel
