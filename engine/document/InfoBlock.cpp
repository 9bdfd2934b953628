/*
 * Reads and writes fields of a fixed-size byte block as little-endian doubles and copies or clears
 * runs of raw bytes. Double access passes one shared bounds test and is all or nothing, while byte
 * runs are cut off at the block's end. Whole-block copies check nothing and rely on the caller's
 * buffer.
 */
#include "engine/document/InfoBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace quadrel {

namespace {

constexpr size_t DoubleBytes = 8;

// Least significant byte first, whatever the byte order of the host.
double LoadLittleEndianDouble(const uint8_t* bytes)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < DoubleBytes; ++i) {
        // The cast comes before the shift because a byte promotes only to int, too narrow for
        // shifts up to 56.
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

void StoreLittleEndianDouble(uint8_t* bytes, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t i = 0; i < DoubleBytes; ++i) {
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

constexpr bool HoldsDoubleAt(size_t offset, size_t size)
{
    // The size test goes first, since size - 8 would wrap for a smaller block. Subtracting there,
    // not adding 8 to offset, keeps a huge offset from wrapping into range. With 16,384 bytes,
    // offset 16,376 passes and 16,377 fails.
    return size >= DoubleBytes && offset <= size - DoubleBytes;
}

}  // namespace

template <size_t ByteCount>
double InfoBlock<ByteCount>::ReadDouble(size_t offset) const
{
    if (!HoldsDoubleAt(offset, ByteCount)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return LoadLittleEndianDouble(bytes_.data() + offset);
}

template <size_t ByteCount>
void InfoBlock<ByteCount>::WriteDouble(size_t offset, double value)
{
    if (!HoldsDoubleAt(offset, ByteCount)) {
        return;
    }
    StoreLittleEndianDouble(bytes_.data() + offset, value);
}

template <size_t ByteCount>
void InfoBlock<ByteCount>::WriteBytes(size_t offset, std::span<const uint8_t> bytes)
{
    if (offset >= ByteCount || bytes.empty()) {
        return;
    }
    // Eight bytes written at offset 16,380 of a 16,384-byte block store only their first four.
    const size_t count = std::min(bytes.size(), ByteCount - offset);
    std::memcpy(bytes_.data() + offset, bytes.data(), count);
}

template <size_t ByteCount>
void InfoBlock<ByteCount>::ClearBytes(size_t offset, size_t count)
{
    if (offset >= ByteCount) {
        return;
    }
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                std::min(count, ByteCount - offset), uint8_t{0});
}

template <size_t ByteCount>
const uint8_t* InfoBlock<ByteCount>::Bytes() const
{
    return bytes_.data();
}

template <size_t ByteCount>
void InfoBlock<ByteCount>::CopyFrom(const uint8_t* source)
{
    std::memcpy(bytes_.data(), source, ByteCount);
}

template <size_t ByteCount>
void InfoBlock<ByteCount>::CopyTo(uint8_t* destination) const
{
    std::memcpy(destination, bytes_.data(), ByteCount);
}

template class InfoBlock<SCAN_INFO_BLOCK_BYTES>;
template class InfoBlock<USER_INFO_BLOCK_BYTES>;

}  // namespace quadrel
