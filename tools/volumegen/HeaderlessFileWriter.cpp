/*
 * Assembles a fixed-size header and a separately growing voxel buffer, joined only when Bytes is
 * called. Sizes are never checked against the voxels appended, so the two can differ.
 */
#include "tools/volumegen/HeaderlessFileWriter.h"

namespace quadrel::volumegen {

namespace {

// Overwrites in place without a bounds check, so offset + count must stay within the vector.
void PutBig(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
    }
}

}  // namespace

HeaderlessFileWriter::HeaderlessFileWriter(uint16_t nx, uint16_t ny, uint16_t nz, uint8_t kind,
                                           uint32_t voxelSizeUnits)
    : header_(HeaderBytes, 0)
{
    PutBig(header_, 3130, nx, 2);
    PutBig(header_, 3132, nz, 2);
    PutBig(header_, 3134, ny, 2);
    PutBig(header_, 3160, voxelSizeUnits, 4);
    header_[1220] = kind;
}

HeaderlessFileWriter& HeaderlessFileWriter::Voxels(std::span<const uint8_t> voxels)
{
    voxels_.insert(voxels_.end(), voxels.begin(), voxels.end());
    return *this;
}

HeaderlessFileWriter& HeaderlessFileWriter::HeaderByte(size_t offset, uint8_t value)
{
    // Throws std::out_of_range past the header's end; an earlier value, including the
    // constructor's fields, is replaced.
    header_.at(offset) = value;
    return *this;
}

std::vector<uint8_t> HeaderlessFileWriter::Bytes() const
{
    std::vector<uint8_t> file = header_;
    file.insert(file.end(), voxels_.begin(), voxels_.end());
    return file;
}

}  // namespace quadrel::volumegen
