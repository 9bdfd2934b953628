/*
 * Packs the lent plain pictures one by one while writing, and on reading unpacks each into storage
 * its entry owns, so users of the entries see plain bytes either way.
 */
#include "engine/files/qdr/QdrPictureChunk.h"

#include <utility>

#include "engine/document/BoundedReader.h"
#include "engine/document/LzoCodec.h"
#include "engine/files/AtomicFileWriter.h"
#include "engine/files/qdr/QdrEntryIo.h"

namespace quadrel {

QdrPictureChunk::QdrPictureChunk(uint32_t tag) : QdrChunk(tag) {}

std::vector<QdrEntry>& QdrPictureChunk::Entries()
{
    return entries_;
}

uint32_t QdrPictureChunk::Write(AtomicFileWriter& file) const
{
    if (!file.WriteF64(static_cast<double>(entries_.size()))) {
        return ERR_IO;
    }
    // One codec and one scratch buffer serve all entries of the table.
    LzoCodec codec;
    std::vector<uint8_t> scratch;
    for (const QdrEntry& entry : entries_) {
        // Only Bytes is used; WritePlain works out both lengths in the file itself.
        if (QdrEntryIo::WritePlain(file, codec, entry.Bytes, scratch) != ERR_OK) {
            return ERR_IO;
        }
    }
    return ERR_OK;
}

uint32_t QdrPictureChunk::Read(BoundedReader& reader)
{
    size_t count = 0;
    const uint32_t countStatus = QdrEntryIo::ReadCount(reader, PICTURE_TABLE_ENTRIES, count);
    if (countStatus != ERR_OK) {
        return countStatus;
    }
    // Filled apart from the member, so a failure halfway leaves the earlier entries in place.
    std::vector<QdrEntry> entries(count);
    std::vector<uint8_t> packed;
    for (QdrEntry& entry : entries) {
        size_t stored = 0;
        size_t unpacked = 0;
        const uint32_t lengthStatus = QdrEntryIo::ReadLengths(reader, stored, unpacked);
        if (lengthStatus != ERR_OK) {
            return lengthStatus;
        }
        // Plain bytes go straight into the entry; packed ones pass through a buffer that is
        // reused.
        if (stored == unpacked) {
            entry.Owned.resize(stored);
            if (!reader.Read(entry.Owned)) {
                return ERR_LOAD_FAILED;
            }
        } else {
            packed.resize(stored);
            if (!reader.Read(packed)) {
                return ERR_LOAD_FAILED;
            }
            entry.Owned.resize(unpacked);
            if (!LzoCodec::Unpack(packed, entry.Owned)) {
                return ERR_IO;
            }
        }
        entry.StoredLength = static_cast<double>(stored);
        entry.UnpackedLength = static_cast<double>(unpacked);
        entry.Bytes = entry.Owned;
    }
    // Moving the vector does not move the entries, so each Bytes span still points at its Owned
    // data.
    entries_ = std::move(entries);
    return ERR_OK;
}

}  // namespace quadrel
