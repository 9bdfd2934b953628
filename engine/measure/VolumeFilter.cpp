/*
 * Smooths 8-bit volumes with one of several kernels, chosen either directly or by a numeric filter
 * level. Each public filter passes its minimum size and a small lambda to RunKernel, which
 * validates the buffers, copies volumes that are too small, and otherwise runs the kernel on the
 * borrowed row runner. The grey pair picks between two filters by the header's row length.
 * ApplyLevel looks the level up in kLevels, fills work volume 2 and then work volume 1, both from
 * the source, and reports which volume to read next.
 */
#include "engine/measure/VolumeFilter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>

#include "engine/document/RendererHeaderFields.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/measure/FilterGrid.h"
#include "engine/measure/SmoothingKernels.h"
#include "engine/measure/SmoothingRows.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// The smallest volume a kernel smooths; anything smaller is copied.
struct MinimumSize {
    // Filled by position, as in {2, 2, 8} for 2 slices, 2 rows and a row length of 8. All three
    // fields have the same type, so a swapped order would still compile.
    size_t slices;
    size_t rows;
    size_t rowLength;
};

// kernel(source, destination, grid) on a grid that meets the minimum.
template <typename Kernel>
uint32_t RunKernel(std::span<const uint8_t> source, std::span<uint8_t> destination,
                   std::span<const uint8_t> header, const MinimumSize& minimum, const Kernel& kernel)
{
    FilterGrid grid;
    // This has to come first: it fills the grid that the minimum test, the copy length and the
    // kernel depend on, and its error code goes back to the caller unchanged.
    const uint32_t read = FilterGrid::Read(header, source, destination, grid);
    if (read != ERR_OK) {
        return read;
    }
    // One short axis is enough to skip the kernel. With a minimum of {5, 5, 8}, a volume of 4
    // slices, 100 rows and row length 100 is copied, and the caller still gets ERR_OK.
    if (grid.slices < minimum.slices || grid.rows < minimum.rows ||
        grid.rowLength < minimum.rowLength) {
        std::memcpy(destination.data(), source.data(), grid.Voxels());
        return ERR_OK;
    }
    try {
        kernel(source.data(), destination.data(), grid);
    } catch (const std::bad_alloc&) {
        // Failed allocations become a result code here; any other exception passes through to the
        // caller.
        return ERR_NULL_OBJECT;
    }
    return ERR_OK;
}

// Whether the grey pair is the packed one: the row length is a multiple of 4.
bool PackedPair(std::span<const uint8_t> header)
{
    // The length is tested before the field is read. A short header answers false, and the filter
    // then chosen runs the header through FilterGrid::Read itself.
    if (header.size() < SCAN_INFO_BLOCK_BYTES) {
        return false;
    }
    const std::optional<int32_t> rowLength =
        TruncToInt32(ReadHeaderDouble(header.data(), INFO_SAMPLES_PER_LINE));
    // The fraction is dropped before the test: 12.7 becomes 12 and gives true, 10.9 becomes 10 and
    // gives false. A value that does not convert also gives false. Zero would pass as a multiple
    // of 4, so true says nothing about whether the size is usable.
    return rowLength && *rowLength % 4 == 0;
}

// What one level runs into each work volume.
enum class Routine : uint8_t {
    None,
    Mean3x3x3,
    PackedSmoothA,
    PackedSmoothB,
    GreyPairFirst,
    GreyPairSecond,
};

// One level's recipe. The grey field is stored separately because it does not follow from the
// routines: levels 16 and 128 run the same one, yet name different volumes.
struct LevelRow {
    int32_t level;
    Routine work2;  // runs first
    Routine work1;
    FilterLevelGrey grey;
};

// Levels are matched exactly, so a gap such as 96 counts as an unknown level. ApplyLevel and
// LevelWritesWork1 both read this table, which keeps their answers in step when a row changes.
constexpr std::array<LevelRow, 8> kLevels = {{
    {16, Routine::None, Routine::Mean3x3x3, FilterLevelGrey::Source},
    {32, Routine::None, Routine::PackedSmoothB, FilterLevelGrey::Source},
    {48, Routine::PackedSmoothA, Routine::Mean3x3x3, FilterLevelGrey::Work2},
    {64, Routine::GreyPairFirst, Routine::GreyPairSecond, FilterLevelGrey::Work2},
    {80, Routine::Mean3x3x3, Routine::PackedSmoothB, FilterLevelGrey::Work2},
    {112, Routine::None, Routine::PackedSmoothA, FilterLevelGrey::Work1},
    {128, Routine::None, Routine::Mean3x3x3, FilterLevelGrey::Work1},
    {144, Routine::GreyPairFirst, Routine::GreyPairSecond, FilterLevelGrey::Work2},
}};

}  // namespace

// Keeps the address of the runner, not a copy, so the runner must outlive this filter.
VolumeFilter::VolumeFilter(const ParallelRows& rows) : rows_(&rows) {}

VolumeFilter::~VolumeFilter() = default;

uint32_t VolumeFilter::Mean8(std::span<const uint8_t> source, std::span<uint8_t> destination,
                             std::span<const uint8_t> header) const
{
    return RunKernel(source, destination, header, {1, 1, 1},
                     [this](const uint8_t* from, uint8_t* to, const FilterGrid& grid) {
                         SmoothingKernels::Mean8(from, to, grid, *rows_);
                     });
}

