// The five smoothing filters against their step-by-step references on seeded
// volumes (row lengths a multiple of 4 and not, sizes at and one below each
// filter's minimum), the hand-worked uniform volumes, hostile headers and buffers,
// and the level table of the filter message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/document/ParallelRows.h"
#include "engine/measure/VolumeFilter.h"
#include "quadrel/msg3d.h"
#include "tests/engine/measure/SmoothingReference.h"

namespace quadrel {
namespace {

using filter_test::FilterHeader;
using filter_test::SeededVolume;
using filter_test::TestVolume;
using filter_test::UniformVolume;

// Fill for output buffers before a call. Tests that expect no write compare the whole buffer with
// this fill, so even one changed byte fails them.
constexpr uint8_t kCanary = 0xC3;
// Extra bytes handed over behind the volume. They also show that a destination longer than the
// volume is accepted, since the filter is given the whole span.
constexpr size_t kSlack = 16;

enum class Filter { Mean8, Mean3x3x3, Mean5x5x5, PackedSmoothA, PackedSmoothB };

// Turns the enum value into the matching member call so that tests can loop over filters. The
// spans go through unchanged, which lets the bad-input test pass null or short ones.
uint32_t RunFilter(const VolumeFilter& filter, Filter which, std::span<const uint8_t> source,
                   std::span<uint8_t> destination, std::span<const uint8_t> header)
{
    switch (which) {
        case Filter::Mean8:
            return filter.Mean8(source, destination, header);
        case Filter::Mean3x3x3:
            return filter.Mean3x3x3(source, destination, header);
        case Filter::Mean5x5x5:
            return filter.Mean5x5x5(source, destination, header);
        case Filter::PackedSmoothA:
            return filter.PackedSmoothA(source, destination, header);
        case Filter::PackedSmoothB:
            return filter.PackedSmoothB(source, destination, header);
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled enumerators can point here when a filter is added.
    return 0;
}

// Expected bytes for a volume at or above the filter's minimum size. For smaller volumes the
// callers compare with the source itself and don't come here.
std::vector<uint8_t> Reference(Filter which, const TestVolume& source)
{
    switch (which) {
        case Filter::Mean8:
            return filter_test::ReferenceMean8(source);
        case Filter::Mean3x3x3:
            return filter_test::ReferenceMean3x3x3(source);
        case Filter::Mean5x5x5:
            return filter_test::ReferenceMean5x5x5(source);
        case Filter::PackedSmoothA:
            return filter_test::ReferencePackedSmoothA(source);
        case Filter::PackedSmoothB:
            return filter_test::ReferencePackedSmoothB(source);
    }
    return {};
}

// Runs one filter into a canary-filled destination kSlack bytes longer than the
// volume; checks that the slack keeps its canary and returns the volume part.
std::vector<uint8_t> Filtered(Filter which, const TestVolume& source, uint32_t& result,
                              const ParallelRows& rows = ParallelRows::CallingThreadOnly())
{
    // A new filter for each call, running on the caller's rows object. The default keeps the work
    // on the calling thread, so a test must pass its own object to get threads.
    const VolumeFilter filter(rows);
    // The header is built from the source's own dimensions, so header and buffer agree and a
    // failure points at the filtering, not at the size checks.
    const std::vector<uint8_t> header = FilterHeader(source);
    std::vector<uint8_t> destination(source.Size() + kSlack, kCanary);
    result = RunFilter(filter, which, source.voxels, destination, header);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a vector can't do.
    for (size_t i = source.Size(); i < destination.size(); ++i) {
        EXPECT_EQ(destination[i], kCanary) << "byte " << i << " beyond the volume";
    }
    // The slack has to go before returning, because callers compare the vector with a reference of
    // exactly the volume's size.
    destination.resize(source.Size());
    return destination;
}

// One size to run a filter at. With belowMinimum set, the filter must still return ERR_OK but hand
// back a plain copy of the source.
struct SizeCase {
    const char* name;
    Filter filter;
    int64_t slices;
    int64_t rows;
    int64_t rowLength;
    bool belowMinimum;
};

TEST(VolumeFilterTest, FiltersMatchTheirReferences)
{
    // The below-minimum rows each take the filter's smallest size and shorten one axis by one, so
    // each limit is tested alone: 4x4x4 for Mean5x5x5, 2x2x8 for PackedSmoothA and 5x5x8 for
    // PackedSmoothB. Mean8 and Mean3x3x3 have no such rows; they work at sizes down to one.
    const SizeCase cases[] = {
        {"Mean8 one slice", Filter::Mean8, 1, 3, 5, false},
        {"Mean8 one row", Filter::Mean8, 3, 1, 5, false},
        {"Mean8 one column", Filter::Mean8, 3, 4, 1, false},
        {"Mean8 2x2x2", Filter::Mean8, 2, 2, 2, false},
        {"Mean8 W 7", Filter::Mean8, 3, 4, 7, false},
        {"Mean8 W 8", Filter::Mean8, 4, 5, 8, false},
        {"Mean8 W 33", Filter::Mean8, 5, 6, 33, false},
        {"Mean3x3x3 two slices", Filter::Mean3x3x3, 2, 5, 6, false},
        {"Mean3x3x3 three slices", Filter::Mean3x3x3, 3, 5, 6, false},
        {"Mean3x3x3 two rows", Filter::Mean3x3x3, 4, 2, 6, false},
        {"Mean3x3x3 three rows", Filter::Mean3x3x3, 4, 3, 6, false},
        {"Mean3x3x3 W 2", Filter::Mean3x3x3, 4, 5, 2, false},
        {"Mean3x3x3 W 3", Filter::Mean3x3x3, 4, 5, 3, false},
        {"Mean3x3x3 W 12", Filter::Mean3x3x3, 6, 7, 12, false},
        {"Mean3x3x3 W 37", Filter::Mean3x3x3, 5, 9, 37, false},
        {"Mean5x5x5 4x4x4", Filter::Mean5x5x5, 4, 4, 4, false},
        {"Mean5x5x5 D 3", Filter::Mean5x5x5, 3, 4, 4, true},
        {"Mean5x5x5 H 3", Filter::Mean5x5x5, 4, 3, 4, true},
        {"Mean5x5x5 W 3", Filter::Mean5x5x5, 4, 4, 3, true},
        {"Mean5x5x5 5x6x9", Filter::Mean5x5x5, 5, 6, 9, false},
        {"Mean5x5x5 W 12", Filter::Mean5x5x5, 7, 8, 12, false},
        {"Mean5x5x5 W 35", Filter::Mean5x5x5, 9, 11, 35, false},
        {"PackedSmoothA 2x2x8", Filter::PackedSmoothA, 2, 2, 8, false},
        {"PackedSmoothA D 1", Filter::PackedSmoothA, 1, 2, 8, true},
        {"PackedSmoothA H 1", Filter::PackedSmoothA, 2, 1, 8, true},
        {"PackedSmoothA W 7", Filter::PackedSmoothA, 2, 2, 7, true},
        {"PackedSmoothA W 9", Filter::PackedSmoothA, 3, 4, 9, false},
        {"PackedSmoothA W 12", Filter::PackedSmoothA, 4, 5, 12, false},
        {"PackedSmoothA W 30", Filter::PackedSmoothA, 5, 3, 30, false},
        {"PackedSmoothB 5x5x8", Filter::PackedSmoothB, 5, 5, 8, false},
        {"PackedSmoothB D 4", Filter::PackedSmoothB, 4, 5, 8, true},
        {"PackedSmoothB H 4", Filter::PackedSmoothB, 5, 4, 8, true},
        {"PackedSmoothB W 7", Filter::PackedSmoothB, 5, 5, 7, true},
        {"PackedSmoothB W 9", Filter::PackedSmoothB, 6, 7, 9, false},
        {"PackedSmoothB W 12", Filter::PackedSmoothB, 7, 6, 12, false},
        {"PackedSmoothB W 37", Filter::PackedSmoothB, 9, 10, 37, false},
    };
    // Counted up for each case, so no two cases share a seed, while every run of the test sees the
    // same bytes. Inserting a case in the middle shifts the seeds of those after it.
    uint32_t seed = 101;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TestVolume source = SeededVolume(c.slices, c.rows, c.rowLength, seed++);
        uint32_t result = 0;
        const std::vector<uint8_t> out = Filtered(c.filter, source, result);
        EXPECT_EQ(result, ERR_OK);
        // The result code is ERR_OK in both branches, so only the bytes tell a copy from a
        // filtered volume.
        if (c.belowMinimum) {
            EXPECT_EQ(out, source.voxels);
        } else {
            EXPECT_EQ(out, Reference(c.filter, source));
        }
    }
}

// Shared out over 2, 3 and 7 threads in pieces of slices (up to 7 pieces of at
// least 8 slices; depths that do and do not split evenly), every filter still
// gives its reference's bytes.
TEST(VolumeFilterTest, ThreadedFiltersMatchTheirReferences)
{
    const Filter filters[] = {Filter::Mean8, Filter::Mean3x3x3, Filter::Mean5x5x5,
                              Filter::PackedSmoothA, Filter::PackedSmoothB};
    // All three shapes meet the largest minimum, 5x5x8, so no filter falls back to copying. With
    // at least 8 slices a piece, 17 and 23 slices have room for two pieces and 61 for seven (7 x 8
    // = 56).
    const int64_t shapes[][3] = {{17, 6, 9}, {23, 7, 12}, {61, 5, 16}};
    uint32_t seed = 701;
    for (const int32_t threads : {2, 3, 7}) {
        // One object serves all fifteen runs at this thread count, so using it again after earlier
        // work is tested too.
        const ParallelRows rows(threads);
        for (const Filter which : filters) {
            for (const auto& shape : shapes) {
                SCOPED_TRACE(testing::Message() << "threads " << threads << " filter "
                                                << static_cast<int>(which) << " D " << shape[0]);
                const TestVolume source = SeededVolume(shape[0], shape[1], shape[2], seed++);
                uint32_t result = 0;
                const std::vector<uint8_t> out = Filtered(which, source, result, rows);
                EXPECT_EQ(result, ERR_OK);
                // Voxels near the end of a piece depend on slices of the next one. A piece that
                // ignored its neighbours, or read slices already overwritten, would give different
                // bytes there.
                EXPECT_EQ(out, Reference(which, source));
            }
        }
    }
}

// Random sizes with 1, 2 and 3 along each axis among them, through the filter
// object (the way the processor allows), on one thread and shared over 2 and 3:
// every filter gives its reference's bytes, or the copy below its minimum size.
TEST(VolumeFilterTest, RandomSmallSizesMatchTheirReferencesOnAnyThreadCount)
{
    // Smallest size at which a filter really filters. It must agree with the belowMinimum flags of
    // the fixed size cases above; a changed limit has to be changed in both places.
    struct FilterMinimum {
        Filter filter;
        int64_t slices;
        int64_t rows;
        int64_t rowLength;
    };
    const FilterMinimum filters[] = {
        {Filter::Mean8, 1, 1, 1},         {Filter::Mean3x3x3, 1, 1, 1},
        {Filter::Mean5x5x5, 4, 4, 4},     {Filter::PackedSmoothA, 2, 2, 8},
        {Filter::PackedSmoothB, 5, 5, 8},
    };
    const int64_t axisSizes[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 17, 20};
    // Holds lengths on both sides of 8, the packed filters' minimum, and of 32, along with
    // multiples of 4 and lengths that leave a remainder.
    const int64_t rowLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 31, 33, 35, 36, 45, 70};
    const ParallelRows two(2);
    const ParallelRows three(3);
    // A fixed seed: the standard defines the sequence of mt19937, so the draws repeat from run to
    // run.
    std::mt19937 engine(2311);
    // Generic over the array type, because the two size lists differ in length and std::size needs
    // the real array, not a pointer. The engine is captured by reference so that each pick moves
    // it on.
    const auto pick = [&engine](const auto& sizes) {
        return sizes[engine() % std::size(sizes)];
    };
    for (const FilterMinimum& f : filters) {
        for (int i = 0; i < 24; ++i) {
            const TestVolume source =
                SeededVolume(pick(axisSizes), pick(axisSizes), pick(rowLengths), engine());
            // One short axis is enough. For PackedSmoothB a volume of 4x9x36 counts as below the
            // minimum because 4 < 5, though its rows and row length are ample.
            const bool belowMinimum = source.slices < f.slices || source.rows < f.rows ||
                                      source.rowLength < f.rowLength;
            // Worked out once per volume and used for all three thread counts, so the runs are
            // also held equal to one another.
            const std::vector<uint8_t> expected =
                belowMinimum ? source.voxels : Reference(f.filter, source);
            // Pointers, because a braced list can't hold references. The first entry is the shared
            // single-thread object, the other two live in this test.
            for (const ParallelRows* rows :
                 {&ParallelRows::CallingThreadOnly(), &two, &three}) {
                SCOPED_TRACE(testing::Message()
                             << "filter " << static_cast<int>(f.filter) << " D " << source.slices
                             << " H " << source.rows << " W " << source.rowLength << " threads "
                             << rows->Threads());
                uint32_t result = 0;
                // This must stay ahead of the check on result, which Filtered sets through its
                // reference parameter.
                EXPECT_EQ(Filtered(f.filter, source, result, *rows), expected);
                EXPECT_EQ(result, ERR_OK);
            }
        }
    }
}

// A constant input and the constant it must give. These numbers don't come from the reference
// code, so a mistake shared by filter and reference would still show.
struct UniformCase {
    Filter filter;
    const char* name;
    uint8_t value;
    // Expected in every voxel, except PackedSmoothB's two outer columns (0).
    uint8_t expected;
};

// In a uniform volume each window holds one value, so only the scaling and the rounding are left
// to go wrong. PackedSmoothB loses one because 34359738 is 2^32 / 125 = 34359738.368 rounded down:
// for 100, 12500 x 34359738 falls just short of 100 x 2^32, and its high word is 99.
TEST(VolumeFilterTest, UniformVolumesGiveTheHandWorkedValues)
{
    // Mean5x5x5: five-sums 5v along W and 25v along H (the ends renormalised to the
    // same), then 125v over 128 along D: 255 -> 31875 >> 7 = 249, 100 -> 12500 >> 7 =
    // 97, the ends (3 x 25v x 5 / 384, 4 x 25v x 5 >> 9) alike. PackedSmoothB: the
    // high word of 125v x 34359738 is v - 1.
    const UniformCase cases[] = {
        {Filter::Mean8, "Mean8", 255, 255},
        {Filter::Mean3x3x3, "Mean3x3x3", 255, 255},
        {Filter::PackedSmoothA, "PackedSmoothA", 255, 255},
        {Filter::Mean5x5x5, "Mean5x5x5", 255, 249},
        {Filter::PackedSmoothB, "PackedSmoothB", 255, 254},
        {Filter::Mean8, "Mean8", 100, 100},
        {Filter::Mean3x3x3, "Mean3x3x3", 100, 100},
        {Filter::PackedSmoothA, "PackedSmoothA", 100, 100},
        {Filter::Mean5x5x5, "Mean5x5x5", 100, 97},
        {Filter::PackedSmoothB, "PackedSmoothB", 100, 99},
    };
    // Row length 12 is a multiple of 4 and 9 is not. Both sizes meet the minimum of all five
    // filters, so no expected value comes from a copy.
    const int64_t sizes[][3] = {{7, 6, 12}, {6, 7, 9}};
    for (const UniformCase& c : cases) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " value " + std::to_string(c.value) + " W " +
                         std::to_string(size[2]));
            const TestVolume source = UniformVolume(size[0], size[1], size[2], c.value);
            uint32_t result = 0;
            const std::vector<uint8_t> out = Filtered(c.filter, source, result);
            // Stops here on failure; otherwise the voxel loop would compare bytes of a call that
            // didn't succeed.
            ASSERT_EQ(result, ERR_OK);
            for (int64_t s = 0; s < source.slices; ++s) {
                for (int64_t r = 0; r < source.rows; ++r) {
                    for (int64_t x = 0; x < source.rowLength; ++x) {
                        // At W 9 these are columns 0, 1, 7 and 8, leaving 2 to 6 with the filtered
                        // value. Only the column counts: the first and last slices and rows hold
                        // the filtered value too.
                        const bool outerColumn = x < 2 || x >= source.rowLength - 2;
                        const uint8_t expected =
                            c.filter == Filter::PackedSmoothB && outerColumn ? 0 : c.expected;
                        ASSERT_EQ(out[source.Index(s, r, x)], expected)
                            << "voxel " << s << "," << r << "," << x;
                    }
                }
            }
        }
    }
}

