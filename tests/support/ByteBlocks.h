#pragma once
// Building the byte blocks that cross the entry (information blocks, user
// blocks, records) in tests: explicit little-endian doubles and a
// deterministic fill.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

#include "engine/document/RendererHeaderFields.h"
#include "quadrel/msg3d.h"

namespace quadrel::test {

// Stores value as the little-endian IEEE double at offset.
inline void PutDouble(std::span<uint8_t> block, size_t offset, double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (size_t byte = 0; byte < 8; ++byte) {
        block[offset + byte] = static_cast<uint8_t>(bits >> (8 * byte));
    }
}

// Fills the block with bytes from std::mt19937 (the top 8 bits of each draw),
// the same bytes for the same seed on every platform.
inline void FillPattern(std::span<uint8_t> block, uint32_t seed)
{
    std::mt19937 generator(seed);
    for (uint8_t& byte : block) {
        byte = static_cast<uint8_t>(generator() >> 24);
    }
}

// Writes the fields the header rule reads (grid flag, geometry code, sampling
// word, data code, extents, counts, stride, voxel count, radii, slice offset
// and diagonal) as a small grey volume of the grid `gridFlag` has them: 0.0 a
// Cartesian 4 x 4 x 4, 1.0 a fan of 2 frames of 3 lines of 4 samples. A
// patterned block around them is one the engine takes.
inline void WriteSoundFields(std::span<uint8_t> block, double gridFlag)
{
    struct Field {
        size_t Offset;
        double Cartesian;
        double Acquisition;
    };
    constexpr std::array<Field, 16> kFields{{
        {INFO_GEOMETRY_CODE, 0.0, 1.0},
        {INFO_SAMPLING_KIND, 40.0, 40.0},
        {INFO_DATA_CODE, 50.0, 50.0},
        {INFO_EXTENT_X, 4.0, 8.0},
        {INFO_EXTENT_Y, 4.0, 6.0},
        {INFO_EXTENT_Z, 4.0, 4.0},
        {INFO_FRAME_COUNT, 0.0, 2.0},
        {INFO_LINE_COUNT, 0.0, 3.0},
        {INFO_SAMPLES_PER_LINE, 0.0, 4.0},
        {INFO_SLICE_BYTES, 16.0, 12.0},
        {INFO_VOXEL_COUNT, 64.0, 24.0},
        {kHeaderRadius0, 0.0, 0.0},
        {kHeaderRadius1, 0.0, 0.0},
        {kHeaderSliceOffset, 0.0, 0.0},
        {kHeaderAcquisitionCode, 0.0, 0.0},
        {INFO_GRID_FLAG, 0.0, 1.0},
    }};
    for (const Field& field : kFields) {
        PutDouble(block, field.Offset, gridFlag == 1.0 ? field.Acquisition : field.Cartesian);
    }
    PutDouble(block, INFO_GRID_FLAG, gridFlag);
}

}  // namespace quadrel::test
