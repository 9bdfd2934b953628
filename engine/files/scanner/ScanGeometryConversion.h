#pragma once
// Fills the volume header of a scanner-file document from what the tag
// interpreter took: grid kind, geometry code, data code, extents, angle
// ranges, radii, spacing, the physical volume of the scanned region and, for
// fan volumes, the placement of the first view. Three conversions by format
// version: below 0x10 Cartesian voxels (version 0), 0x10 to 0xFF a fan
// (version 1), 0x100 and above a fan plus linear sweep (version 2).
// Arithmetic is in double, from the radii and spacing as the file's floats.

#include <cstdint>

namespace quadrel {

class VolumeDocument;

class ScanGeometryConversion {
public:
    // ERR_OK; ERR_BAD_SIZE for an extent below 1, voxels beyond 2^31 - 1 or
    // a Cartesian extent no int32 holds; ERR_LOAD_FAILED for angle tables
    // shorter than the extent (D3 frame angles; for version 1 also D2 line
    // angles) and for a sample spacing that is infinite, not a number or
    // negative (a missing one, 0, is taken); ERR_BAD_SCAN_MODE for a
    // version-1 scan mode other than 0 or 1.
    [[nodiscard]] static uint32_t Convert(VolumeDocument& document);

    // Format marker of a header the scanner import filled.
    static constexpr double ScannerMarker = 150.0;
};

}  // namespace quadrel
