/*
 * Holds its own copy of the information block and moves it to and from a file in one piece,
 * without interpreting its fields.
 */
#include "engine/files/qdr/QdrInfoChunk.h"

#include <array>

#include "engine/document/BoundedReader.h"
#include "engine/files/AtomicFileWriter.h"

namespace quadrel {

QdrInfoChunk::QdrInfoChunk() : QdrChunk(QDR_TAG_INFO_BLOCK) {}

void QdrInfoChunk::Set(const uint8_t* block)
{
    block_.CopyFrom(block);
}

const ScanInfoBlock& QdrInfoChunk::Block() const
{
    return block_;
}

uint32_t QdrInfoChunk::Write(AtomicFileWriter& file) const
{
    return file.Write({block_.Bytes(), ScanInfoBlock::Size}) ? ERR_OK : ERR_IO;
}

uint32_t QdrInfoChunk::Read(BoundedReader& reader)
{
    // Read into a local buffer first, so a short file leaves the block held so far unchanged.
    std::array<uint8_t, ScanInfoBlock::Size> bytes{};
    if (!reader.Read(bytes)) {
        return ERR_LOAD_FAILED;
    }
    block_.CopyFrom(bytes.data());
    return ERR_OK;
}

}  // namespace quadrel
