#pragma once
// The slice table of a scanner file (group 0xEC00): slice-count records
// {u32 stored length n, u32 full length m, n bytes}, back to back. Equal
// lengths: plain image bytes; different lengths: an LZO1X stream of m bytes,
// kept packed until the image is asked for.

#include <cstdint>
#include <span>

#include "engine/document/PackedBlockTable.h"

namespace quadrel {

class ScannerSliceRecords {
public:
    // Entry k of `table` = {n, m, a copy of the n bytes} for the first
    // `count` records. ERR_OK; ERR_LOAD_FAILED for a count outside 0 to 256,
    // a record beyond the data, or a packed image claiming more than
    // 256 x n + 64 bytes.
    [[nodiscard]] static uint32_t Read(std::span<const uint8_t> data, int32_t count,
                                       SliceTable& table);
};

}  // namespace quadrel
