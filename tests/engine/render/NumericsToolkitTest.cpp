// The numerics toolkit: the saturating conversion, the Newton reciprocal, the
// 4-bit interpolation step and the stage order of the trilinear fetch.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/render/NumericsToolkit.h"

namespace quadrel {
namespace {

TEST(NumericsToolkitTest, CvttSat16TruncatesThenSaturates)
{
    struct Case {
        float value;
        int16_t expected;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 0},
        {1.9f, 1},
        {-1.9f, -1},
        {32767.9f, 32767},
        {32768.0f, 32767},
        {-32768.9f, -32768},
        {-32769.0f, -32768},
        {70000.0f, 32767},
        {-70000.0f, -32768},
        // Just inside int32: saturates like any large value.
        {2147483520.0f, 32767},
        {-2147483648.0f, -32768},
        // Outside int32, infinities and NaN become INT32_MIN first, so -32768.
        {2147483648.0f, -32768},
        {-2147483904.0f, -32768},
        {infinity, -32768},
        {-infinity, -32768},
        {std::numeric_limits<float>::quiet_NaN(), -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CvttSat16(c.value), c.expected);
    }
}

TEST(NumericsToolkitTest, RecipNewtonRefinesTheExactQuotient)
{
    EXPECT_TRUE(std::isnan(RecipNewton(0.0f)));
    EXPECT_EQ(RecipNewton(2.0f), 0.5f);
    EXPECT_EQ(RecipNewton(-4.0f), -0.25f);
    for (const float q : {3.0f, 7.0f, 0.3f, -11.5f, 1234.5f}) {
        SCOPED_TRACE(q);
        const double exact = 1.0 / static_cast<double>(q);
        EXPECT_NEAR(RecipNewton(q), exact, std::fabs(exact) * 2.0 * 0x1p-24);
    }
}

TEST(NumericsToolkitTest, Lerp4MatchesTheFormulaEverywhere)
{
    for (int32_t a = 0; a < 256; ++a) {
        for (int32_t b = 0; b < 256; ++b) {
            for (int32_t w = 0; w < 16; ++w) {
                // The arithmetic shift rounds toward minus infinity.
                const auto expected = static_cast<int32_t>(a - std::floor((a - b) * w / 16.0));
                ASSERT_EQ(Lerp4(a, b, w), expected) << a << " " << b << " " << w;
            }
        }
    }
}

TEST(NumericsToolkitTest, TrilinearFetchRunsAlongAThenBThenC)
{
    // Eight voxels of a 2 x 2 x 2 Cartesian volume: index = x + 2 y + 4 z.
    //   v000 = 10, v100 = 200, v010 = 21, v110 = 3, v001 = 0, v101 = 17, v011 = 255, v111 = 100
    const uint8_t volume[8] = {10, 200, 21, 3, 0, 17, 255, 100};
    // Along y (weight 5): a00 = 10 - ((-55) >> 4) = 14, a10 = 200 - (985 >> 4) = 139,
    //                     a01 = 0 - ((-1275) >> 4) = 80, a11 = 17 - ((-415) >> 4) = 43.
    // Along x (weight 9): e0 = 14 - ((-1125) >> 4) = 85, e1 = 80 - (333 >> 4) = 60.
    // Along z (weight 13): 85 - (325 >> 4) = 65.
    EXPECT_EQ(TrilinearFetch4(volume, 2, 1, 4, 5, 9, 13), 65);
    // The x-first order would give 84 for the same weights; the order is part of the result.
    // All weights 0 read the base voxel; 15 leans toward the far corner without reaching it.
    EXPECT_EQ(TrilinearFetch4(volume, 2, 1, 4, 0, 0, 0), 10);
    const uint8_t flat[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(TrilinearFetch4(flat, 2, 1, 4, 15, 15, 15), 255);
}

#if defined(__SSE2__)
TEST(NumericsToolkitTest, LaneFetchEqualsTheScalarFetch)
{
    // Seeded 3 x 3 x 3 blocks (x + 3 y + 9 z) under every weight triple.
    std::mt19937 source(2024u);
    for (int block = 0; block < 64; ++block) {
        uint8_t volume[27];
        for (auto& voxel : volume) {
            voxel = static_cast<uint8_t>(source() >> 24);
        }
        for (int32_t wy = 0; wy < 16; ++wy) {
            for (int32_t wx = 0; wx < 16; ++wx) {
                for (int32_t wz = 0; wz < 16; ++wz) {
                    ASSERT_EQ(TrilinearFetch4Lanes(volume + 4, 3, 9, wy, wx, wz),
                              TrilinearFetch4(volume + 4, 3, 1, 9, wy, wx, wz))
                        << block << " " << wy << " " << wx << " " << wz;
                }
            }
        }
    }
    const uint8_t steps[8] = {10, 200, 21, 3, 0, 17, 255, 100};
    EXPECT_EQ(TrilinearFetch4Lanes(steps, 2, 4, 5, 9, 13), 65);
}

TEST(NumericsToolkitTest, PairedLaneFetchEqualsTheScalarFetchOfEachVolume)
{
    std::mt19937 source(2026u);
    for (int block = 0; block < 32; ++block) {
        uint8_t first[27];
        uint8_t second[27];
        for (size_t i = 0; i < 27; ++i) {
            first[i] = static_cast<uint8_t>(source() >> 24);
            second[i] = static_cast<uint8_t>(source() >> 24);
        }
        for (int32_t wy = 0; wy < 16; ++wy) {
            for (int32_t wx = 0; wx < 16; ++wx) {
                for (int32_t wz = 0; wz < 16; ++wz) {
                    int32_t a = -1;
                    int32_t b = -1;
                    TrilinearFetch4LanesPair(first + 4, second + 4, 3, 9, wy, wx, wz, a, b);
                    ASSERT_EQ(a, TrilinearFetch4(first + 4, 3, 1, 9, wy, wx, wz));
                    ASSERT_EQ(b, TrilinearFetch4(second + 4, 3, 1, 9, wy, wx, wz));
                }
            }
        }
    }
}
#endif

}  // namespace
}  // namespace quadrel
