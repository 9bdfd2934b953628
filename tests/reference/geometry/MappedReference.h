#pragma once
// Plain scalar references of the sample-map renders, written from their rules
// step by step and sharing no walk, fetch or accumulator with production: the
// eight-voxel sample of one map entry, the mapped section plane and the mapped
// 3D view in the grey modes 0-17, with their own curves. They read maps that
// production built, handed over entry by entry.

#include <array>
#include <cstdint>
#include <vector>

#include "tests/reference/ViewBox.h"

namespace quadrel::geometry_test {

// One sample-map entry: the lower corner's byte offset in the acquisition volume,
// the three 4-bit fractions toward the upper corner and the inside flag.
struct ReferenceMapEntry {
    uint32_t offset = 0;
    uint8_t lineFraction = 0;
    uint8_t sampleFraction = 0;
    uint8_t frameFraction = 0;
    uint8_t flag = 0;
};

using ReferenceBox = reference::ViewBox;

// The interpolated byte of a flagged entry: lines first, then samples, then frames.
[[nodiscard]] int32_t ReferenceMappedSample(const uint8_t* volume, const ReferenceMapEntry& entry,
                                            int32_t samplesPerLine, int32_t frameStride);

// The plane image of width x height from its map (map row r on image row
// height - 1 - r; flag 0 gives 0).
void ReferenceMappedPlane(const ReferenceMapEntry* map, const uint8_t* grey, int32_t samplesPerLine,
                          int32_t frameStride, int32_t width, int32_t height, uint8_t* out);

struct ReferenceMappedViewInputs {
    // The volume map of the box: x fastest over columns, then rows, depth innermost.
    std::vector<ReferenceMapEntry> map;
    const uint8_t* grey = nullptr;
    const uint8_t* extra = nullptr;
    int32_t samplesPerLine = 0;
    int32_t frameStride = 0;
    ReferenceBox box;
    int32_t width = 0;
    int32_t height = 0;
    // The grey opacity ramp the renderer was given.
    std::array<int32_t, 256> opacity{};
    int32_t mode = 0;
    // Mode 0 of the geometry 1/4 class: the coarse search four entries at a time.
    bool coarseSearch = false;
};

// The two 3D images of width x height; pixels outside the box keep what the
// outputs held, but for the total modes, which rewrite their whole image.
void ReferenceMappedView(const ReferenceMappedViewInputs& in, uint8_t* primary, uint8_t* companion);

}  // namespace quadrel::geometry_test
