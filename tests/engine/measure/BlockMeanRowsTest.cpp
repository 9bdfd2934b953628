// Both ways of the 2 x 2 x 2 slice-pair means against the Mean8 reference, at row
// lengths below, at and around the 64-column strips (the last strip overlapping
// the one before), with 1, 2 and more rows, and on all-255 slices (the largest
// sums); the last row and column stay as they were.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/measure/BlockMeanRows.h"
#include "tests/engine/measure/SmoothingReference.h"

namespace quadrel {
namespace {

using filter_test::SeededVolume;
using filter_test::TestVolume;
using filter_test::UniformVolume;

using Way = void (*)(const uint8_t*, const uint8_t*, uint8_t*, size_t, size_t, uint16_t*);

constexpr uint8_t kCanary = 0xA5;

void ExpectReferenceMeans(Way way, const TestVolume& pair)
{
    const auto rows = static_cast<size_t>(pair.rows);
    const auto width = static_cast<size_t>(pair.rowLength);
    const size_t plane = rows * width;
    std::vector<uint8_t> out(plane, kCanary);
    std::vector<uint16_t> pairSums(2 * width);
    way(pair.voxels.data(), pair.voxels.data() + plane, out.data(), rows, width, pairSums.data());
    const std::vector<uint8_t> reference = filter_test::ReferenceMean8(pair);
    for (int64_t r = 0; r < pair.rows; ++r) {
        for (int64_t x = 0; x < pair.rowLength; ++x) {
            const bool computed = r + 1 < pair.rows && x + 1 < pair.rowLength;
            ASSERT_EQ(out[pair.Index(0, r, x)], computed ? reference[pair.Index(0, r, x)] : kCanary)
                << "row " << r << " column " << x;
        }
    }
}

struct WayCase {
    const char* name;
    Way way;
};

std::vector<WayCase> AvailableWays()
{
    std::vector<WayCase> ways = {{"portable", &BlockMeanRows::Portable},
                                 {"chosen", &BlockMeanRows::Run}};
    if (BlockMeanRows::Avx512Available()) {
        ways.push_back({"avx512", &BlockMeanRows::Avx512});
    }
    return ways;
}

TEST(BlockMeanRowsTest, EveryWayGivesTheReferenceMeans)
{
    const int64_t widths[] = {1, 2, 7, 63, 64, 65, 66, 128, 129, 130, 193, 250};
    const int64_t rowCounts[] = {1, 2, 3, 6};
    uint32_t seed = 31;
    for (const WayCase& way : AvailableWays()) {
        for (const int64_t width : widths) {
            for (const int64_t rows : rowCounts) {
                SCOPED_TRACE(std::string(way.name) + " W " + std::to_string(width) + " H " +
                             std::to_string(rows));
                ExpectReferenceMeans(way.way, SeededVolume(2, rows, width, seed++));
                ExpectReferenceMeans(way.way, UniformVolume(2, rows, width, 255));
            }
        }
    }
}

}  // namespace
}  // namespace quadrel
