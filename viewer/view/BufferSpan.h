#pragma once
// A view of an image buffer that a sender returned: empty when there was no
// buffer (the library is missing and nothing was sent).

#include <cstddef>
#include <cstdint>
#include <span>

#include "viewer/binding/TImages.h"

namespace quadrel {

// Bytes of one 8-bit view image.
inline constexpr size_t kPlaneImageBytes = size_t{TImages::kSide} * TImages::kSide;

[[nodiscard]] inline std::span<const uint8_t> BufferSpan(const uint8_t* buffer, size_t bytes)
{
    return buffer != nullptr ? std::span<const uint8_t>(buffer, bytes) : std::span<const uint8_t>();
}

}  // namespace quadrel
