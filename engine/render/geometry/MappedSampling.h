#pragma once
// One sample through a sample-map entry, and the section plane filled from a
// plane sample map. The entry holds the base voxel's offset and the 4-bit line,
// sample and frame weights; the eight voxels interpolate along lines, then along
// the samples, then between frames, on 16-bit lanes where the processor has them
// (bit for bit the scalar steps).

#include <cstddef>
#include <cstdint>

#include "engine/render/NumericsToolkit.h"
#include "engine/render/SampleMapEntry.h"

namespace quadrel {

// The interpolated byte of `volume` at a flagged entry; the volume has the
// acquisition layout of `samplesPerLine` and `frameStride`.
[[nodiscard]] inline int32_t MappedSample(const uint8_t* volume, const SampleMapEntry& entry,
                                          ptrdiff_t samplesPerLine, ptrdiff_t frameStride)
{
    const uint8_t* base = volume + entry.offset;
#if defined(__SSE2__)
    return TrilinearFetch4Lanes(base, samplesPerLine, frameStride, entry.lineFraction,
                                entry.sampleFraction, entry.frameFraction);
#else
    return TrilinearFetch4(base, samplesPerLine, 1, frameStride, entry.lineFraction,
                           entry.sampleFraction, entry.frameFraction);
#endif
}

// The grey image of width x height from its plane map: map row r lands on image
// row height - 1 - r; a flagged entry gives the mapped sample of `grey`, any
// other 0.
inline void FillMappedPlane(const SampleMapEntry* map, const uint8_t* grey, int32_t samplesPerLine,
                            int32_t frameStride, uint8_t* image, int32_t width, int32_t height)
{
    const auto w = static_cast<size_t>(width);
    for (int32_t r = 0; r < height; ++r) {
        const SampleMapEntry* entries = map + static_cast<size_t>(r) * w;
        uint8_t* row = image + static_cast<size_t>(height - 1 - r) * w;
        for (size_t c = 0; c < w; ++c) {
            const SampleMapEntry& entry = entries[c];
            row[c] =
                entry.flag == 1
                    ? static_cast<uint8_t>(MappedSample(grey, entry, samplesPerLine, frameStride))
                    : 0;
        }
    }
}

}  // namespace quadrel