// Compares two filters with each other and leaves the references out, so it pins down how
// PackedSmoothA treats its border independently of how the reference was written.
TEST(VolumeFilterTest, PackedSmoothAEqualsMean8InsideAndRepeatsItsBorder)
{
    // Each axis is at least 2 and each row at least 8, PackedSmoothA's minimum. Below that it
    // would return a copy, and the relation to Mean8 would not hold.
    const int64_t sizes[][3] = {{4, 5, 8}, {5, 6, 13}, {3, 9, 30}};
    uint32_t seed = 7;
    for (const auto& size : sizes) {
        SCOPED_TRACE("W " + std::to_string(size[2]));
        const TestVolume source = SeededVolume(size[0], size[1], size[2], seed++);
        uint32_t packedResult = 0;
        uint32_t meanResult = 0;
        const std::vector<uint8_t> packed = Filtered(Filter::PackedSmoothA, source, packedResult);
        const std::vector<uint8_t> mean = Filtered(Filter::Mean8, source, meanResult);
        ASSERT_EQ(packedResult, ERR_OK);
        ASSERT_EQ(meanResult, ERR_OK);
        const int64_t d = source.slices;
        const int64_t h = source.rows;
        const int64_t w = source.rowLength;
        for (int64_t s = 0; s < d; ++s) {
            for (int64_t r = 0; r < h; ++r) {
                for (int64_t x = 0; x < w; ++x) {
                    // Inside, Mean8's value; the last slice, row and column repeat the
                    // voxel before them.
                    const int64_t cs = std::min(s, d - 2);
                    // Never negative, since each axis here has at least 3 voxels. With h = 5, rows
                    // 0 to 3 map to themselves and row 4 maps to row 3.
                    const int64_t cr = std::min(r, h - 2);
                    const int64_t cx = std::min(x, w - 2);
                    // The three axes are clamped together, so edges and corners are covered as
                    // well: in the 4x5x8 volume the last voxel (3, 4, 7) must equal Mean8's value
                    // at (2, 3, 6).
                    ASSERT_EQ(packed[source.Index(s, r, x)], mean[source.Index(cs, cr, cx)])
                        << "voxel " << s << "," << r << "," << x;
                }
            }
        }
    }
}

