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

// Sets the fields a load bounds in an acquisition header (both probe radii
// and the three Cartesian extents) to 0, so a patterned header is one the
// engine takes.
inline void ClearBoundedFields(std::span<uint8_t> block)
{
    for (const size_t offset : std::array<size_t, 5>{INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z,
                                                     kHeaderRadius0, kHeaderRadius1}) {
        PutDouble(block, offset, 0.0);
    }
}

}  // namespace quadrel::test
