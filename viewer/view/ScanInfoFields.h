#pragma once
// The fields of the scan-information block that the view reads: the grid flag
// (byte offset 8), the geometry code (16) and the data code (32),
// little-endian doubles.

#include <cstdint>
#include <span>

namespace quadrel {

inline constexpr size_t kGridFlagOffset = 8;
inline constexpr size_t kGeometryOffset = 16;
inline constexpr size_t kDataCodeOffset = 32;

// 0 when the block is too short or the value is not a finite int32.
[[nodiscard]] int32_t ReadRoundedField(std::span<const uint8_t> block, size_t offset);

// Whether the volume is an acquisition grid, as the engine reads the grid
// flag (exactly 1.0); any other value makes it Cartesian.
[[nodiscard]] bool IsAcquisitionGrid(std::span<const uint8_t> block);

// Whether the engine can cut oblique planes through the volume: an
// acquisition grid (grid flag exactly 1.0) of geometry 0, 1 or 4 (the code
// truncated toward zero, as the engine reads it).
[[nodiscard]] bool HasCutPlanes(std::span<const uint8_t> block);

}  // namespace quadrel
