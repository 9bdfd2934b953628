#pragma once
// Builds a headerless volume file: a 16,384-byte header with big-endian
// fields (u16 nx at 3130, nz at 3132, ny at 3134, u32 voxel size at 3160 in
// units of 1e-9, kind byte at 1220), then the voxel planes as given.

#include <cstdint>
#include <span>
#include <vector>

namespace quadrel::volumegen {

class HeaderlessFileWriter {
public:
    static constexpr size_t HeaderBytes = 16384;

    HeaderlessFileWriter(uint16_t nx, uint16_t ny, uint16_t nz, uint8_t kind,
                         uint32_t voxelSizeUnits);

    // Appends voxel bytes behind the header (the planes of each buffer in
    // turn; fewer or more than the header's sizes for hostile tests).
    HeaderlessFileWriter& Voxels(std::span<const uint8_t> voxels);
    // Sets any header byte (the header is otherwise zero).
    HeaderlessFileWriter& HeaderByte(size_t offset, uint8_t value);

    [[nodiscard]] std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint8_t> header_;
    std::vector<uint8_t> voxels_;
};

}  // namespace quadrel::volumegen
