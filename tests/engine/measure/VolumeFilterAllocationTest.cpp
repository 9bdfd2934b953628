// Running out of memory inside the filters (the binary replaces the global
// operator new through FailingAllocations).
// Every failure point answers 1108 with the destination untouched (the sanitizer
// build reports any leak), and the level table reports it with the source as grey.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/measure/VolumeFilter.h"
#include "quadrel/msg3d.h"
#include "tests/engine/measure/SmoothingReference.h"
#include "tests/support/FailingAllocations.h"

namespace quadrel {
namespace {

constexpr uint8_t kCanary = 0x5A;

using FilterCall = uint32_t (VolumeFilter::*)(std::span<const uint8_t>, std::span<uint8_t>,
                                              std::span<const uint8_t>) const;

TEST(VolumeFilterAllocationTest, EveryFailedAllocationAnswers1108AndWritesNothing)
{
    struct Case {
        const char* name;
        FilterCall call;
    };
    const Case cases[] = {
        {"Mean8", &VolumeFilter::Mean8},
        {"Mean3x3x3", &VolumeFilter::Mean3x3x3},
        {"Mean5x5x5", &VolumeFilter::Mean5x5x5},
        {"PackedSmoothA", &VolumeFilter::PackedSmoothA},
        {"PackedSmoothB", &VolumeFilter::PackedSmoothB},
    };
    const VolumeFilter filter;
    const filter_test::TestVolume source = filter_test::SeededVolume(6, 7, 10, 17);
    const std::vector<uint8_t> header = filter_test::FilterHeader(source);
    const std::vector<uint8_t> untouched(source.Size(), kCanary);
    for (const Case& c : cases) {
        // Fail the first allocation, then the second, ... until the filter needs no more.
        bool succeeded = false;
        for (size_t left = 0; left < 8 && !succeeded; ++left) {
            SCOPED_TRACE(std::string(c.name) + " failing after " + std::to_string(left));
            std::vector<uint8_t> destination(source.Size(), kCanary);
            uint32_t result = 0;
            {
                const test::FailingAllocations failing(left);
                result = (filter.*c.call)(source.voxels, destination, header);
            }
            if (result == ERR_OK) {
                succeeded = true;
                EXPECT_GT(left, 0u);
                EXPECT_NE(destination, untouched);
            } else {
                EXPECT_EQ(result, ERR_NULL_OBJECT);
                EXPECT_EQ(destination, untouched);
            }
        }
        EXPECT_TRUE(succeeded) << c.name;
    }
}

TEST(VolumeFilterAllocationTest, LevelTableReportsTheFailureWithTheSourceAsGrey)
{
    const VolumeFilter filter;
    const filter_test::TestVolume source = filter_test::SeededVolume(6, 7, 12, 18);
    const std::vector<uint8_t> header = filter_test::FilterHeader(source);
    std::vector<uint8_t> work1(source.Size(), kCanary);
    std::vector<uint8_t> work2(source.Size(), kCanary);
    FilterLevelGrey grey = FilterLevelGrey::Work2;
    uint32_t result = 0;
    {
        // Level 48: PackedSmoothA (its list of slice pieces, the list of their
        // buffers and one row buffer) into work 2, then Mean3x3x3 fails.
        const test::FailingAllocations failing(3);
        result = filter.ApplyLevel(48, {source.voxels, work1, work2}, header, grey);
    }
    EXPECT_EQ(result, ERR_NULL_OBJECT);
    EXPECT_EQ(grey, FilterLevelGrey::Source);
    EXPECT_EQ(work1, std::vector<uint8_t>(source.Size(), kCanary));
    // Work 2 holds what the first routine made before the failure.
    EXPECT_EQ(work2, filter_test::ReferencePackedSmoothA(source));
}

}  // namespace
}  // namespace quadrel
