/*
 * Builds binary data in memory and writes byte spans to disk. The multi-byte number methods pass a
 * value's bits to Little or Big, which pick bytes by shifting, so the output does not depend on
 * the host's byte order. Appending methods share one buffer and return the writer, so calls chain
 * in file order.
 */
#include "tools/volumegen/ByteWriter.h"

#include <bit>
#include <cstdio>
#include <memory>
#include <utility>

namespace quadrel::volumegen {

namespace {

// Least significant byte first: 0x1234 with count 2 appends 0x34, then 0x12.
void Little(std::vector<uint8_t>& bytes, uint64_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void Big(std::vector<uint8_t>& bytes, uint64_t value, size_t count)
{
    for (size_t i = count; i > 0; --i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * (i - 1))));
    }
}

}  // namespace

ByteWriter& ByteWriter::U8(uint8_t value)
{
    bytes_.push_back(value);
    return *this;
}

ByteWriter& ByteWriter::U16(uint16_t value)
{
    Little(bytes_, value, 2);
    return *this;
}

ByteWriter& ByteWriter::I16(int16_t value)
{
    return U16(std::bit_cast<uint16_t>(value));
}

ByteWriter& ByteWriter::U32(uint32_t value)
{
    Little(bytes_, value, 4);
    return *this;
}

ByteWriter& ByteWriter::I32(int32_t value)
{
    return U32(std::bit_cast<uint32_t>(value));
}

ByteWriter& ByteWriter::F64(double value)
{
    Little(bytes_, std::bit_cast<uint64_t>(value), 8);
    return *this;
}

ByteWriter& ByteWriter::U16BigEndian(uint16_t value)
{
    Big(bytes_, value, 2);
    return *this;
}

ByteWriter& ByteWriter::U32BigEndian(uint32_t value)
{
    Big(bytes_, value, 4);
    return *this;
}

ByteWriter& ByteWriter::Bytes(std::span<const uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::Text(std::string_view text)
{
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

ByteWriter& ByteWriter::Fill(size_t count, uint8_t value)
{
    bytes_.insert(bytes_.end(), count, value);
    return *this;
}

const std::vector<uint8_t>& ByteWriter::Data() const
{
    return bytes_;
}

std::vector<uint8_t> ByteWriter::Take()
{
    // Hands the buffer over without copying and leaves the writer empty, ready for a new sequence.
    return std::exchange(bytes_, {});
}

size_t ByteWriter::Size() const
{
    return bytes_.size();
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes)
{
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    // An empty span may have a null data pointer, so fwrite is skipped and an empty file counts as
    // written.
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing flushes buffered data and can fail even after a full fwrite, so its result counts
    // too. release() keeps Closer from closing the handle a second time.
    return std::fclose(file.release()) == 0 && written;
}

}  // namespace quadrel::volumegen
