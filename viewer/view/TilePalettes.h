#pragma once
// The colour tables that every image tile draws with, shared by all tiles of
// a view: grey and colour tables (a 768-byte RGB palette looked up through the
// 256-entry index map, which the gamma curve sets) and the overlay table with
// its mask. Entries are 32-bit 0xffRRGGBB pixels, ready to store.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quadrel {

class TilePalettes {
public:
    static constexpr size_t kEntries = 256;
    static constexpr size_t kPaletteBytes = 3 * kEntries;  // RGB triples
    using ColorTable = std::array<uint32_t, kEntries>;

    // Black palettes and the identity index map.
    TilePalettes();

    // Takes the map for the next palette settings; the tables built before stay.
    void SetIndexMap(std::span<const uint8_t, kEntries> map);
    // Table entry i = palette[map[i]].
    void SetGrayPalette(std::span<const uint8_t, kPaletteBytes> palette);
    void SetColorPalette(std::span<const uint8_t, kPaletteBytes> palette);
    // Overlay value v shows palette[v] (no index map); a black entry lets the
    // grey image show through: its mask entry is all ones and its colour 0.
    void SetOverlayPalette(std::span<const uint8_t, kPaletteBytes> palette);

    [[nodiscard]] const ColorTable& GrayTable() const { return grayTable_; }
    [[nodiscard]] const ColorTable& ColorTableEntries() const { return colorTable_; }
    [[nodiscard]] const ColorTable& OverlayColors() const { return overlayColors_; }
    [[nodiscard]] const ColorTable& OverlayMask() const { return overlayMask_; }
    // Grows with every change of a table, so a picture composed from them
    // knows when it is out of date.
    [[nodiscard]] uint64_t Version() const { return version_; }

private:
    [[nodiscard]] ColorTable MappedTable(std::span<const uint8_t, kPaletteBytes> palette) const;

    std::array<uint8_t, kEntries> indexMap_{};
    ColorTable grayTable_{};
    ColorTable colorTable_{};
    ColorTable overlayColors_{};
    ColorTable overlayMask_{};
    uint64_t version_ = 0;
};

}  // namespace quadrel
