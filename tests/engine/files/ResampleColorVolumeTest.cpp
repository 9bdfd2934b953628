// Resampling a colour volume onto the grey grid, against a plain reference
// written from the formula: ratios as float, 12-bit fixed-point positions
// and weights, two blends along x and one along y, edge samples repeated.
#include "engine/files/scanner/ResampleColorVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/engine/files/VolumeFileTestSupport.h"

namespace quadrel {
namespace {

std::vector<uint8_t> Reference(const std::vector<uint8_t>& source, int c1, int c2, int d1,
                               int d2, int slices)
{
    std::vector<uint8_t> target(static_cast<size_t>(d1 * d2 * slices));
    const float rx = static_cast<float>(static_cast<double>(d1) / c1);
    const float ry = static_cast<float>(static_cast<double>(d2) / c2);
    for (int z = 0; z < slices; ++z) {
        for (int y = 0; y < d2; ++y) {
            const int fy = static_cast<int>(static_cast<float>(y) * (1.0F / ry) * 4096.0F);
            const int y0 = std::min(fy >> 12, c2 - 1);
            const int y1 = std::min(y0 + 1, c2 - 1);
            const int wy = fy & 0xFFF;
            for (int x = 0; x < d1; ++x) {
                const int fx = static_cast<int>(static_cast<float>(x) * (1.0F / rx) * 4096.0F);
                const int x0 = std::min(fx >> 12, c1 - 1);
                const int x1 = std::min(x0 + 1, c1 - 1);
                const int wx = fx & 0xFFF;
                const auto at = [&](int column, int row) {
                    return static_cast<int>(
                        source[static_cast<size_t>(z * c1 * c2 + row * c1 + column)]);
                };
                const int a = at(x0, y0) - (((at(x0, y0) - at(x1, y0)) * wx) >> 12);
                const int b = at(x0, y1) - (((at(x0, y1) - at(x1, y1)) * wx) >> 12);
                target[static_cast<size_t>(z * d1 * d2 + y * d1 + x)] =
                    static_cast<uint8_t>((a - (((a - b) * wy) >> 12)) & 255);
            }
        }
    }
    return target;
}

struct ResampleCase {
    int C1;
    int C2;
    int C3;
    int D1;
    int D2;
    int D3;
};

TEST(ResampleColorVolumeTest, MatchesTheReference)
{
    const std::vector<ResampleCase> cases{
        {3, 2, 2, 5, 4, 2},  // finer target
        {5, 4, 3, 3, 2, 2},  // coarser target, more source slices than needed
        {4, 4, 1, 7, 3, 1},  // finer in x, coarser in y
        {1, 1, 1, 3, 3, 1},  // a single source sample
        {7, 5, 2, 7, 5, 2},  // same grid
    };
    for (const ResampleCase& testCase : cases) {
        SCOPED_TRACE(testCase.C1 * 100 + testCase.D1);
        const std::vector<uint8_t> source = test::NoiseBytes(
            static_cast<size_t>(testCase.C1 * testCase.C2 * testCase.C3), 7);
        std::vector<uint8_t> target(static_cast<size_t>(testCase.D1 * testCase.D2 * testCase.D3));
        ResampleColorVolume(source, target, testCase.C1, testCase.C2, testCase.D1, testCase.D2,
                            testCase.D3);
        EXPECT_EQ(target, Reference(source, testCase.C1, testCase.C2, testCase.D1, testCase.D2,
                                    testCase.D3));
    }
}

TEST(ResampleColorVolumeTest, HandWorkedHalfway)
{
    // Two source columns 0 and 100 onto four target columns: positions 0,
    // 0.5, 1 and 1.5 (the last reads the edge twice).
    const std::vector<uint8_t> source{0, 100};
    std::vector<uint8_t> target(4);
    ResampleColorVolume(source, target, 2, 1, 4, 1, 1);
    EXPECT_EQ(target, (std::vector<uint8_t>{0, 50, 100, 100}));
}

}  // namespace
}  // namespace quadrel
