/*
 * Tests whether the sizes in a header agree with each other and with a given number of voxel
 * bytes. The grid flag picks which three header fields serve as row length, rows and slices, and
 * one strict reader turns each field into a whole number or nothing. The arithmetic runs only once
 * all fields have been read successfully.
 */
#include "engine/document/VoxelLayout.h"

#include <array>
#include <optional>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// Row length, rows per slice and slices, by grid flag.
constexpr std::array<size_t, 3> CartesianExtents{INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z};
// The order matters: Check takes row length, rows and slices by position.
constexpr std::array<size_t, 3> AcquisitionExtents{INFO_SAMPLES_PER_LINE, INFO_LINE_COUNT,
                                                   INFO_FRAME_COUNT};

// A size field: a whole number from 1 to INT32_MAX.
std::optional<int64_t> Positive(const ScanInfoBlock& header, size_t offset)
{
    const double field = header.ReadDouble(offset);
    const std::optional<int32_t> value = TruncToInt32(field);
    // A field of 512.5 truncates to 512, differs from the original and is refused.
    if (!value || *value < 1 || static_cast<double>(*value) != field) {
        return std::nullopt;
    }
    return *value;
}

}  // namespace

int32_t VoxelLayout::BuffersOfDataCode(int32_t dataCode)
{
    switch (dataCode) {
        case DATA_CODE_GREY:
            return 1;
        case DATA_CODE_GREY_COLOR:
            return 2;
        case DATA_CODE_GREY_SIGNED:
            return 3;
        default:
            return 0;
    }
}

uint64_t VoxelLayout::DeclaredVoxelBytes(const ScanInfoBlock& header)
{
    // The fallback of 0 cannot pass Check, which needs a count of at least 1.
    return static_cast<uint64_t>(Positive(header, INFO_VOXEL_COUNT).value_or(0));
}

uint32_t VoxelLayout::Check(const ScanInfoBlock& header, uint64_t voxelBytes)
{
    const double grid = header.ReadDouble(INFO_GRID_FLAG);
    if (grid != 0.0 && grid != 1.0) {
        return ERR_BAD_SIZE;
    }
    const std::array<size_t, 3>& offsets = grid == 0.0 ? CartesianExtents : AcquisitionExtents;
    const std::optional<int64_t> row = Positive(header, offsets[0]);
    const std::optional<int64_t> rows = Positive(header, offsets[1]);
    const std::optional<int64_t> slices = Positive(header, offsets[2]);
    const std::optional<int64_t> sliceBytes = Positive(header, INFO_SLICE_BYTES);
    const std::optional<int64_t> count = Positive(header, INFO_VOXEL_COUNT);
    if (!row || !rows || !slices || !sliceBytes || !count ||
        static_cast<uint64_t>(*count) != voxelBytes) {
        return ERR_BAD_SIZE;
    }
    // Each factor is below 2^31, so the products fit in 64 bits.
    if (*sliceBytes < *row * *rows || *sliceBytes * *slices > *count) {
        return ERR_BAD_SIZE;
    }
    return ERR_OK;
}

}  // namespace quadrel
