#pragma once
// The fixed 768-byte RGB palettes the view applies: the linear grey palette of
// the tiles and of the VCT view, and the overlay palettes of colour volumes.
// Data code 51 (grey plus colour) gets a warm colour ramp, data code 52 (grey
// plus signed colour) blue below 128 and red above it. The "no colour" entry
// (0 for code 51, 128 for code 52) is black, so those pixels show grey.

#include <array>
#include <cstdint>
#include <optional>

namespace quadrel {

using RgbPalette = std::array<uint8_t, 768>;

inline constexpr int32_t kDataCodeGray = 50;
inline constexpr int32_t kDataCodeColor = 51;
inline constexpr int32_t kDataCodeSignedColor = 52;

[[nodiscard]] RgbPalette LinearGrayPalette();
// The overlay palette of a colour data code; empty for grey or unknown codes.
[[nodiscard]] std::optional<RgbPalette> OverlayPaletteFor(int32_t dataCode);

}  // namespace quadrel
