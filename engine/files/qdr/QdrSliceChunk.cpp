/*
 * Moves a table of slice images between memory and a chunk payload: a count, then for each entry
 * its stored length, its unpacked length and its bytes. Entries() hands out the table itself, so
 * it is filled before Write and picked up after Read. Nothing is unpacked in either direction.
 */
#include "engine/files/qdr/QdrSliceChunk.h"

#include <utility>

#include "engine/document/BoundedReader.h"
#include "engine/document/LzoCodec.h"
#include "engine/files/AtomicFileWriter.h"
#include "engine/files/qdr/QdrEntryIo.h"

namespace quadrel {

QdrSliceChunk::QdrSliceChunk() : QdrChunk(QDR_TAG_SLICE_TABLE) {}

std::vector<QdrEntry>& QdrSliceChunk::Entries()
{
    return entries_;
}

uint32_t QdrSliceChunk::Write(AtomicFileWriter& file) const
{
    if (!file.WriteF64(static_cast<double>(entries_.size()))) {
        return ERR_IO;
    }
    LzoCodec codec;
    std::vector<uint8_t> scratch;
    for (const QdrEntry& entry : entries_) {
        // Equal lengths mark a plain entry. StoredLength serves just for this test; the length
        // written further down is Bytes.size(), so it agrees with the bytes that follow it.
        if (entry.StoredLength == entry.UnpackedLength) {
            if (QdrEntryIo::WritePlain(file, codec, entry.Bytes, scratch) != ERR_OK) {
                return ERR_IO;
            }
            continue;
        }
        // Already packed: written as it is.
        if (!file.WriteF64(static_cast<double>(entry.Bytes.size())) ||
            !file.WriteF64(entry.UnpackedLength) || !file.Write(entry.Bytes)) {
            return ERR_IO;
        }
    }
    return ERR_OK;
}

uint32_t QdrSliceChunk::Read(BoundedReader& reader)
{
    size_t count = 0;
    const uint32_t countStatus = QdrEntryIo::ReadCount(reader, SLICE_TABLE_ENTRIES, count);
    if (countStatus != ERR_OK) {
        return countStatus;
    }
    // Filled as a local table, so that a bad entry part-way leaves entries_ as it was.
    std::vector<QdrEntry> entries(count);
    for (QdrEntry& entry : entries) {
        size_t stored = 0;
        size_t unpacked = 0;
        const uint32_t lengthStatus = QdrEntryIo::ReadLengths(reader, stored, unpacked);
        if (lengthStatus != ERR_OK) {
            return lengthStatus;
        }
        entry.Owned.resize(stored);
        if (!reader.Read(entry.Owned)) {
            return ERR_LOAD_FAILED;
        }
        entry.StoredLength = static_cast<double>(stored);
        entry.UnpackedLength = static_cast<double>(unpacked);
        entry.Bytes = entry.Owned;
    }
    entries_ = std::move(entries);
    return ERR_OK;
}

}  // namespace quadrel
