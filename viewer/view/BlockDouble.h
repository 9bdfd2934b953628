#pragma once
// A field of one of the library's blocks (scan information, user blocks): a
// little-endian IEEE double at a byte offset.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quadrel {

// NaN when the block is too short to hold the field.
[[nodiscard]] double ReadBlockDouble(std::span<const uint8_t> block, size_t offset);

}  // namespace quadrel
