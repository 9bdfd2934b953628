#pragma once
// Appends fields to a growing byte buffer with an explicit byte order.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quadrel::volumegen {

class ByteWriter {
public:
    ByteWriter& U8(uint8_t value);
    ByteWriter& U16(uint16_t value);
    ByteWriter& I16(int16_t value);
    ByteWriter& U32(uint32_t value);
    ByteWriter& I32(int32_t value);
    ByteWriter& F64(double value);
    ByteWriter& U16BigEndian(uint16_t value);
    ByteWriter& U32BigEndian(uint32_t value);
    ByteWriter& Bytes(std::span<const uint8_t> bytes);
    ByteWriter& Text(std::string_view text);
    // `count` bytes of `value`.
    ByteWriter& Fill(size_t count, uint8_t value);

    [[nodiscard]] const std::vector<uint8_t>& Data() const;
    [[nodiscard]] std::vector<uint8_t> Take();
    [[nodiscard]] size_t Size() const;

private:
    std::vector<uint8_t> bytes_;
};

// Writes the bytes to a file; false on any failure.
[[nodiscard]] bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace quadrel::volumegen
