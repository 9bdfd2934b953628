#pragma once
// What the fuzz targets share: a decompressor that refuses every block,
// reading back every slice image of a loaded document, and the headerless
// file built from a fuzz input.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/scanner/VoxelDecompressor.h"

namespace quadrel::fuzz {

// Starts no program: every compressed block fails with ERR_IO.
class RefusingDecompressor : public VoxelDecompressor {
public:
    [[nodiscard]] uint32_t RunOutsideDecompressor(int8_t, const std::array<int32_t, 3>&,
                                                  std::span<const uint8_t>,
                                                  std::vector<uint8_t>&) const override
    {
        return ERR_IO;
    }
};

// GetSliceImage of every counted slice into a buffer of rows x row bytes
// (images above 16 MiB are left out to keep runs fast).
void ReadEverySliceImage(const VolumeDocument& document);

// Input: u16 nx, ny, nz, u8 kind, u32 voxel size (big-endian), voxels.
[[nodiscard]] std::vector<uint8_t> HeaderlessFileOf(std::span<const uint8_t> input);

}  // namespace quadrel::fuzz
