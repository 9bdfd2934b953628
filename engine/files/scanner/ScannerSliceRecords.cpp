/*
 * Splits the slice table into its records and hands each to the table as its own copy, checking
 * lengths before bytes are touched. Records ahead of a bad one stay in the table.
 */
#include "engine/files/scanner/ScannerSliceRecords.h"

#include <vector>

#include "engine/maths/ByteOrder.h"

namespace quadrel {

namespace {

constexpr size_t RecordHeaderBytes = 8;
constexpr uint64_t MaximumExpansion = 256;
constexpr uint64_t ExpansionSlack = 64;

}  // namespace

uint32_t ScannerSliceRecords::Read(std::span<const uint8_t> data, int32_t count, SliceTable& table)
{
    if (count < 0 || count > static_cast<int32_t>(SLICE_TABLE_ENTRIES)) {
        return ERR_LOAD_FAILED;
    }
    size_t position = 0;
    for (size_t slice = 0; slice < static_cast<size_t>(count); ++slice) {
        // The position stays within the data, so this subtraction cannot wrap.
        if (data.size() - position < RecordHeaderBytes) {
            return ERR_LOAD_FAILED;
        }
        const uint32_t stored = LoadU32(data.data() + position);
        const uint32_t full = LoadU32(data.data() + position + 4);
        position += RecordHeaderBytes;
        // The limit is computed in 64 bits: 10 stored bytes may claim up to 2624.
        if (stored > data.size() - position ||
            (stored != full && full > MaximumExpansion * stored + ExpansionSlack)) {
            return ERR_LOAD_FAILED;
        }
        const std::span<const uint8_t> bytes = data.subspan(position, stored);
        position += stored;
        static_cast<void>(table.Adopt(slice, stored, full,
                                      std::vector<uint8_t>(bytes.begin(), bytes.end())));
    }
    return ERR_OK;
}

}  // namespace quadrel
