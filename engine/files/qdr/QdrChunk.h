#pragma once
// One chunk of the engine's own volume file (.qdr). The file is a u32 chunk
// count, a directory of u32 chunk tags and then the chunks' payloads, back to
// back in directory order; no payload carries its tag or its length, so a
// reader learns each payload's length only from the payload's own counts.
// All integers and doubles are little-endian; counts are held as doubles and
// read truncated toward zero (2.7 counts 2; TruncToInt32).
//
// A chunk reads its payload into storage it owns, which the loader then
// moves into the volume document, or writes a payload from bytes that the
// saver lends it for the duration of the save.

#include <cstdint>
#include <memory>

#include "quadrel/msg3d.h"

namespace quadrel {

class AtomicFileWriter;
class BoundedReader;

inline constexpr uint32_t QDR_TAG_INFO_BLOCK = 0x0001;
inline constexpr uint32_t QDR_TAG_USER_INFO = 0x0010;
inline constexpr uint32_t QDR_TAG_USER2_INFO = 0x0020;
inline constexpr uint32_t QDR_TAG_ANGLE_TABLES = 0x0100;
inline constexpr uint32_t QDR_TAG_VOXELS_1 = 0x0200;
inline constexpr uint32_t QDR_TAG_VOXELS_2 = 0x0210;
inline constexpr uint32_t QDR_TAG_VOXELS_3 = 0x0220;
inline constexpr uint32_t QDR_TAG_SLICE_TABLE = 0x0300;
inline constexpr uint32_t QDR_TAG_TABLE_361_A = 0x0400;
inline constexpr uint32_t QDR_TAG_TABLE_361_B = 0x0410;
inline constexpr uint32_t QDR_TAG_TABLE_361_C = 0x0420;
inline constexpr uint32_t QDR_TAG_TABLE_361_D = 0x0430;
inline constexpr uint32_t QDR_TAG_RECORD_LIST = 0x0440;

class QdrChunk {
public:
    explicit QdrChunk(uint32_t tag);
    virtual ~QdrChunk();
    QdrChunk(const QdrChunk&) = delete;
    QdrChunk& operator=(const QdrChunk&) = delete;

    [[nodiscard]] uint32_t Tag() const;

    // Writes the payload: ERR_OK, or ERR_IO when a write or packing fails.
    [[nodiscard]] virtual uint32_t Write(AtomicFileWriter& file) const = 0;
    // Reads the payload at the reader's position: ERR_OK; ERR_LOAD_FAILED
    // for a count that is not finite, whose truncation lies outside its range
    // or that the remaining bytes cannot hold, and for a short read; ERR_NO_SLICE_DATA for more
    // entries than a table holds (found before any entry is read); ERR_IO
    // for an entry that does not unpack.
    [[nodiscard]] virtual uint32_t Read(BoundedReader& reader) = 0;

    // A fresh chunk for a directory tag; null for a tag the format does not
    // have.
    [[nodiscard]] static std::unique_ptr<QdrChunk> Create(uint32_t tag);

private:
    uint32_t tag_;
};

}  // namespace quadrel
