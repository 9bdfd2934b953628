// The speckle filter through its exported function: what it keeps, what it
// removes, the shapes it accepts and the inputs it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "denoll/denoll.h"

namespace {

// The block the virtual-scan library sends: bands keyed 500, 1000, 2000.
std::vector<uint32_t> SweepcastParameters()
{
    // The block is an array of 32-bit words, so each float is stored by its bit pattern; a plain
    // conversion would turn 0.9 into 0. Each band takes five words and starts with its key.
    const auto f = [](float value) { return std::bit_cast<uint32_t>(value); };
    return {500,  f(0.9f), f(0.7f), f(0.2f), f(0.2f), 1000, f(0.9f), f(0.7f),
            f(0.2f), f(0.2f), 2000, f(0.9f), f(0.5f), f(0.0f), f(0.0f)};
}

// Runs the filter with the block above on a single-plane image; source must hold width x height
// bytes. A refusal is recorded as a failure, but the test goes on with the zero-filled target.
std::vector<uint8_t> Filter(const std::vector<uint8_t>& source, int width, int height)
{
    std::vector<uint8_t> target(source.size(), 0);
    const int32_t dims[3] = {width, height, 1};
    const std::vector<uint32_t> params = SweepcastParameters();
    EXPECT_EQ(B_Image_Filter(source.data(), target.data(), dims, params.data()), 1);
    return target;
}

// The population form, dividing by the pixel count; pixels must not be empty.
double StandardDeviation(const std::vector<uint8_t>& pixels)
{
    double sum = 0.0;
    for (const uint8_t p : pixels) {
        sum += p;
    }
    const double mean = sum / static_cast<double>(pixels.size());
    double squares = 0.0;
    for (const uint8_t p : pixels) {
        squares += (p - mean) * (p - mean);
    }
    return std::sqrt(squares / static_cast<double>(pixels.size()));
}

TEST(DenollTest, AUniformImageIsUnchanged)
{
    // The levels include both ends of the byte range, where a rounding or clamping slip would show
    // first.
    for (const uint8_t level : {0, 1, 128, 255}) {
        const std::vector<uint8_t> flat(40 * 30, level);
        EXPECT_EQ(Filter(flat, 40, 30), flat);
    }
}

TEST(DenollTest, AnIsolatedSpikeIsRemoved)
{
    std::vector<uint8_t> image(21 * 21, 60);
    image[10 * 21 + 10] = 255;
    const std::vector<uint8_t> out = Filter(image, 21, 21);
    // The window leaves out its own centre, as in DirectFilter below, so the spike's pixel sees
    // only 60s and takes exactly that value.
    EXPECT_EQ(out[10 * 21 + 10], 60);
    // At this contrast the spike counts as speckle: its neighbours take
    // their window's mean, which it raises by at most 195 / 24.
    for (const uint8_t p : out) {
        EXPECT_GE(p, 60);
        // The neighbour's window mean is 60 + 195 / 24 = 68.125. Its variance, about 1518, is
        // below the squared speckle level (0.7 x 68.125)², about 2274, so the mean is taken whole.
        // The integer division gives 8, and the extra 1 allows for rounding: the limit is 69.
        EXPECT_LE(p, 60 + 195 / 24 + 1);
    }
}

TEST(DenollTest, MultiplicativeSpeckleOnAFlatFieldIsAtLeastHalved)
{
    std::mt19937 random(5);
    // Mean-one multiplicative speckle with a contrast near 0.5.
    std::gamma_distribution<double> speckle(4.0, 0.25);
    std::vector<uint8_t> image(96 * 96);
    for (auto& p : image) {
        // The distribution has variance 4 x 0.25² = 0.25, so the pixels average about 100 with a
        // deviation near 50. Clamping comes before the cast because the bright tail can exceed a
        // byte.
        p = static_cast<uint8_t>(std::clamp(100.0 * speckle(random), 0.0, 255.0));
    }
    const double before = StandardDeviation(image);
    const double after = StandardDeviation(Filter(image, 96, 96));
    // A ratio is tested rather than fixed pixels, since the standard leaves the algorithm of
    // gamma_distribution to the library.
    EXPECT_LE(after, before / 2.0) << before << " -> " << after;
}

TEST(DenollTest, AStepEdgeMovesAtMostOnePixel)
{
    constexpr int kWidth = 40;
    constexpr int kHeight = 12;
    std::vector<uint8_t> image(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            image[static_cast<size_t>(y * kWidth + x)] = x < 20 ? 40 : 200;
        }
    }
    const std::vector<uint8_t> out = Filter(image, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // The first column at or above the middle level.
        int edge = kWidth;
        for (int x = 0; x < kWidth; ++x) {
            // 120 is half-way between 40 and 200. A row that never reaches it leaves edge at 40,
            // which fails the distance check below.
            if (out[static_cast<size_t>(y * kWidth + x)] >= 120) {
                edge = x;
                break;
            }
        }
        EXPECT_LE(std::abs(edge - 20), 1) << "row " << y;
        // The outermost columns lie far from the step, so their windows are flat and the values
        // must come back exactly.
        EXPECT_EQ(out[static_cast<size_t>(y * kWidth)], 40);
        EXPECT_EQ(out[static_cast<size_t>(y * kWidth + kWidth - 1)], 200);
    }
}