// One call described by its header values and buffer lengths. The dimensions are doubles because
// the header stores them so, which allows fractions, NaN and infinity.
struct BadCase {
    const char* name;
    double slices;
    double rows;
    double rowLength;
    std::optional<double> voxelCount;  // empty: D x H x W
    // Zero stands for a null span here and in destinationBytes, not for an empty span over a real
    // buffer.
    size_t sourceBytes;
    size_t destinationBytes;
    size_t headerBytes;
    // Expected from all five filters alike, so the checks on header and buffers must give the same
    // answer whichever filter is called.
    uint32_t expected;
};

TEST(VolumeFilterTest, BadInputLeavesTheDestinationUntouched)
{
    // Every ordered comparison with NaN is false, so a check written as "refuse if less than one"
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    constexpr size_t kVolume = 6 * 6 * 8;
    constexpr size_t kHeader = SCAN_INFO_BLOCK_BYTES;
    // The rows differ from the good one in one respect where possible. The fractional row gives
    // 288 = 6 x 6 x 8 although 6.9 x 6.5 x 8.99 is about 403, so the count is held against the
    // truncated dimensions. In the huge row each dimension fits an int32 but their product is
    // beyond 64 bits. A count above the product passes, one below it fails.
    const BadCase cases[] = {
        {"good", 6, 6, 8, {}, kVolume, kVolume, kHeader, ERR_OK},
        {"fractions truncate", 6.9, 6.5, 8.99, 288.0, kVolume, kVolume, kHeader, ERR_OK},
        {"voxel count above D x H x W", 6, 6, 8, 1e6, kVolume, kVolume, kHeader, ERR_OK},
        {"null source", 6, 6, 8, {}, 0, kVolume, kHeader, ERR_NULL_OBJECT},
        {"null destination", 6, 6, 8, {}, kVolume, 0, kHeader, ERR_NULL_OBJECT},
        {"short header", 6, 6, 8, {}, kVolume, kVolume, kHeader - 1, ERR_NULL_OBJECT},
        {"zero slices", 0, 6, 8, {}, kVolume, kVolume, kHeader, ERR_BAD_SIZE},
        {"negative rows", 6, -6, 8, {}, kVolume, kVolume, kHeader, ERR_BAD_SIZE},
        {"fraction below one", 6, 6, 0.5, {}, kVolume, kVolume, kHeader, ERR_BAD_SIZE},
        {"NaN row length", 6, 6, nan, 288.0, kVolume, kVolume, kHeader, ERR_BAD_SIZE},
        {"infinite slices", inf, 6, 8, 288.0, kVolume, kVolume, kHeader, ERR_BAD_SIZE},
        {"dimension beyond int32", 6, 6, 3e9, 288.0, kVolume, kVolume, kHeader, ERR_BAD_SIZE},
        {"huge product", 2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0, kVolume, kVolume,
         kHeader, ERR_BAD_SIZE},
        {"voxel count short by one", 6, 6, 8, 287.0, kVolume, kVolume, kHeader, ERR_BAD_SIZE},
        {"voxel count NaN", 6, 6, 8, nan, kVolume, kVolume, kHeader, ERR_BAD_SIZE},
        {"source short by one", 6, 6, 8, {}, kVolume - 1, kVolume, kHeader, ERR_BAD_SIZE},
        {"destination short by one", 6, 6, 8, {}, kVolume, kVolume - 1, kHeader, ERR_BAD_SIZE},
    };
    const Filter filters[] = {Filter::Mean8, Filter::Mean3x3x3, Filter::Mean5x5x5,
                              Filter::PackedSmoothA, Filter::PackedSmoothB};
    const VolumeFilter filter;
    // The same voxels serve all the cases; only the header and the lengths of the spans over them
    // change.
    const TestVolume volume = SeededVolume(6, 6, 8, 55);
    for (const BadCase& c : cases) {
        for (const Filter which : filters) {
            SCOPED_TRACE(std::string(c.name) + " filter " +
                         std::to_string(static_cast<int>(which)));
            std::vector<uint8_t> header = FilterHeader(c.slices, c.rows, c.rowLength);
            // An optional, because NaN is itself a tested count and so can't mark the field as
            // absent.
            if (c.voxelCount) {
                filter_test::WriteHeaderDouble(header, INFO_VOXEL_COUNT, *c.voxelCount);
            }
            // Cuts one byte in the short-header case and leaves the others at full length.
            header.resize(c.headerBytes);
            // Full size even when the case passes a shorter span, so a write just past the span's
            // end lands in this buffer and is seen by the comparison below.
            std::vector<uint8_t> destination(kVolume, kCanary);
            const std::span<const uint8_t> source(volume.voxels.data(), c.sourceBytes);
            const std::span<uint8_t> target(destination.data(), c.destinationBytes);
            // A default-constructed span has a null data pointer, while a zero-length span over
            // the vector keeps a real one. The swap is what makes the null cases null.
            const uint32_t result =
                RunFilter(filter, which, c.sourceBytes == 0 ? std::span<const uint8_t>() : source,
                          c.destinationBytes == 0 ? std::span<uint8_t>() : target, header);
            EXPECT_EQ(result, c.expected);
            if (c.expected == ERR_OK) {
                // The reference runs on the whole-number size that the accepted headers come down
                // to; 6.9, 6.5 and 8.99 must be read as 6, 6 and 8.
                const TestVolume truncated{6, 6, 8, volume.voxels};
                EXPECT_EQ(destination, Reference(which, truncated));
            } else {
                EXPECT_EQ(destination, std::vector<uint8_t>(kVolume, kCanary));
            }
        }
    }
}

