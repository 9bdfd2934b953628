/*
 * Carries one user block as a bare run of UserInfoBlock::Size bytes, with no length in front, so
 * Write and Read depend on the same constant.
 */
#include "engine/files/qdr/QdrUserChunk.h"

#include <array>

#include "engine/document/BoundedReader.h"
#include "engine/files/AtomicFileWriter.h"

namespace quadrel {

QdrUserChunk::QdrUserChunk(uint32_t tag) : QdrChunk(tag) {}

void QdrUserChunk::Set(const uint8_t* block)
{
    block_.CopyFrom(block);
}

const UserInfoBlock& QdrUserChunk::Block() const
{
    return block_;
}

uint32_t QdrUserChunk::Write(AtomicFileWriter& file) const
{
    return file.Write({block_.Bytes(), UserInfoBlock::Size}) ? ERR_OK : ERR_IO;
}

uint32_t QdrUserChunk::Read(BoundedReader& reader)
{
    // A local buffer takes the bytes first, so a failed read leaves block_ unchanged.
    std::array<uint8_t, UserInfoBlock::Size> bytes{};
    if (!reader.Read(bytes)) {
        return ERR_LOAD_FAILED;
    }
    block_.CopyFrom(bytes.data());
    return ERR_OK;
}

}  // namespace quadrel
