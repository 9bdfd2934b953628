#pragma once
// A table of PackedBlock entries (the slice table, the picture tables) whose
// address is handed across the library boundary as a plain PackedBlock array.
// Each entry's bytes live in this table beside the entry, which points into
// them, until the entry adopts new ones or the table is destroyed; entries
// copied from a caller's table are copies, so the caller may free its own
// bytes at once. Not copyable: entries point into the table's own storage.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quadrel/msg3d.h"

namespace quadrel {

template <size_t EntryCount>
class PackedBlockTable {
public:
    static constexpr size_t Size = EntryCount;

    PackedBlockTable() = default;
    PackedBlockTable(const PackedBlockTable&) = delete;
    PackedBlockTable& operator=(const PackedBlockTable&) = delete;

    // The EntryCount entries; unused entries hold zero lengths and null data.
    [[nodiscard]] PackedBlock* Entries();
    [[nodiscard]] const PackedBlock* Entries() const;

    // Entries 0 to count - 1 become copies of the caller's entries: both
    // lengths and a fresh copy of each entry's stored-length bytes. The
    // caller's entries may be this table's own. 1; 1108 for null entries, an
    // entry with bytes but no data, or no memory; 1109 for a count beyond the
    // table; 1110 for a stored length that is no byte count (below 0, not
    // finite, beyond int32). Nothing changes on failure.
    [[nodiscard]] uint32_t CopyEntries(const PackedBlock* entries, size_t count);
    // Entry `index` takes `bytes` as its own data with the given lengths,
    // releasing the bytes it owned before.
    // 1, 1109 for an index beyond the table.
    [[nodiscard]] uint32_t Adopt(size_t index, double storedLength, double unpackedLength,
                                 std::vector<uint8_t> bytes);
    // Exchanges all entries and owned bytes with `other`; entries keep
    // pointing at the bytes they point at.
    void Swap(PackedBlockTable& other) noexcept;

private:
    std::array<PackedBlock, EntryCount> entries_{};
    std::array<std::vector<uint8_t>, EntryCount> ownedBytes_;
};

extern template class PackedBlockTable<SLICE_TABLE_ENTRIES>;
extern template class PackedBlockTable<PICTURE_TABLE_ENTRIES>;

// 256 slice images; differing lengths mean LZO1X-packed data.
using SliceTable = PackedBlockTable<SLICE_TABLE_ENTRIES>;
// 361 recorded 3D pictures, always plain data.
using PictureTable = PackedBlockTable<PICTURE_TABLE_ENTRIES>;

}  // namespace quadrel