TEST(VolumeFilterTest, OverlappingBuffersAreRefused)
{
    const VolumeFilter filter;
    // 5x5x8 is PackedSmoothB's smallest size, so the header and lengths are valid for the filters
    // called here and the overlap is the only ground for refusal.
    const std::vector<uint8_t> header = FilterHeader(5, 5, 8);
    constexpr size_t kVolume = 5 * 5 * 8;
    std::vector<uint8_t> buffer(2 * kVolume, kCanary);
    const std::vector<uint8_t> before = buffer;
    const std::span<uint8_t> whole(buffer);
    // The same buffer, then a destination starting one voxel before the source's end.
    EXPECT_EQ(filter.Mean8(whole.first(kVolume), whole.first(kVolume), header), ERR_BAD_PARAMETER);
    // The source covers bytes 0 to 199 and the destination 199 to 398. One shared byte is enough
    // to be refused.
    EXPECT_EQ(
        filter.PackedSmoothB(whole.first(kVolume), whole.subspan(kVolume - 1, kVolume), header),
        ERR_BAD_PARAMETER);
    // Has to come before the accepted call below, which writes into the second half of the same
    // buffer.
    EXPECT_EQ(buffer, before);
    // Adjacent buffers do not overlap.
    EXPECT_EQ(filter.Mean3x3x3(whole.first(kVolume), whole.subspan(kVolume), header), ERR_OK);
}

