#pragma once
// Expands one compressed voxel block of a scanner file. The tag interpreter
// gets its decompressor through this interface, so the outside programs can
// be stood in for (tests, fuzzers) without starting any process.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

class VoxelDecompressor {
public:
    VoxelDecompressor() = default;
    virtual ~VoxelDecompressor() = default;
    VoxelDecompressor(const VoxelDecompressor&) = delete;
    VoxelDecompressor& operator=(const VoxelDecompressor&) = delete;

    // Expands `data`, compressed as the block's flag says (1 or 2), into
    // `out`: ERR_OK with `out` holding exactly extent[0] x extent[1] x
    // extent[2] bytes, or ERR_IO for any failure (also for any other flag),
    // `out` then unchanged. The output is sized only once the expansion has
    // given that many bytes, so a block claims no memory it cannot fill.
    [[nodiscard]] virtual uint32_t RunOutsideDecompressor(int8_t flag,
                                                          const std::array<int32_t, 3>& extent,
                                                          std::span<const uint8_t> data,
                                                          std::vector<uint8_t>& out) const = 0;
};

}  // namespace quadrel
