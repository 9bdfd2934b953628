#pragma once
// Builds the picture a tile shows from a library image buffer: size x size
// pixels of 0xffRRGGBB, rows top-down. The buffers hold their rows bottom-up
// (buffer row 0 is the bottom row of the picture), packed with a stride of
// size pixels. Each function writes output rows at outStride pixels apart and
// returns false, writing nothing, when a buffer is too small for size or size
// is not positive.

#include <cstddef>
#include <cstdint>
#include <span>

#include "viewer/view/TilePalettes.h"

namespace quadrel {

// 8-bit image through a colour table.
[[nodiscard]] bool ComposeGray(std::span<const uint8_t> source, int32_t size,
                               const TilePalettes::ColorTable& table, std::span<uint32_t> out,
                               size_t outStride);

// 8-bit image with a colour overlay of the same size: each pixel is
// (grey & mask[v]) ^ colors[v] for overlay value v, so overlay values with a
// black palette entry show the grey pixel and all others their colour.
[[nodiscard]] bool ComposeGrayOverlay(std::span<const uint8_t> source,
                                      std::span<const uint8_t> overlay, int32_t size,
                                      const TilePalettes::ColorTable& table,
                                      const TilePalettes::ColorTable& overlayMask,
                                      const TilePalettes::ColorTable& overlayColors,
                                      std::span<uint32_t> out, size_t outStride);

// 24-bit image, 3 bytes per pixel in blue, green, red order.
[[nodiscard]] bool ComposeBgr(std::span<const uint8_t> source, int32_t size,
                              std::span<uint32_t> out, size_t outStride);

}  // namespace quadrel