// ---- The level table --------------------------------------------------------------

enum class Work { Untouched, Mean8, Mean3x3x3, Mean5x5x5, PackedA, PackedB, PairFirst, PairSecond };

// What one level must leave behind: the contents of both work volumes and which volume is reported
// as grey. Work 2 stands before work 1 here, the reverse of the order passed to ApplyLevel, so
// take care when adding rows.
struct LevelCase {
    int32_t level;
    Work work2;
    Work work1;
    FilterLevelGrey grey;
};

// The bytes argument sizes only the untouched buffer; the references take their size from the
// source. At row length 12 the pair is PackedSmoothA then PackedSmoothB, at 10 it is Mean8 then
// Mean5x5x5.
std::vector<uint8_t> Expected(Work work, const TestVolume& source, size_t bytes)
{
    // The grey pair: the packed filters for a row length that is a multiple of 4.
    const bool packed = source.rowLength % 4 == 0;
    switch (work) {
        case Work::Untouched:
            return std::vector<uint8_t>(bytes, kCanary);
        case Work::Mean8:
            return filter_test::ReferenceMean8(source);
        case Work::Mean3x3x3:
            return filter_test::ReferenceMean3x3x3(source);
        case Work::Mean5x5x5:
            return filter_test::ReferenceMean5x5x5(source);
        case Work::PackedA:
            return filter_test::ReferencePackedSmoothA(source);
        case Work::PackedB:
            return filter_test::ReferencePackedSmoothB(source);
        case Work::PairFirst:
            return packed ? filter_test::ReferencePackedSmoothA(source)
                          : filter_test::ReferenceMean8(source);
        case Work::PairSecond:
            return packed ? filter_test::ReferencePackedSmoothB(source)
                          : filter_test::ReferenceMean5x5x5(source);
    }
    return {};
}

