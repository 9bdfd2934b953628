/*
 * Turns palettes of RGB bytes into tables of opaque 32-bit pixels. Gray and colour palettes are
 * read through the index map; the overlay palette is not, and yields a colour table and a mask.
 * Each palette set raises version_, so a reader can tell that the tables changed.
 */
#include "viewer/view/TilePalettes.h"

#include <algorithm>
#include <cstddef>

namespace quadrel {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

uint32_t PixelOf(std::span<const uint8_t, TilePalettes::kPaletteBytes> palette, size_t entry)
{
    // Entry 2 starts at byte 6; bytes 0x10, 0x20, 0x30 there give 0xff102030.
    const size_t offset = 3 * entry;
    return kOpaque | (static_cast<uint32_t>(palette[offset]) << 16) |
           (static_cast<uint32_t>(palette[offset + 1]) << 8) |
           static_cast<uint32_t>(palette[offset + 2]);
}

}  // namespace

TilePalettes::TilePalettes()
{
    for (size_t entry = 0; entry < kEntries; ++entry) {
        indexMap_[entry] = static_cast<uint8_t>(entry);
    }
    grayTable_.fill(kOpaque);
    colorTable_.fill(kOpaque);
    overlayColors_.fill(0);
    overlayMask_.fill(0xffffffffu);
}

// Affects only palettes set afterwards: existing tables are not rebuilt and version_ stays, so the
// map has to come first.
void TilePalettes::SetIndexMap(std::span<const uint8_t, kEntries> map)
{
    std::copy(map.begin(), map.end(), indexMap_.begin());
}

void TilePalettes::SetGrayPalette(std::span<const uint8_t, kPaletteBytes> palette)
{
    grayTable_ = MappedTable(palette);
    ++version_;
}

void TilePalettes::SetColorPalette(std::span<const uint8_t, kPaletteBytes> palette)
{
    colorTable_ = MappedTable(palette);
    ++version_;
}

void TilePalettes::SetOverlayPalette(std::span<const uint8_t, kPaletteBytes> palette)
{
    for (size_t entry = 0; entry < kEntries; ++entry) {
        const size_t offset = 3 * entry;
        // Black counts as transparent: under (pixel & mask) | colour its full mask and zero colour
        // keep the pixel, while other entries replace it.
        const bool black =
            palette[offset] == 0 && palette[offset + 1] == 0 && palette[offset + 2] == 0;
        overlayColors_[entry] = black ? 0 : PixelOf(palette, entry);
        overlayMask_[entry] = black ? 0xffffffffu : 0;
    }
    ++version_;
}

TilePalettes::ColorTable TilePalettes::MappedTable(
    std::span<const uint8_t, kPaletteBytes> palette) const
{
    ColorTable table{};
    for (size_t entry = 0; entry < kEntries; ++entry) {
        table[entry] = PixelOf(palette, indexMap_[entry]);
    }
    return table;
}

}  // namespace quadrel
