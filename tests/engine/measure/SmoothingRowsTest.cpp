// The lane divisions and the row loops of the smoothing kernels. Each divisor is
// checked against plain division for every sum up to its bound; then every way of
// the row loops (portable, and 512-bit lanes where the processor has them) is fed
// rows whose windows take every sum a kernel can make, so that the division each
// lane does is checked for every value, at row lengths around the 32-lane step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/measure/LaneDivisor.h"
#include "engine/measure/SmoothingRows.h"

namespace quadrel {
namespace {

struct DivisorCase {
    const char* name;
    const LaneDivisor& divisor;
    uint16_t expectedDivisor;
    // The largest sum the kernels divide by it.
    uint32_t largestSum;
};

TEST(SmoothingRowsTest, LaneDivisionsAreExactForEverySumUpToTheirBound)
{
    const DivisorCase cases[] = {
        {"3: three bytes, five-thirds of the five-tap ends", kDivideBy3, 3, 5 * 3825},
        {"9: nine bytes", kDivideBy9, 9, 9 * 255},
        {"125: 125 bytes less one", kDivideBy125, 125, 125 * 255 - 1},
    };
    for (const DivisorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.divisor.divisor, c.expectedDivisor);
        EXPECT_GE(c.divisor.largest, c.largestSum);
        for (uint32_t x = 0; x <= c.divisor.largest; ++x) {
            ASSERT_EQ(c.divisor.Divide(static_cast<uint16_t>(x)), x / c.expectedDivisor) << "x " << x;
        }
    }
}

struct WayCase {
    const char* name;
    const SmoothingRows* way;
};

std::vector<WayCase> AvailableWays()
{
    std::vector<WayCase> ways = {{"portable", &SmoothingRows::Portable()},
                                 {"chosen", &SmoothingRows::Best()}};
    if (SmoothingRows::Avx512Available()) {
        ways.push_back({"avx512", &SmoothingRows::Avx512()});
    }
    return ways;
}

// `total` spread over `parts` bytes, each at most 255.
std::vector<uint8_t> Spread(uint32_t total, size_t parts)
{
    std::vector<uint8_t> bytes(parts, 0);
    for (uint8_t& byte : bytes) {
        const uint32_t take = std::min<uint32_t>(total, 255);
        byte = static_cast<uint8_t>(take);
        total -= take;
    }
    return bytes;
}

TEST(SmoothingRowsTest, ThreeMeanDividesEverySumOfThreeBytes)
{
    for (const WayCase& way : AvailableWays()) {
        SCOPED_TRACE(way.name);
        const size_t count = 3 * 255 + 1;
        std::vector<uint8_t> a(count);
        std::vector<uint8_t> b(count);
        std::vector<uint8_t> c(count);
        for (uint32_t sum = 0; sum < count; ++sum) {
            const std::vector<uint8_t> bytes = Spread(sum, 3);
            a[sum] = bytes[0];
            b[sum] = bytes[1];
            c[sum] = bytes[2];
        }
        std::vector<uint8_t> out(count + 1, 0xA5);
        way.way->threeMean(a.data(), b.data(), c.data(), out.data(), count);
        for (uint32_t sum = 0; sum < count; ++sum) {
            ASSERT_EQ(out[sum], sum / 3) << "sum " << sum;
        }
        EXPECT_EQ(out[count], 0xA5);
    }
}

TEST(SmoothingRowsTest, NineMeanDividesEverySumOfNineBytes)
{
    // Window 3k covers columns 3k..3k+2 of the three rows: nine bytes of its own.
    for (const WayCase& way : AvailableWays()) {
        SCOPED_TRACE(way.name);
        const uint32_t sums = 9 * 255 + 1;
        const size_t columns = 3 * sums;
        std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>(columns, 0));
        for (uint32_t sum = 0; sum < sums; ++sum) {
            const std::vector<uint8_t> bytes = Spread(sum, 9);
            for (size_t i = 0; i < 9; ++i) {
                rows[i / 3][3 * sum + i % 3] = bytes[i];
            }
        }
        std::vector<uint8_t> out(columns - 2 + 1, 0xA5);
        way.way->nineMean(rows[0].data(), rows[1].data(), rows[2].data(), out.data(), columns - 2);
        for (uint32_t sum = 0; sum < sums; ++sum) {
            ASSERT_EQ(out[3 * sum], sum / 9) << "sum " << sum;
        }
        EXPECT_EQ(out[columns - 2], 0xA5);
    }
}

TEST(SmoothingRowsTest, FiveMean125TakesEverySumOfAFiveByFiveByFiveBlock)
{
    // Window 5k covers the five sums 5k..5k+4; each is a five-row sum (<= 6,375).
    for (const WayCase& way : AvailableWays()) {
        SCOPED_TRACE(way.name);
        const uint32_t totals = 125 * 255 + 1;
        std::vector<uint16_t> sums(5 * static_cast<size_t>(totals), 0);
        for (uint32_t w = 0; w < totals; ++w) {
            uint32_t left = w;
            for (size_t i = 0; i < 5; ++i) {
                const uint32_t take = std::min<uint32_t>(left, 25 * 255);
                sums[5 * w + i] = static_cast<uint16_t>(take);
                left -= take;
            }
        }
        const size_t count = sums.size() - 4;
        std::vector<uint8_t> out(count + 1, 0xA5);
        way.way->fiveMean125(sums.data(), out.data(), count);
        for (uint32_t w = 0; w < totals; ++w) {
            // The high word of w x 34,359,738 (2^32 / 125 rounded down).
            const auto expected = static_cast<uint32_t>((uint64_t{w} * 34359738U) >> 32);
            ASSERT_EQ(out[5 * w], expected) << "w " << w;
        }
        EXPECT_EQ(out[count], 0xA5);
    }
}

}  // namespace
}  // namespace quadrel
