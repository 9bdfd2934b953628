#pragma once
// A fixed-size byte block of the volume document (the scan information block
// and the two user blocks). Its layout is a file and library format: fields
// sit at byte offsets and are little-endian IEEE doubles, so they are read and
// written through explicit byte helpers, never by casting into the block.
// Owns its bytes; zero at construction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quadrel/msg3d.h"

namespace quadrel {

template <size_t ByteCount>
class InfoBlock {
public:
    static constexpr size_t Size = ByteCount;

    InfoBlock() = default;

    // The double whose eight bytes start at `offset`. An offset whose eight
    // bytes do not lie inside the block reads as NaN, which every checked
    // conversion refuses.
    [[nodiscard]] double ReadDouble(size_t offset) const;
    // Stores `value` at `offset`; an offset whose eight bytes do not lie
    // inside the block writes nothing.
    void WriteDouble(size_t offset, double value);
    // Copies `bytes` to `offset`; bytes that would lie beyond the block are
    // not written.
    void WriteBytes(size_t offset, std::span<const uint8_t> bytes);
    // Sets `count` bytes from `offset` to zero, as far as the block reaches.
    void ClearBytes(size_t offset, size_t count);

    [[nodiscard]] const uint8_t* Bytes() const;
    // Whole-block copies; the caller's buffer holds Size bytes.
    void CopyFrom(const uint8_t* source);
    void CopyTo(uint8_t* destination) const;

private:
    std::array<uint8_t, ByteCount> bytes_{};
};

extern template class InfoBlock<SCAN_INFO_BLOCK_BYTES>;
extern template class InfoBlock<USER_INFO_BLOCK_BYTES>;

// Volume header: grid flag, extents, counts and codes (16,384 bytes).
using ScanInfoBlock = InfoBlock<SCAN_INFO_BLOCK_BYTES>;
// User block: value window, saved view record and save options (8,192 bytes).
using UserInfoBlock = InfoBlock<USER_INFO_BLOCK_BYTES>;
// Second user block: the engine rotation record (8,192 bytes).
using User2InfoBlock = InfoBlock<USER_INFO_BLOCK_BYTES>;

}  // namespace quadrel
