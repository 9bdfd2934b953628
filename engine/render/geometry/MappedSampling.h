#pragma once
// One sample through a sample-map entry, and the section plane filled from a
// plane sample map. The entry holds the base voxel's offset and the 4-bit line,
// sample and frame weights; the eight voxels interpolate along lines, then along
// the samples, then between frames, on 16-bit lanes where the processor has them
// (bit for bit the scalar steps).

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/document/ParallelRows.h"
#include "engine/render/NumericsToolkit.h"
#include "engine/render/RowGrains.h"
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

// The interpolated bytes of `volume` at four flagged entries into out[0..3], each
// equal to MappedSample's; on 16-bit lanes two entries share one register.
inline void MappedSample4(const uint8_t* volume, const SampleMapEntry* entries,
                          ptrdiff_t samplesPerLine, ptrdiff_t frameStride, int32_t* out)
{
#if defined(__SSE2__)
    const auto pairAt = [](const uint8_t* at) {
        uint16_t value = 0;
        std::memcpy(&value, at, 2);
        return static_cast<uint32_t>(value);
    };
    // One register of two entries: lanes 4k..4k + 3 hold entry k's near pair and
    // far pair (frames f and f + 1) on line `line` (0 or 1).
    const auto corners = [&](const SampleMapEntry& first, const SampleMapEntry& second,
                             ptrdiff_t line) {
        const auto word = [&](const SampleMapEntry& e) {
            const uint8_t* base = volume + e.offset + line;
            return static_cast<int32_t>(pairAt(base) | (pairAt(base + frameStride) << 16));
        };
        return _mm_unpacklo_epi8(_mm_set_epi32(0, 0, word(second), word(first)),
                                 _mm_setzero_si128());
    };
    const auto weights = [](int32_t first, int32_t second) {
        const auto a = static_cast<int16_t>(first);
        const auto b = static_cast<int16_t>(second);
        return _mm_set_epi16(b, b, b, b, a, a, a, a);
    };
    const auto step = [](__m128i a, __m128i b, __m128i w) {
        return _mm_sub_epi16(a, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(a, b), w), 4));
    };
    for (size_t k = 0; k < 4; k += 2) {
        const SampleMapEntry& first = entries[k];
        const SampleMapEntry& second = entries[k + 1];
        const __m128i low = corners(first, second, 0);
        const __m128i high = corners(first, second, samplesPerLine);
        const __m128i alongLines =
            step(low, high, weights(first.lineFraction, second.lineFraction));
        const __m128i alongSamples = step(alongLines, _mm_srli_epi32(alongLines, 16),
                                          weights(first.sampleFraction, second.sampleFraction));
        const __m128i alongFrames = step(alongSamples, _mm_srli_epi64(alongSamples, 32),
                                         weights(first.frameFraction, second.frameFraction));
        out[k] = static_cast<int16_t>(_mm_extract_epi16(alongFrames, 0));
        out[k + 1] = static_cast<int16_t>(_mm_extract_epi16(alongFrames, 4));
    }
#else
    for (size_t k = 0; k < 4; ++k) {
        out[k] = MappedSample(volume, entries[k], samplesPerLine, frameStride);
    }
#endif
}

// The mapped samples of the first `count` (1 to 4) of `entries` into out; entries
// without flag read a flagged entry of the group in their place (their values
// mean nothing), and a group without one reads nothing. False for such a group.
inline bool MappedSampleGroup(const uint8_t* volume, const SampleMapEntry* entries, size_t count,
                              ptrdiff_t samplesPerLine, ptrdiff_t frameStride, int32_t* out)
{
    if (count == 4 && entries[0].flag == 1 && entries[1].flag == 1 && entries[2].flag == 1 &&
        entries[3].flag == 1) {
        MappedSample4(volume, entries, samplesPerLine, frameStride, out);
        return true;
    }
    const SampleMapEntry* flagged = nullptr;
    for (size_t i = 0; i < count && flagged == nullptr; ++i) {
        flagged = entries[i].flag == 1 ? entries + i : nullptr;
    }
    if (flagged == nullptr) {
        return false;
    }
    SampleMapEntry group[4] = {*flagged, *flagged, *flagged, *flagged};
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].flag == 1) {
            group[i] = entries[i];
        }
    }
    MappedSample4(volume, group, samplesPerLine, frameStride, out);
    return true;
}

// The grey image of width x height from its plane map: map row r lands on image
// row height - 1 - r; a flagged entry gives the mapped sample of `grey`, any
// other 0. The rows are shared out by `rows`.
inline void FillMappedPlane(const SampleMapEntry* map, const uint8_t* grey, int32_t samplesPerLine,
                            int32_t frameStride, uint8_t* image, int32_t width, int32_t height,
                            const ParallelRows& rows)
{
    const auto w = static_cast<size_t>(width);
    rows.Run(height, LinesPerRange(width), [&](int32_t first, int32_t end) {
        int32_t values[4] = {};
        for (int32_t r = first; r < end; ++r) {
            const SampleMapEntry* entries = map + static_cast<size_t>(r) * w;
            uint8_t* row = image + static_cast<size_t>(height - 1 - r) * w;
            for (size_t c = 0; c < w; c += 4) {
                const size_t count = w - c < 4 ? w - c : 4;
                const bool any = MappedSampleGroup(grey, entries + c, count, samplesPerLine,
                                                   frameStride, values);
                for (size_t i = 0; i < count; ++i) {
                    row[c + i] =
                        any && entries[c + i].flag == 1 ? static_cast<uint8_t>(values[i]) : 0;
                }
            }
        }
    });
}

}  // namespace quadrel
