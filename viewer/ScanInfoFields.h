#pragma once
// The fields of the scan-information block that the view reads: the grid flag
// (byte offset 8) and the data code (byte offset 32), little-endian doubles,
// each rounded to an integer.

#include <cstdint>
#include <span>

namespace quadrel {

inline constexpr size_t kGridFlagOffset = 8;
inline constexpr size_t kDataCodeOffset = 32;

// 0 when the block is too short or the value is not a finite int32.
[[nodiscard]] int32_t ReadRoundedField(std::span<const uint8_t> block, size_t offset);

}  // namespace quadrel