TEST(VolumeFilterTest, LevelTableRunsItsRoutines)
{
    using G = FilterLevelGrey;
    // A written work volume need not be the grey one: levels 16 and 32 fill work 1 yet report the
    // source. The rows one off a listed level, such as 15, 17, 143 and 145, show that levels are
    // matched exactly and not rounded, and 96 that a multiple of 16 inside the range can still be
    // off the table.
    const LevelCase cases[] = {
        {16, Work::Untouched, Work::Mean3x3x3, G::Source},
        {32, Work::Untouched, Work::PackedB, G::Source},
        {48, Work::PackedA, Work::Mean3x3x3, G::Work2},
        {64, Work::PairFirst, Work::PairSecond, G::Work2},
        {80, Work::Mean3x3x3, Work::PackedB, G::Work2},
        {112, Work::Untouched, Work::PackedA, G::Work1},
        {128, Work::Untouched, Work::Mean3x3x3, G::Work1},
        {144, Work::PairFirst, Work::PairSecond, G::Work2},
        // Off the table: nothing runs, the source stays grey.
        {96, Work::Untouched, Work::Untouched, G::Source},
        {0, Work::Untouched, Work::Untouched, G::Source},
        {15, Work::Untouched, Work::Untouched, G::Source},
        {17, Work::Untouched, Work::Untouched, G::Source},
        {63, Work::Untouched, Work::Untouched, G::Source},
        {143, Work::Untouched, Work::Untouched, G::Source},
        {145, Work::Untouched, Work::Untouched, G::Source},
        {160, Work::Untouched, Work::Untouched, G::Source},
        {-16, Work::Untouched, Work::Untouched, G::Source},
        {std::numeric_limits<int32_t>::min(), Work::Untouched, Work::Untouched, G::Source},
        {std::numeric_limits<int32_t>::max(), Work::Untouched, Work::Untouched, G::Source},
    };
    const VolumeFilter filter;
    // Row lengths 12 (packed grey pair) and 10 (Mean8 and Mean5x5x5); the packed
    // filters run on both, 10 through their scalar tail.
    const TestVolume volumes[] = {SeededVolume(6, 7, 12, 901), SeededVolume(6, 7, 10, 902)};
    for (const TestVolume& source : volumes) {
        const std::vector<uint8_t> header = FilterHeader(source);
        for (const LevelCase& c : cases) {
            SCOPED_TRACE("level " + std::to_string(c.level) + " W " +
                         std::to_string(source.rowLength));
            // New buffers for each level, since the untouched rows could not be told from
            // leftovers of the level before.
            std::vector<uint8_t> work1(source.Size(), kCanary);
            std::vector<uint8_t> work2(source.Size(), kCanary);
            // Starts at a value the off-table rows don't expect, so the call has to set the source
            // itself even when it runs nothing.
            FilterLevelGrey grey = G::Work1;
            const uint32_t result =
                filter.ApplyLevel(c.level, {source.voxels, work1, work2}, header, grey);
            // A level off the table is no error; it reports ERR_OK like the listed ones.
            EXPECT_EQ(result, ERR_OK);
            EXPECT_EQ(grey, c.grey);
            EXPECT_EQ(work2, Expected(c.work2, source, source.Size()));
            EXPECT_EQ(work1, Expected(c.work1, source, source.Size()));
        }
    }
}

