/*
 * Builds a whole headerless file from a few fuzz bytes and reads back the slices of a loaded
 * document, with limits on size and count that keep each run short.
 */
#include "tests/engine/fuzz/FuzzSupport.h"

#include <algorithm>

#include "tools/volumegen/HeaderlessFileWriter.h"

namespace quadrel::fuzz {

namespace {

constexpr int64_t LargestImage = int64_t{16} << 20;
constexpr size_t FieldBytes = 11;

}  // namespace

void ReadEverySliceImage(const VolumeDocument& document)
{
    const VolumeDocument::SliceFields& slicing = document.Slicing();
    // Negative sizes count as 0, and the product is formed in 64 bits so it cannot overflow.
    const int64_t bytes = static_cast<int64_t>(std::max(slicing.Rows, 0)) *
                          std::max(slicing.RowBytes, 0);
    if (bytes > LargestImage) {
        return;
    }
    std::vector<uint8_t> image(static_cast<size_t>(bytes));
    // At most 256 slices are read; refused ones are ignored.
    for (int32_t index = 0; index < std::min(slicing.Count, 256); ++index) {
        static_cast<void>(document.GetSliceImage(index, image.data()));
    }
}

std::vector<uint8_t> HeaderlessFileOf(std::span<const uint8_t> input)
{
    // Short input leaves the remaining fields 0, so even an empty input gives a file.
    std::array<uint8_t, FieldBytes> fields{};
    std::copy_n(input.begin(), std::min(input.size(), FieldBytes), fields.begin());
    const auto word = [&](size_t at) {
        return static_cast<uint16_t>((fields[at] << 8) | fields[at + 1]);
    };
    const uint32_t size = (uint32_t{fields[7]} << 24) | (uint32_t{fields[8]} << 16) |
                          (uint32_t{fields[9]} << 8) | fields[10];
    volumegen::HeaderlessFileWriter file(word(0), word(2), word(4), fields[6], size);
    if (input.size() > FieldBytes) {
        file.Voxels(input.subspan(FieldBytes));
    }
    return file.Bytes();
}

}  // namespace quadrel::fuzz
