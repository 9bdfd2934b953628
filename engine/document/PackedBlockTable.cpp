/*
 * Keeps an array of plain entries in step with the byte vectors that own their data. Copying a
 * caller's entries first gathers all bytes into temporaries, then hands each vector to the same
 * adopting step that single entries use. That step alone sets an entry's lengths and pointer
 * together.
 */
#include "engine/document/PackedBlockTable.h"

#include <new>
#include <optional>
#include <utility>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

template <size_t EntryCount>
PackedBlock* PackedBlockTable<EntryCount>::Entries()
{
    return entries_.data();
}

template <size_t EntryCount>
const PackedBlock* PackedBlockTable<EntryCount>::Entries() const
{
    return entries_.data();
}

template <size_t EntryCount>
uint32_t PackedBlockTable<EntryCount>::CopyEntries(const PackedBlock* entries, size_t count)
{
    if (entries == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (count > EntryCount) {
        return ERR_BAD_INDEX;
    }
    // Everything is copied before any entry changes: a caller may hand back
    // (part of) this very table.
    std::vector<PackedBlock> copied(entries, entries + count);
    std::vector<std::vector<uint8_t>> bytes(count);
    try {
        for (size_t i = 0; i < count; ++i) {
            // The length arrives as a double, so it must convert to a non-negative int32 before it
            // can serve as a byte count.
            const std::optional<int32_t> stored = TruncToInt32(copied[i].StoredLength);
            if (!stored || *stored < 0) {
                return ERR_BAD_SIZE;
            }
            if (*stored > 0 && copied[i].Data == nullptr) {
                return ERR_NULL_OBJECT;
            }
            // A stored length of 0 makes an empty range, even with null data, and so an empty
            // vector.
            bytes[i].assign(copied[i].Data, copied[i].Data + *stored);
        }
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    // Every entry has passed its checks by now, and count is within the table, so no Adopt call
    // here can be refused halfway.
    for (size_t i = 0; i < count; ++i) {
        static_cast<void>(Adopt(i, copied[i].StoredLength, copied[i].UnpackedLength,
                                std::move(bytes[i])));
    }
    return ERR_OK;
}

template <size_t EntryCount>
uint32_t PackedBlockTable<EntryCount>::Adopt(size_t index, double storedLength,
                                             double unpackedLength, std::vector<uint8_t> bytes)
{
    if (index >= EntryCount) {
        return ERR_BAD_INDEX;
    }
    ownedBytes_[index] = std::move(bytes);
    entries_[index].StoredLength = storedLength;
    entries_[index].UnpackedLength = unpackedLength;
    // The pointer is taken from the vector after the move, so it refers to the bytes this table
    // now owns. An empty vector gives null, whatever its data() would return.
    entries_[index].Data = ownedBytes_[index].empty() ? nullptr : ownedBytes_[index].data();
    return ERR_OK;
}

template <size_t EntryCount>
void PackedBlockTable<EntryCount>::Swap(PackedBlockTable& other) noexcept
{
    // Swapping vectors keeps their heap bytes where they are, so the data
    // pointers stay valid.
    entries_.swap(other.entries_);
    ownedBytes_.swap(other.ownedBytes_);
}

template class PackedBlockTable<SLICE_TABLE_ENTRIES>;
template class PackedBlockTable<PICTURE_TABLE_ENTRIES>;

}  // namespace quadrel
