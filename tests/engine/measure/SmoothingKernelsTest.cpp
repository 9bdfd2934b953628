// The three kernels whose row loops come in two ways (Mean3x3x3, Mean5x5x5,
// PackedSmoothB), each way against the step-by-step reference, on one thread and
// shared over three: seeded volumes of random sizes from each kernel's minimum up
// (odd and even, row lengths on both sides of the 32-lane steps), fixed edge
// shapes, and all-255 volumes for the largest sums.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/document/ParallelRows.h"
#include "engine/measure/FilterGrid.h"
#include "engine/measure/SmoothingKernels.h"
#include "engine/measure/SmoothingRows.h"
#include "tests/engine/measure/SmoothingReference.h"

namespace quadrel {
namespace {

using filter_test::SeededVolume;
using filter_test::TestVolume;
using filter_test::UniformVolume;

using Kernel = void (*)(const uint8_t*, uint8_t*, const FilterGrid&, const ParallelRows&,
                        const SmoothingRows&);
using Reference = std::vector<uint8_t> (*)(const TestVolume&);

struct KernelCase {
    const char* name;
    Kernel kernel;
    Reference reference;
    // The kernel's smallest volume, D, H, W.
    int64_t minimum[3];
};

const KernelCase kKernels[] = {
    {"Mean3x3x3", &SmoothingKernels::Mean3x3x3, &filter_test::ReferenceMean3x3x3, {1, 1, 1}},
    {"Mean5x5x5", &SmoothingKernels::Mean5x5x5, &filter_test::ReferenceMean5x5x5, {4, 4, 4}},
    {"PackedSmoothB", &SmoothingKernels::PackedSmoothB, &filter_test::ReferencePackedSmoothB,
     {5, 5, 8}},
};

struct WayCase {
    const char* name;
    const SmoothingRows* way;
};

std::vector<WayCase> AvailableWays()
{
    std::vector<WayCase> ways = {{"portable", &SmoothingRows::Portable()}};
    if (SmoothingRows::Avx512Available()) {
        ways.push_back({"avx512", &SmoothingRows::Avx512()});
    }
    return ways;
}

std::vector<uint8_t> Smoothed(const KernelCase& kernel, const WayCase& way, const TestVolume& source,
                         const ParallelRows& rows)
{
    const FilterGrid grid{static_cast<size_t>(source.slices), static_cast<size_t>(source.rows),
                          static_cast<size_t>(source.rowLength)};
    std::vector<uint8_t> destination(source.Size(), 0xC3);
    kernel.kernel(source.voxels.data(), destination.data(), grid, rows, *way.way);
    return destination;
}

// Sizes from the kernel's minimum: the minimum itself, one and two above, and
// random ones up to 30 slices, 24 rows and 80 columns.
std::vector<TestVolume> Volumes(const KernelCase& kernel, uint32_t seed)
{
    std::mt19937 engine(seed);
    const auto pick = [&](int64_t minimum, int64_t most) {
        return minimum + static_cast<int64_t>(engine() % static_cast<uint32_t>(most - minimum + 1));
    };
    const int64_t d = kernel.minimum[0];
    const int64_t h = kernel.minimum[1];
    const int64_t w = kernel.minimum[2];
    std::vector<TestVolume> volumes = {
        SeededVolume(d, h, w, seed + 1),
        SeededVolume(d + 1, h + 2, w + 1, seed + 2),
        SeededVolume(d + 2, h + 1, 33, seed + 3),
        SeededVolume(d + 1, h, 64, seed + 4),
        SeededVolume(d, h + 2, 67, seed + 5),
        UniformVolume(d + 3, h + 3, 37, 255),
    };
    for (uint32_t i = 0; i < 10; ++i) {
        volumes.push_back(SeededVolume(pick(d, 30), pick(h, 24), pick(w, 80), seed + 10 + i));
    }
    return volumes;
}

TEST(SmoothingKernelsTest, EveryWayGivesTheReferenceOnOneAndThreeThreads)
{
    const ParallelRows single(1);
    const ParallelRows three(3);
    uint32_t seed = 4100;
    for (const KernelCase& kernel : kKernels) {
        for (const TestVolume& source : Volumes(kernel, seed += 100)) {
            const std::vector<uint8_t> expected = kernel.reference(source);
            for (const WayCase& way : AvailableWays()) {
                for (const ParallelRows* rows : {&single, &three}) {
                    SCOPED_TRACE(std::string(kernel.name) + " " + way.name + " D " +
                                 std::to_string(source.slices) + " H " +
                                 std::to_string(source.rows) + " W " +
                                 std::to_string(source.rowLength) + " threads " +
                                 std::to_string(rows->Threads()));
                    EXPECT_EQ(Smoothed(kernel, way, source, *rows), expected);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quadrel
