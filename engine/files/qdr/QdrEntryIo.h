#pragma once
// The parts of a packed table chunk that the slice and picture chunks share:
// the bounded entry count and lengths on reading, and the rule that an entry
// is stored packed only when its LZO1X form is shorter than its plain bytes.
//
// Entry in the file: f64 stored length K, f64 unpacked length U, K bytes.
// K != U: the K bytes are one LZO1X stream of exactly U bytes. K == U: plain.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

class AtomicFileWriter;
class BoundedReader;
class LzoCodec;

class QdrEntryIo {
public:
    // Bytes of one entry besides its data: the two lengths.
    static constexpr uint64_t EntryHeaderBytes = 16;

    // The entry count: ERR_OK; ERR_LOAD_FAILED for a short read, a count that
    // is not a whole number from 0 up, or more entries than the remaining
    // bytes can hold; ERR_NO_SLICE_DATA for more than `capacity` entries.
    [[nodiscard]] static uint32_t ReadCount(BoundedReader& reader, size_t capacity,
                                            size_t& count);
    // The two lengths of an entry, checked: ERR_OK, or ERR_LOAD_FAILED for a
    // short read, a length that is not a whole number from 0 up, stored bytes
    // beyond the file, or a packed entry claiming more than 256 K + 64 bytes
    // (more than LZO1X can expand K bytes to).
    [[nodiscard]] static uint32_t ReadLengths(BoundedReader& reader, size_t& stored,
                                              size_t& unpacked);
    // Writes plain bytes as an entry: packed when that is shorter, otherwise
    // plain with K = U. ERR_OK or ERR_IO. `scratch` holds the packed form.
    [[nodiscard]] static uint32_t WritePlain(AtomicFileWriter& file, LzoCodec& codec,
                                             std::span<const uint8_t> plain,
                                             std::vector<uint8_t>& scratch);
};

}  // namespace quadrel
