#pragma once
// Builds raw bytes of the engine's chunked file: a u32 chunk count, the
// directory of u32 tags, then the payloads as given. Nothing is checked, so
// a test can write any count, tag or payload.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/volumegen/ByteWriter.h"

namespace quadrel::volumegen {

class QdrFileWriter {
public:
    // Adds a directory tag and appends its payload.
    QdrFileWriter& Chunk(uint32_t tag, std::span<const uint8_t> payload);
    // The payload area, for payloads written piece by piece.
    ByteWriter& Payload();
    QdrFileWriter& DirectoryTag(uint32_t tag);

    // The count (the number of tags, or `count` when given), the directory
    // and the payloads.
    [[nodiscard]] std::vector<uint8_t> Bytes(std::optional<uint32_t> count = std::nullopt) const;

    // Payload helpers: an 8,192- or 16,384-byte block with doubles at offsets.
    struct Field {
        size_t Offset;
        double Value;
    };
    [[nodiscard]] static std::vector<uint8_t> Block(size_t bytes, std::span<const Field> fields);

private:
    std::vector<uint32_t> tags_;
    ByteWriter payload_;
};

}  // namespace quadrel::volumegen