// Compares two levels directly, so a change made to only one of them fails here whatever the
// expected table says.
TEST(VolumeFilterTest, LevelsSixtyFourAndOneFortyFourAreIdentical)
{
    const VolumeFilter filter;
    // 16 takes the packed pair and 15 the Mean8 and Mean5x5x5 pair, so both branches of the choice
    // are compared.
    for (const int64_t rowLength : {16, 15}) {
        SCOPED_TRACE("W " + std::to_string(rowLength));
        const TestVolume source = SeededVolume(8, 9, rowLength, 77);
        const std::vector<uint8_t> header = FilterHeader(source);
        std::vector<uint8_t> work1(source.Size(), kCanary);
        std::vector<uint8_t> work2(source.Size(), kCanary);
        // Filled with 0 where the first pair holds the canary. Bytes that both calls left
        // unwritten would therefore differ instead of passing as equal.
        std::vector<uint8_t> other1(source.Size(), 0);
        std::vector<uint8_t> other2(source.Size(), 0);
        FilterLevelGrey grey = FilterLevelGrey::Source;
        FilterLevelGrey otherGrey = FilterLevelGrey::Source;
        ASSERT_EQ(filter.ApplyLevel(64, {source.voxels, work1, work2}, header, grey), ERR_OK);
        ASSERT_EQ(filter.ApplyLevel(144, {source.voxels, other1, other2}, header, otherGrey),
                  ERR_OK);
        EXPECT_EQ(work1, other1);
        EXPECT_EQ(work2, other2);
        EXPECT_EQ(grey, otherGrey);
    }
}

