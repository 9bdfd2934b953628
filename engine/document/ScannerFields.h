#pragma once
// What the scanner tag interpreter takes from a scanner file besides the
// blocks and tables: the format version, the grey and colour extents, radii,
// spacing and scan mode that the geometry conversion needs, and the
// settings record's offset vector. Kept by the volume document.

#include <array>
#include <cstdint>

namespace quadrel {

struct ScannerFields {
    // From (0x0001, 0x0100); selects the geometry conversion and the layout
    // of the settings record.
    int16_t FormatVersion = 0;
    // 50 grey, 51 grey and colour, 52 grey and signed colour (group 0xD000).
    int16_t DataCode = 0;
    // D1, D2, D3: bytes per row (samples per line), rows per slice (lines),
    // slices (frames) of the grey volume; each an i16 in the file.
    std::array<int32_t, 3> GreyExtent{};
    // C1, C2, C3: the same for the colour blocks.
    std::array<int32_t, 3> ColourExtent{};
    // Radii R1, R2 and the sample spacing, stored as f64, kept as float.
    float RadiusR1 = 0.0F;
    float RadiusR2 = 0.0F;
    float SampleSpacing = 0.0F;
    // 0: both axes angular; 1: second axis linear.
    uint8_t ScanMode = 0;
    // Bytes per row of a picture-table frame (0xE000, 2).
    int32_t FrameWidth = 0;
    // The doubles (0xE000, 4) and (0xE000, 6).
    double FrameValue4 = 0.0;
    double FrameValue6 = 0.0;
    // Settings record bytes 40, 48, 56: the first view's offset.
    std::array<double, 3> OffsetVector{};
};

}  // namespace quadrel
