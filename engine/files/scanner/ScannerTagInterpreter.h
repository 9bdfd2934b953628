#pragma once
// Turns the tag list of a scanner file into the volume document's contents:
// voxel blocks and data code, angle tables, extents, radii and spacing,
// slice and picture tables, palettes, grey curves, texts, and the stored
// view state in the user block. Tags act in file order; a tag that occurs
// twice acts twice; a tag the interpreter does not know is skipped.
//
// Every value is taken only as far as its tag holds it: a text or a fixed
// field takes at most the bytes up to the next field of its block, a scalar
// shorter than its type is skipped, a palette channel or grey curve takes at
// most 256 bytes. Counts and sizes that would overrun are refused; a plain
// voxel block must hold exactly its voxels (a longer one swallowed the tags
// behind it), and a voxel block takes memory only for voxels its data or the
// decompressor supply; a colour block on a coarser grid is resampled onto the grey
// volume, which therefore comes first.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

class ScannerTagList;
class VolumeDocument;
class VoxelDecompressor;
struct ScannerTag;

class ScannerTagInterpreter {
public:
    ScannerTagInterpreter(VolumeDocument& document, const VoxelDecompressor& decompressor);

    // Walks the tag list. A plain voxel block's bytes move from its tag into
    // the document (the list is done with them). ERR_OK, also for an empty list;
    // ERR_LOAD_FAILED for a voxel block, slice table, picture table or
    // extent that breaks its limits; ERR_IO when a voxel block does not
    // expand or a picture frame does not unpack. Stops at the first failure.
    [[nodiscard]] uint32_t InterpretScannerTags(ScannerTagList& tags);

private:
    [[nodiscard]] uint32_t Interpret(ScannerTag& tag);
    void TextField(uint16_t group, uint16_t element, std::span<const uint8_t> data);
    void ViewTable(uint16_t element, std::span<const uint8_t> data);
    void Palette(uint16_t group, uint16_t element, std::span<const uint8_t> data);
    void GreyCurve(uint16_t element, std::span<const uint8_t> data);
    void Extent(uint16_t element, std::span<const uint8_t> data);
    void Geometry(uint16_t group, uint16_t element, std::span<const uint8_t> data);
    void FrameFields(uint16_t element, std::span<const uint8_t> data);
    [[nodiscard]] uint32_t SliceFields(uint16_t element, std::span<const uint8_t> data);
    [[nodiscard]] uint32_t VoxelBlock(uint16_t element, std::vector<uint8_t>& data);
    [[nodiscard]] uint32_t PictureTable(uint16_t element, std::span<const uint8_t> data);

    VolumeDocument& document_;
    const VoxelDecompressor& decompressor_;
    // The compression flag of each voxel block: (0xD000, 1), (0xD000, 0x0101),
    // (0xD000, 0x0201), from (0x0002, 0x1000 / 0x1100 / 0x1200).
    std::array<int8_t, 3> compressionFlags_{};
    // Red, green and blue staging channels shared by all palettes.
    std::array<std::array<uint8_t, 256>, 3> channels_{};
    // Set by (0x0200, 0x0101): palettes 0x0201-0x0203 and 0x0211-0x0213
    // change nothing.
    bool paletteOverride_ = false;
};

}  // namespace quadrel
