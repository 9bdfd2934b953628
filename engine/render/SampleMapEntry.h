#pragma once
// One precomputed sample of an acquisition-grid volume: where the lower corner
// of its eight neighbours lies in the acquisition volume and the three 4-bit
// fractions toward the upper corner. Built once per render box or view change so
// that mapped render passes only read tables and weights.

#include <cstdint>

namespace quadrel {

struct SampleMapEntry {
    // Byte offset of the lower corner: line x samples per line + sample + frame x frame stride.
    uint32_t offset;
    // Sixteenths (0..15) between line and line + 1, sample and sample + 1, frame and frame + 1.
    uint8_t lineFraction;
    uint8_t sampleFraction;
    uint8_t frameFraction;
    // 1 = inside the scanned region, 0 = outside (then only the flag is meaningful).
    uint8_t flag;
};

static_assert(sizeof(SampleMapEntry) == 8, "a sample map entry is 8 bytes");

}  // namespace quadrel