TEST(DenollTest, OneByOneAndSingleRowAndColumnImages)
{
    // A single pixel has no neighbours to average and must keep its value.
    EXPECT_EQ(Filter({77}, 1, 1), std::vector<uint8_t>{77});
    const std::vector<uint8_t> flat(6, 10);
    EXPECT_EQ(Filter(flat, 6, 1), flat);
    EXPECT_EQ(Filter(flat, 1, 6), flat);
    // A spike in a single row or column is replaced by its neighbours' mean.
    const std::vector<uint8_t> row = {10, 10, 250, 10, 10, 10};
    EXPECT_EQ(Filter(row, 6, 1)[2], 10);
    EXPECT_EQ(Filter(row, 1, 6)[2], 10);
    // The same six bytes read as a row or as a column must give the same result, so the two axes
    // are treated alike.
    EXPECT_EQ(Filter(row, 6, 1), Filter(row, 1, 6));
}

TEST(DenollTest, BadInputsAnswer0AndLeaveTheTargetAlone)
{
    const std::vector<uint8_t> source(16, 9);
    std::vector<uint8_t> target(16, 0xEE);
    const std::vector<uint32_t> params = SweepcastParameters();
    const int32_t good[3] = {4, 4, 1};
    // In turn: zero width, zero height, a negative width, and a third dimension of 2 and of 0,
    // where only 1 is accepted.
    const int32_t bad[][3] = {{0, 4, 1}, {4, 0, 1}, {-4, 4, 1}, {4, 4, 2}, {4, 4, 0}};
    for (const auto& dims : bad) {
        EXPECT_EQ(B_Image_Filter(source.data(), target.data(), dims, params.data()), 0);
    }
    // Each call has one null argument and valid others, so a refusal can only come from that
    // argument.
    EXPECT_EQ(B_Image_Filter(nullptr, target.data(), good, params.data()), 0);
    EXPECT_EQ(B_Image_Filter(source.data(), nullptr, good, params.data()), 0);
    EXPECT_EQ(B_Image_Filter(source.data(), target.data(), nullptr, params.data()), 0);
    EXPECT_EQ(B_Image_Filter(source.data(), target.data(), good, nullptr), 0);
    // One comparison covers all the calls above, as they share the target.
    EXPECT_EQ(target, std::vector<uint8_t>(16, 0xEE));
}

TEST(DenollTest, WritesExactlyWidthTimesHeightBytes)
{
    std::mt19937 random(6);
    std::vector<uint8_t> source(13 * 7);
    for (auto& p : source) {
        p = static_cast<uint8_t>(random());
    }
    // 13 is not a multiple of 4, so rows padded to 16 bytes would take 7 x 16 = 112 bytes instead
    // of 91 and run 21 bytes into the 32 guard bytes.
    std::vector<uint8_t> target(13 * 7 + 32, 0xEE);
    const int32_t dims[3] = {13, 7, 1};
    const std::vector<uint32_t> params = SweepcastParameters();
    // Stops the test on a refusal, because intact guard bytes would then prove nothing.
    ASSERT_EQ(B_Image_Filter(source.data(), target.data(), dims, params.data()), 1);
    for (size_t i = 13 * 7; i < target.size(); ++i) {
        EXPECT_EQ(target[i], 0xEE) << "guard byte " << i;
    }
}

