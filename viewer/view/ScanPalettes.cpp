/*
 * Builds RGB palettes entry by entry, three bytes each, and picks the overlay palette by data
 * code. Palettes start zeroed, so an entry that a loop skips stays black.
 */
#include "viewer/view/ScanPalettes.h"

#include <cstddef>

namespace quadrel {
namespace {

void Put(RgbPalette& palette, int entry, int red, int green, int blue)
{
    const size_t at = static_cast<size_t>(entry) * 3;
    palette[at] = static_cast<uint8_t>(red);
    palette[at + 1] = static_cast<uint8_t>(green);
    palette[at + 2] = static_cast<uint8_t>(blue);
}

RgbPalette ColorRamp()
{
    RgbPalette palette{};
    for (int entry = 1; entry < 256; ++entry) {
        // The ramp runs from (128, 1, 0) at entry 1 to (255, 255, 0) at entry 255; starting red at
        // 128 keeps the lowest values visible.
        Put(palette, entry, 128 + entry / 2, entry, 0);
    }
    return palette;
}

// Entry 128 is zero flow; the distance from it sets the strength.
RgbPalette SignedBlueRed()
{
    RgbPalette palette{};
    for (int entry = 0; entry < 256; ++entry) {
        if (entry < 128) {
            // Blue falls from 255 at entry 0 to 128 at entry 127, while red rises from 129 at
            // entry 129 to 255 at entry 255.
            Put(palette, entry, 0, 0, 255 - entry);
        } else if (entry > 128) {
            Put(palette, entry, 128 + (entry - 128), 0, 0);
        }
    }
    return palette;
}

}  // namespace

RgbPalette LinearGrayPalette()
{
    RgbPalette palette{};
    for (int entry = 0; entry < 256; ++entry) {
        Put(palette, entry, entry, entry, entry);
    }
    return palette;
}

std::optional<RgbPalette> OverlayPaletteFor(int32_t dataCode)
{
    if (dataCode == kDataCodeColor) {
        return ColorRamp();
    }
    if (dataCode == kDataCodeSignedColor) {
        return SignedBlueRed();
    }
    return std::nullopt;
}

}  // namespace quadrel
