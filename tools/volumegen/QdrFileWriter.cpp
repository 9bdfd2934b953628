/*
 * Collects tags and payload bytes in two separate buffers and joins them only in Bytes, so tags
 * and payloads may be added in any mix and only the order within each buffer reaches the file.
 */
#include "tools/volumegen/QdrFileWriter.h"

#include <bit>

namespace quadrel::volumegen {

QdrFileWriter& QdrFileWriter::Chunk(uint32_t tag, std::span<const uint8_t> payload)
{
    tags_.push_back(tag);
    payload_.Bytes(payload);
    return *this;
}

ByteWriter& QdrFileWriter::Payload()
{
    return payload_;
}

QdrFileWriter& QdrFileWriter::DirectoryTag(uint32_t tag)
{
    tags_.push_back(tag);
    return *this;
}

std::vector<uint8_t> QdrFileWriter::Bytes(std::optional<uint32_t> count) const
{
    ByteWriter file;
    file.U32(count.value_or(static_cast<uint32_t>(tags_.size())));
    for (const uint32_t tag : tags_) {
        file.U32(tag);
    }
    file.Bytes(payload_.Data());
    return file.Take();
}

std::vector<uint8_t> QdrFileWriter::Block(size_t bytes, std::span<const Field> fields)
{
    std::vector<uint8_t> block(bytes, 0);
    for (const Field& field : fields) {
        const auto bits = std::bit_cast<uint64_t>(field.Value);
        for (size_t i = 0; i < 8; ++i) {
            // The low byte goes first, so 1.0 (0x3FF0000000000000) ends in F0 3F; at throws
            // std::out_of_range when a field runs past the block.
            block.at(field.Offset + i) = static_cast<uint8_t>(bits >> (8 * i));
        }
    }
    return block;
}

}  // namespace quadrel::volumegen
