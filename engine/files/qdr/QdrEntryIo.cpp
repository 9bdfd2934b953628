/*
 * Reads the count and lengths of table entries within bounds, and writes single entries. A reader
 * calls ReadCount once, then ReadLengths before each entry's bytes, so its buffers are sized only
 * from numbers already checked. The output arguments are set only on success.
 */
#include "engine/files/qdr/QdrEntryIo.h"

#include <optional>

#include "engine/document/BoundedReader.h"
#include "engine/document/LzoCodec.h"
#include "engine/files/AtomicFileWriter.h"
#include "engine/maths/CheckedConversion.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// LZO1X expands one stream byte to at most 256 bytes, plus a short tail.
constexpr uint64_t MaximumExpansion = 256;
constexpr uint64_t ExpansionSlack = 64;

// The int32 limit on a length also keeps the 64-bit product in ReadLengths from overflowing.
std::optional<size_t> ReadLength(BoundedReader& reader)
{
    const std::optional<double> stored = reader.ReadF64();
    if (!stored) {
        return std::nullopt;
    }
    const std::optional<int32_t> length = TruncToInt32(*stored);
    if (!length || *length < 0) {
        return std::nullopt;
    }
    return static_cast<size_t>(*length);
}

}  // namespace

uint32_t QdrEntryIo::ReadCount(BoundedReader& reader, size_t capacity, size_t& count)
{
    const std::optional<size_t> entries = ReadLength(reader);
    if (!entries) {
        return ERR_LOAD_FAILED;
    }
    // Tested before the file size, so a count over the capacity gets this code even when the file
    // is too short as well.
    if (*entries > capacity) {
        return ERR_NO_SLICE_DATA;
    }
    // 100 entries need at least 1600 bytes still to come.
    if (!reader.Holds(*entries, EntryHeaderBytes)) {
        return ERR_LOAD_FAILED;
    }
    count = *entries;
    return ERR_OK;
}

uint32_t QdrEntryIo::ReadLengths(BoundedReader& reader, size_t& stored, size_t& unpacked)
{
    const std::optional<size_t> storedLength = ReadLength(reader);
    if (!storedLength) {
        return ERR_LOAD_FAILED;
    }
    const std::optional<size_t> unpackedLength = ReadLength(reader);
    if (!unpackedLength || *storedLength > reader.Remaining()) {
        return ERR_LOAD_FAILED;
    }
    // 10 stored bytes may claim up to 256 x 10 + 64 = 2624 bytes; 2625 is refused before a buffer
    // of that size is made.
    if (*storedLength != *unpackedLength &&
        *unpackedLength > MaximumExpansion * *storedLength + ExpansionSlack) {
        return ERR_LOAD_FAILED;
    }
    stored = *storedLength;
    unpacked = *unpackedLength;
    return ERR_OK;
}

uint32_t QdrEntryIo::WritePlain(AtomicFileWriter& file, LzoCodec& codec,
                                std::span<const uint8_t> plain, std::vector<uint8_t>& scratch)
{
    if (!codec.Pack(plain, scratch)) {
        return ERR_IO;
    }
    const auto plainLength = static_cast<double>(plain.size());
    // A tie must go out plain: equal lengths tell the reader that the bytes are not packed.
    const bool packedIsShorter = scratch.size() < plain.size();
    const std::span<const uint8_t> stored = packedIsShorter ? std::span<const uint8_t>(scratch)
                                                            : plain;
    const bool written = file.WriteF64(static_cast<double>(stored.size())) &&
                         file.WriteF64(plainLength) && file.Write(stored);
    return written ? ERR_OK : ERR_IO;
}

}  // namespace quadrel
