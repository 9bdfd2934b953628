#pragma once
// Screenshots as BMP files: 24 bits per pixel, no compression, rows stored
// bottom-up in blue-green-red order and padded to 4 bytes. A file is written
// to path.tmp, checked and renamed, so an existing file is replaced whole or
// not at all.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quadrel {

// The whole file for an image given as top-down RGB rows of `stride` bytes.
// Empty when the sizes are not positive or the pixels do not cover them.
[[nodiscard]] std::vector<uint8_t> EncodeBmp24(int32_t width, int32_t height,
                                               std::span<const uint8_t> rgbTopDown, size_t stride);

// Writes path.tmp, then renames it over path. False, with no path.tmp left
// behind, when any step fails.
[[nodiscard]] bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace quadrel
