/*
 * Builds the voxel grid of a smoothing filter from the numbers in a volume header and refuses
 * buffers too small for it. Read goes from presence to header numbers, to their product, to
 * lengths and last to overlap, since each check relies on what the earlier ones proved. The grid
 * is assigned in one step after the last check.
 */
#include "engine/measure/FilterGrid.h"

#include <functional>
#include <limits>
#include <optional>

#include "engine/document/RendererHeaderFields.h"
#include "engine/maths/CheckedConversion.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// The header double at `offset` as a whole number of at least `lowest`.
std::optional<size_t> HeaderCount(std::span<const uint8_t> header, size_t offset, int32_t lowest)
{
    const std::optional<int32_t> value = TruncToInt32(ReadHeaderDouble(header.data(), offset));
    if (!value || *value < lowest) {
        return std::nullopt;
    }
    return static_cast<size_t>(*value);
}

// a x b, empty when the product leaves size_t.
std::optional<size_t> CheckedProduct(size_t a, size_t b)
{
    // Dividing the limit keeps the test itself from wrapping; a zero is let through first because
    // it cannot divide.
    if (a != 0 && b > std::numeric_limits<size_t>::max() / a) {
        return std::nullopt;
    }
    return a * b;
}

bool Overlap(const uint8_t* a, const uint8_t* b, size_t bytes)
{
    // std::less orders pointers into unrelated buffers, which a plain < does not promise. Ranges
    // that only touch pass: with 8 bytes, a at 0 and b at 8, 8 < 8 fails.
    const std::less<const uint8_t*> before;
    return before(a, b + bytes) && before(b, a + bytes);
}

}  // namespace

uint32_t FilterGrid::Read(std::span<const uint8_t> header, std::span<const uint8_t> source,
                          std::span<const uint8_t> destination, FilterGrid& grid)
{
    if (source.data() == nullptr || destination.data() == nullptr ||
        header.size() < SCAN_INFO_BLOCK_BYTES) {
        return ERR_NULL_OBJECT;
    }
    const std::optional<size_t> slices = HeaderCount(header, INFO_FRAME_COUNT, 1);
    const std::optional<size_t> rows = HeaderCount(header, INFO_LINE_COUNT, 1);
    const std::optional<size_t> rowLength = HeaderCount(header, INFO_SAMPLES_PER_LINE, 1);
    const std::optional<size_t> voxelCount = HeaderCount(header, INFO_VOXEL_COUNT, 0);
    if (!slices || !rows || !rowLength || !voxelCount) {
        return ERR_BAD_SIZE;
    }
    const std::optional<size_t> sliceVoxels = CheckedProduct(*rows, *rowLength);
    const std::optional<size_t> voxels =
        sliceVoxels ? CheckedProduct(*slices, *sliceVoxels) : std::nullopt;
    // The header may count more voxels than the grid, never fewer: 2 x 3 x 4 accepts 30 and
    // refuses 23.
    if (!voxels || *voxelCount < *voxels || source.size() < *voxels ||
        destination.size() < *voxels) {
        return ERR_BAD_SIZE;
    }
    if (Overlap(source.data(), destination.data(), *voxels)) {
        return ERR_BAD_PARAMETER;
    }
    grid = {*slices, *rows, *rowLength};
    return ERR_OK;
}

}  // namespace quadrel