// The filter as denoll.h states it, with every window summed directly.
std::vector<uint8_t> DirectFilter(const std::vector<uint8_t>& source, int width, int height,
                                  float edgeFall, float contrast, int halfWidth)
{
    std::vector<uint8_t> out(source.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int64_t count = 0;
            int64_t sum = 0;
            int64_t squares = 0;
            // The window is cut off at the borders and not padded, so count varies: with a
            // half-width of 1, a corner pixel has 3 neighbours and an inner one 8.
            for (int wy = std::max(y - halfWidth, 0); wy <= std::min(y + halfWidth, height - 1); ++wy) {
                for (int wx = std::max(x - halfWidth, 0); wx <= std::min(x + halfWidth, width - 1); ++wx) {
                    if (wx == x && wy == y) {
                        continue;
                    }
                    const int64_t v = source[static_cast<size_t>(wy * width + wx)];
                    ++count;
                    sum += v;
                    squares += v * v;
                }
            }
            const uint8_t centre = source[static_cast<size_t>(y * width + x)];
            // With a half-width of at least 1 this happens only for a 1 x 1 image; it also keeps
            // the divisions below from dividing by zero.
            if (count == 0) {
                out[static_cast<size_t>(y * width + x)] = centre;
                continue;
            }
            const double n = static_cast<double>(count);
            const double mean = static_cast<double>(sum) / n;
            // The numerator is computed in integers, so it is exact before the one division. With
            // half-width 16 there are at most 1088 neighbours, and each product stays below 8 x
            // 10^10, well within int64_t.
            const double variance = static_cast<double>(squares * count - sum * sum) / (n * n);
            const double speckle = static_cast<double>(contrast) * mean;
            // k is the share of the variance that speckle does not explain. At or below the
            // speckle level it is 0, which also avoids 0 / 0 in a flat window.
            const double k = variance > speckle * speckle ? (variance - speckle * speckle) / variance : 0.0;
            // The weight of the mean falls as k grows. With edgeFall 0.5 and k = 1 it is 0.5, so a
            // centre of 100 and a mean of 50 give 75.
            const double w = 1.0 - static_cast<double>(edgeFall) * k;
            const double value = std::floor(centre + w * (mean - centre) + 0.5);
            out[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
        }
    }
    return out;
}

TEST(DenollTest, MatchesDirectWindowSumsForEveryBandAndShape)
{
    const auto f = [](float value) { return std::bit_cast<uint32_t>(value); };
    // Band 1 (sides up to 20): half-width 3; band 2 (up to 40): 16; band 3: 1.
    const std::vector<uint32_t> params = {20, f(0.8f), f(0.3f), f(0.3f), 0,  40, f(1.0f), f(0.6f),
                                          f(1.6f), 0, 2000, f(0.5f), f(0.0f), f(0.0f), 0};
    // Each shape carries the values its band should supply, so DirectFilter does not depend on the
    // band choice being tested.
    struct Shape {
        int Width;
        int Height;
        float EdgeFall;
        float Contrast;
        int HalfWidth;
    };
    // The longer side picks the band: 5 x 17 falls in the first and 41 x 9 in the third. Sides of
    // 20 and 40 sit exactly on a key and still belong to that band, while 41 is just past it. In 2
    // x 39 the window is wider than the image and is cut on both sides.
    const Shape shapes[] = {{1, 1, 0.8f, 0.3f, 3},   {20, 3, 0.8f, 0.3f, 3},  {5, 17, 0.8f, 0.3f, 3},
                            {33, 40, 1.0f, 0.6f, 16}, {2, 39, 1.0f, 0.6f, 16}, {41, 9, 0.5f, 0.0f, 1},
                            {70, 45, 0.5f, 0.0f, 1}};
    // One generator feeds the shapes in turn, so inserting or reordering shapes changes the pixels
    // of those that follow.
    std::mt19937 random(8);
    for (const Shape& shape : shapes) {
        std::vector<uint8_t> source(static_cast<size_t>(shape.Width * shape.Height));
        for (auto& p : source) {
            p = static_cast<uint8_t>(random());
        }
        std::vector<uint8_t> target(source.size(), 0);
        const int32_t dims[3] = {shape.Width, shape.Height, 1};
        ASSERT_EQ(B_Image_Filter(source.data(), target.data(), dims, params.data()), 1);
        // Compared without tolerance, so a change in the order of floating-point steps or in
        // rounding can fail here.
        EXPECT_EQ(target, DirectFilter(source, shape.Width, shape.Height, shape.EdgeFall,
                                       shape.Contrast, shape.HalfWidth))
            << shape.Width << "x" << shape.Height;
    }
}

TEST(DenollTest, TheOutputIsTheSameOnEveryRun)
{
    std::mt19937 random(7);
    std::vector<uint8_t> source(64 * 48);
    for (auto& p : source) {
        // The cast keeps the low 8 bits of the generator's output. The standard fixes the sequence
        // of mt19937 for a seed, so the input is the same on any platform.
        p = static_cast<uint8_t>(random());
    }
    const std::vector<uint8_t> first = Filter(source, 64, 48);
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(Filter(source, 64, 48), first);
    }
    // A fixed checksum of this input, so a change in the arithmetic shows.
    uint64_t hash = 1469598103934665603ull;
    for (const uint8_t p : first) {
        // Multiplying after each byte makes the result depend on the order of the pixels as well
        // as their values; the unsigned product wraps modulo 2^64.
        hash = (hash ^ p) * 1099511628211ull;
    }
    // Stored as a property in the test report, where the values of two runs can be compared.
    RecordProperty("checksum", std::to_string(hash));
}

}  // namespace
