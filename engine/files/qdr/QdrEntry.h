#pragma once
// One packed entry of a .qdr slice or picture table: its stored length K,
// its unpacked length U (whole numbers held as doubles, as in PackedBlock)
// and its bytes. The bytes are either owned (read from a file) or lent by
// the saver for the duration of a save.

#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

struct QdrEntry {
    double StoredLength = 0.0;
    double UnpackedLength = 0.0;
    // What the entry holds: Owned's bytes after a read, lent bytes for a write.
    std::span<const uint8_t> Bytes;
    std::vector<uint8_t> Owned;
};

}  // namespace quadrel
