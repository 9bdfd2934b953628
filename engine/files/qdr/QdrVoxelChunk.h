#pragma once
// QDR_TAG_VOXELS_1, _2 or _3: f64 byte count V, then V bytes of voxel
// buffer 1 (grey), 2 (colour) or 3 (signed colour).

#include <cstdint>
#include <span>
#include <vector>

#include "engine/files/qdr/QdrChunk.h"

namespace quadrel {

class QdrVoxelChunk : public QdrChunk {
public:
    explicit QdrVoxelChunk(uint32_t tag);

    // Lends the voxels to be written; the caller keeps them alive until the
    // chunk is written.
    void Lend(std::span<const uint8_t> voxels);
    [[nodiscard]] std::span<const uint8_t> Voxels() const;
    // The voxels read from a file, handed over.
    [[nodiscard]] std::vector<uint8_t> TakeVoxels();

    [[nodiscard]] uint32_t Write(AtomicFileWriter& file) const override;
    [[nodiscard]] uint32_t Read(BoundedReader& reader) override;

private:
    std::span<const uint8_t> voxels_;
    std::vector<uint8_t> owned_;
};

}  // namespace quadrel