TEST(VolumeFilterTest, LevelTableRefusesMissingVolumesAndReportsFailures)
{
    const VolumeFilter filter;
    const TestVolume source = SeededVolume(6, 6, 8, 3);
    const std::vector<uint8_t> header = FilterHeader(source);
    std::vector<uint8_t> work1(source.Size(), kCanary);
    std::vector<uint8_t> work2(source.Size(), kCanary);
    const std::vector<uint8_t> untouched(source.Size(), kCanary);
    // The flags say which volumes are present; each row below leaves out exactly one.
    struct Case {
        const char* name;
        bool source;
        bool work1;
        bool work2;
    };
    const Case missing[] = {{"source", false, true, true},
                            {"work 1", true, false, true},
                            {"work 2", true, true, false}};
    for (const Case& c : missing) {
        // Level 16 writes only work 1 and level 96 runs nothing, yet both must refuse any missing
        // volume. The presence check therefore doesn't depend on what the level would use.
        for (const int32_t level : {16, 64, 96}) {
            SCOPED_TRACE(std::string("missing ") + c.name + " level " + std::to_string(level));
            FilterLevelGrey grey = FilterLevelGrey::Work1;
            const FilterLevelVolumes volumes{
                c.source ? std::span<const uint8_t>(source.voxels) : std::span<const uint8_t>(),
                c.work1 ? std::span<uint8_t>(work1) : std::span<uint8_t>(),
                c.work2 ? std::span<uint8_t>(work2) : std::span<uint8_t>()};
            EXPECT_EQ(filter.ApplyLevel(level, volumes, header, grey), ERR_NULL_OBJECT);
            // The work buffers are shared by all nine calls and never refilled, so a write by any
            // of them also fails the checks that follow.
            EXPECT_EQ(work1, untouched);
            EXPECT_EQ(work2, untouched);
        }
    }
    // A work volume too short for the header's volume: the routine's 1110, and the
    // source is grey.
    FilterLevelGrey grey = FilterLevelGrey::Work2;
    // One byte short in work 2, which level 48 fills first. The failure comes in the first
    // routine, and work 1 keeps its canary because the second must not run after it.
    const std::span<uint8_t> shortWork(work2.data(), source.Size() - 1);
    EXPECT_EQ(filter.ApplyLevel(48, {source.voxels, work1, shortWork}, header, grey), ERR_BAD_SIZE);
    // Grey was set to Work2 beforehand, which is also what level 48 reports on success, so this
    // shows that a failure puts it back to the source.
    EXPECT_EQ(grey, FilterLevelGrey::Source);
    EXPECT_EQ(work1, untouched);
}

}  // namespace
}  // namespace quadrel
