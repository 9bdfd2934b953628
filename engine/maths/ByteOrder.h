#pragma once
// Explicit byte-order access to fields inside byte buffers (file payloads,
// scanner tag data, headers). Every load and store names its byte order and
// goes byte by byte, so it neither depends on the host's byte order nor on
// the alignment of the buffer. Callers check that the field lies inside the
// buffer first.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace quadrel {

// Least significant byte first.
[[nodiscard]] inline uint64_t LoadLittleEndian(const uint8_t* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// Most significant byte first.
[[nodiscard]] inline uint64_t LoadBigEndian(const uint8_t* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

inline void StoreLittleEndian(uint8_t* bytes, uint64_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

[[nodiscard]] inline uint16_t LoadU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(LoadLittleEndian(bytes, 2));
}

[[nodiscard]] inline int16_t LoadI16(const uint8_t* bytes)
{
    return std::bit_cast<int16_t>(LoadU16(bytes));
}

[[nodiscard]] inline uint32_t LoadU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(LoadLittleEndian(bytes, 4));
}

[[nodiscard]] inline int32_t LoadI32(const uint8_t* bytes)
{
    return std::bit_cast<int32_t>(LoadU32(bytes));
}

[[nodiscard]] inline double LoadF64(const uint8_t* bytes)
{
    return std::bit_cast<double>(LoadLittleEndian(bytes, 8));
}

inline void StoreU32(uint8_t* bytes, uint32_t value)
{
    StoreLittleEndian(bytes, value, 4);
}

inline void StoreF64(uint8_t* bytes, double value)
{
    StoreLittleEndian(bytes, std::bit_cast<uint64_t>(value), 8);
}

}  // namespace quadrel