uint32_t VolumeFilter::Mean3x3x3(std::span<const uint8_t> source, std::span<uint8_t> destination,
                                 std::span<const uint8_t> header) const
{
    return RunKernel(source, destination, header, {1, 1, 1},
                     [this](const uint8_t* from, uint8_t* to, const FilterGrid& grid) {
                         SmoothingKernels::Mean3x3x3(from, to, grid, *rows_, SmoothingRows::Best());
                     });
}

uint32_t VolumeFilter::Mean5x5x5(std::span<const uint8_t> source, std::span<uint8_t> destination,
                                 std::span<const uint8_t> header) const
{
    // A volume with 3 slices, rows or columns is copied rather than smoothed.
    return RunKernel(source, destination, header, {4, 4, 4},
                     [this](const uint8_t* from, uint8_t* to, const FilterGrid& grid) {
                         SmoothingKernels::Mean5x5x5(from, to, grid, *rows_, SmoothingRows::Best());
                     });
}

uint32_t VolumeFilter::PackedSmoothA(std::span<const uint8_t> source,
                                     std::span<uint8_t> destination,
                                     std::span<const uint8_t> header) const
{
    return RunKernel(source, destination, header, {2, 2, 8},
                     [this](const uint8_t* from, uint8_t* to, const FilterGrid& grid) {
                         SmoothingKernels::PackedSmoothA(from, to, grid, *rows_);
                     });
}

uint32_t VolumeFilter::PackedSmoothB(std::span<const uint8_t> source,
                                     std::span<uint8_t> destination,
                                     std::span<const uint8_t> header) const
{
    return RunKernel(source, destination, header, {5, 5, 8},
                     [this](const uint8_t* from, uint8_t* to, const FilterGrid& grid) {
                         SmoothingKernels::PackedSmoothB(from, to, grid, *rows_, SmoothingRows::Best());
                     });
}

uint32_t VolumeFilter::GreyPairFirst(std::span<const uint8_t> source,
                                     std::span<uint8_t> destination,
                                     std::span<const uint8_t> header) const
{
    // Both branches call virtual filters, so an override in a derived class is reached through the
    // pair as well. GreyPairSecond makes the same test on the same header, which keeps the two
    // halves matched.
    return PackedPair(header) ? PackedSmoothA(source, destination, header)
                              : Mean8(source, destination, header);
}

uint32_t VolumeFilter::GreyPairSecond(std::span<const uint8_t> source,
                                      std::span<uint8_t> destination,
                                      std::span<const uint8_t> header) const
{
    return PackedPair(header) ? PackedSmoothB(source, destination, header)
                              : Mean5x5x5(source, destination, header);
}

bool VolumeFilter::LevelWritesWork1(int32_t level)
{
    // A level missing from the table gives false, in line with ApplyLevel running nothing for it.
    return std::any_of(kLevels.begin(), kLevels.end(), [level](const LevelRow& row) {
        return row.level == level && row.work1 != Routine::None;
    });
}

uint32_t VolumeFilter::ApplyLevel(int32_t level, const FilterLevelVolumes& volumes,
                                  std::span<const uint8_t> header, FilterLevelGrey& grey) const
{
    // Checked ahead of the lookup, so a null work volume is refused even for a level that would
    // not write it. The grey argument keeps the caller's value on this return.
    if (volumes.source.data() == nullptr || volumes.work1.data() == nullptr ||
        volumes.work2.data() == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Every routine reads volumes.source, so the second one never sees the first one's output:
    // level 48 gives two independent smoothings, not a chain.
    const auto run = [&](Routine routine, std::span<uint8_t> destination) -> uint32_t {
        switch (routine) {
            case Routine::None:
                return ERR_OK;
            case Routine::Mean3x3x3:
                return Mean3x3x3(volumes.source, destination, header);
            case Routine::PackedSmoothA:
                return PackedSmoothA(volumes.source, destination, header);
            case Routine::PackedSmoothB:
                return PackedSmoothB(volumes.source, destination, header);
            case Routine::GreyPairFirst:
                return GreyPairFirst(volumes.source, destination, header);
            case Routine::GreyPairSecond:
                return GreyPairSecond(volumes.source, destination, header);
        }
        return ERR_OK;
    };
    // Set before anything runs, so that a failing routine or an unknown level leaves the caller
    // pointed at the source.
    grey = FilterLevelGrey::Source;
    for (const LevelRow& row : kLevels) {
        if (row.level != level) {
            continue;
        }
        const uint32_t first = run(row.work2, volumes.work2);
        if (first != ERR_OK) {
            return first;
        }
        // If this one fails, work volume 2 may already hold new data, but grey still names the
        // source.
        const uint32_t second = run(row.work1, volumes.work1);
        if (second != ERR_OK) {
            return second;
        }
        // Switched over only once both routines have succeeded. For level 64 with a row length of
        // 10, Mean8 has then filled work volume 2, Mean5x5x5 work volume 1, and grey becomes
        // Work2.
        grey = row.grey;
        return ERR_OK;
    }
    return ERR_OK;
}

}  // namespace quadrel
