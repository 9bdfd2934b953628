/*
 * Carries contour records as raw bytes behind one view, which points at lent memory for a write
 * and at the chunk's own buffer after a read.
 */
#include "engine/files/qdr/QdrRecordChunk.h"

#include <optional>
#include <utility>

#include "engine/document/BoundedReader.h"
#include "engine/files/AtomicFileWriter.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

QdrRecordChunk::QdrRecordChunk() : QdrChunk(QDR_TAG_RECORD_LIST) {}

void QdrRecordChunk::Lend(std::span<const uint8_t> records)
{
    owned_.clear();
    records_ = records;
}

std::span<const uint8_t> QdrRecordChunk::Records() const
{
    return records_;
}

// Derived from the byte length, so 48 bytes are 3 records; lent bytes must therefore be whole
// records.
int32_t QdrRecordChunk::Count() const
{
    // A read count fitted an int32; a lent count comes from the document's
    // int32 record count.
    return static_cast<int32_t>(records_.size() / CONTOUR_RECORD_BYTES);
}

uint32_t QdrRecordChunk::Write(AtomicFileWriter& file) const
{
    const bool written =
        file.WriteF64(static_cast<double>(Count())) && file.Write(records_);
    return written ? ERR_OK : ERR_IO;
}

uint32_t QdrRecordChunk::Read(BoundedReader& reader)
{
    const std::optional<double> stored = reader.ReadF64();
    if (!stored) {
        return ERR_LOAD_FAILED;
    }
    const std::optional<int32_t> count = TruncToInt32(*stored);
    // Checked before the buffer is made, so its size is bounded by what the file still holds. Zero
    // passes and gives an empty list.
    if (!count || *count < 0 ||
        !reader.Holds(static_cast<uint64_t>(*count), CONTOUR_RECORD_BYTES)) {
        return ERR_LOAD_FAILED;
    }
    std::vector<uint8_t> records(static_cast<size_t>(*count) * CONTOUR_RECORD_BYTES);
    if (!reader.Read(records)) {
        return ERR_LOAD_FAILED;
    }
    owned_ = std::move(records);
    // The view is set after the move, when owned_ has its final storage.
    records_ = owned_;
    return ERR_OK;
}

}  // namespace quadrel
