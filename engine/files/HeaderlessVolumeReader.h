#pragma once
// Reads a volume file without the scanner signature: a 16,384-byte header
// with big-endian fields (u16 nx at 3130, nz at 3132, ny at 3134; u32 voxel
// size at 3160 in units of 1e-9; kind byte at 1220), then the voxel planes.
// Kind 3 holds grey, third and second buffers (data code 52), kind 5 grey
// and second (51), any other kind grey only (50); for kinds 3 and 5 the
// colour is coded into the grey bytes and recoded into the buffers.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quadrel {

class BoundedReader;
class VolumeDocument;

class HeaderlessVolumeReader {
public:
    static constexpr size_t HeaderBytes = 16384;

    // Reads from the start of the file into a fresh document. ERR_OK; or
    // ERR_BAD_SIZE for a file shorter than the header, a voxel count of 0 or
    // above 2^31 - 1, or fewer bytes than the kind's buffers need.
    [[nodiscard]] static uint32_t Read(BoundedReader& reader, VolumeDocument& document);

    // Recodes grey voxels that carry colour (kind 3 or 5) into the grey,
    // second and (kind 3) third buffers, each of the grey buffer's size.
    static void Recode(uint8_t kind, std::span<uint8_t> grey, std::span<uint8_t> second,
                       std::span<uint8_t> third);
};

}  // namespace quadrel
