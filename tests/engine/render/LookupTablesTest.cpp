// The free table builders: depth attenuation, signed split and the angle
// lookups, each against its formula worked out here.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/render/LookupTables.h"
#include "engine/render/NumericsToolkit.h"

namespace quadrel {
namespace {

// The first entry is trunc(254 + 1.5) = 255 and the last trunc(254 x exp(-1.5) + 1.5) =
// trunc(58.17) = 58. The half variant scales by 127 and runs from 128 to 29.
TEST(LookupTablesTest, DepthAttenuationFallsFrom255To58)
{
    struct Case {
        int32_t n;
        uint8_t half;
    };
    const Case cases[] = {{2, 0}, {5, 0}, {39, 0}, {256, 0}, {5, 1}, {100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // No valid entry is negative, so -1 exposes one that was skipped.
        std::vector<int32_t> table(static_cast<size_t>(c.n), -1);
        EXPECT_EQ(BuildDepthAttenuationTable(table.data(), c.n, c.half), 1u);
        const double magnitude = c.half != 0 ? 127.0 : 254.0;
        for (int32_t i = 0; i < c.n; ++i) {
            const double expected =
                std::trunc(std::exp(-1.5 * i / static_cast<double>(c.n - 1)) * magnitude + 1.5);
            EXPECT_EQ(table[static_cast<size_t>(i)], static_cast<int32_t>(expected)) << i;
        }
        EXPECT_EQ(table.front(), c.half != 0 ? 128 : 255);
        EXPECT_EQ(table.back(), c.half != 0 ? 29 : 58);
    }
}

TEST(LookupTablesTest, DepthAttenuationEdgeCounts)
{
    std::array<int32_t, 2> table = {-7, -7};
    // n = 0 leaves the table untouched and still answers 1.
    EXPECT_EQ(BuildDepthAttenuationTable(table.data(), 0, 0), 1u);
    EXPECT_EQ(table[0], -7);
    // n = 1 has no span: its single entry is the i = 0 value.
    EXPECT_EQ(BuildDepthAttenuationTable(table.data(), 1, 0), 1u);
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[1], -7);
    EXPECT_EQ(BuildDepthAttenuationTable(table.data(), 1, 1), 1u);
    EXPECT_EQ(table[0], 128);
}

TEST(LookupTablesTest, SignedSplitSeparatesBothSides)
{
    std::array<int32_t, 256> positive{};
    std::array<int32_t, 256> negative{};
    EXPECT_EQ(BuildSignedSplitTables(positive.data(), negative.data()), 1u);
    struct Case {
        int k, positive, negative;
    };
    // The positive table holds 127 - k up to k = 127, and the negative one k - 128 from k = 128;
    // elsewhere they are 0. For k = 200 that gives 0 and 72. Both 127 and 128 are zero on both
    // sides.
    const Case cases[] = {{0, 127, 0}, {1, 126, 0}, {100, 27, 0}, {127, 0, 0},
                          {128, 0, 0}, {129, 0, 1}, {200, 0, 72}, {255, 0, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(positive[static_cast<size_t>(c.k)], c.positive);
        EXPECT_EQ(negative[static_cast<size_t>(c.k)], c.negative);
    }
}

// The lookup value of one abscissa, found by searching the table's segments (not
// by walking them): ascending tables from the front, the others from the back.
int32_t SearchLookup(const std::vector<double>& table, double offset, double phi)
{
    const auto n = static_cast<int32_t>(table.size());
    // The value for an abscissa outside the table lies one whole index beyond the last entry: with
    // four entries the last reads 64 and outside reads 80.
    const int32_t outside = (n + kLookupIndexBase) * 16;
    if (table.front() < table.back()) {
        for (int32_t i = 0; i + 1 < n; ++i) {
            const double lo = table[static_cast<size_t>(i)] + offset;
            const double hi = table[static_cast<size_t>(i) + 1] + offset;
            // The interval is half open, so an abscissa on a shared entry belongs to the segment
            // above it. For {0.5, 1, 2, 2.25} and 1.5, the segment from 1 to 2 gives (0.5 + 2) x
            // 16 = 40.
            if (phi >= lo && phi < hi) {
                return static_cast<int32_t>(
                    std::trunc(((phi - lo) / (hi - lo) + i + 1) * 16 + 0.5));
            }
        }
        return outside;
    }
    // Flat tables come here too. Their segments are empty, so no abscissa matches, the division is
    // never reached and the outside value is returned. For {2, 1, 0.5} and 1.5, i = 1 gives (2 -
    // 0.5) x 16 = 24.
    for (int32_t i = n - 1; i >= 1; --i) {
        const double lo = table[static_cast<size_t>(i)] + offset;
        const double hi = table[static_cast<size_t>(i) - 1] + offset;
        if (phi >= lo && phi < hi) {
            return static_cast<int32_t>(std::trunc((i + 1 - (phi - lo) / (hi - lo)) * 16 + 0.5));
        }
    }
    return outside;
}

TEST(LookupTablesTest, AngleLookupOverAscendingDescendingAndOneSegmentTables)
{
    struct Case {
        const char* name;
        std::vector<double> angles;
        double offset;
    };
    const double pi = std::numbers::pi;
    // The offsets move tables with negative angles into the range scanned from 0 upward. The flat
    // case has to read as outside everywhere.
    const Case cases[] = {
        {"ascending", {0.5, 1.0, 2.0, 2.25}, 0.0},
        {"ascending shifted", {-0.3, -0.1, 0.0, 0.2, 0.3}, pi},
        {"descending", {2.0, 1.0, 0.5}, 0.0},
        {"descending shifted", {0.3, 0.1, -0.25}, pi - 0.1},
        {"one segment", {1.0, 1.5}, 0.0},
        {"flat", {1.0, 1.0, 1.0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> lookup(kAngleLookupEntries, 0);
        BuildAngleLookup(c.angles.data(), lookup.data(), static_cast<int32_t>(c.angles.size()),
                         c.offset);
        double phi = 0.0;
        int32_t outsideCount = 0;
        for (size_t k = 0; k < kAngleLookupEntries; ++k) {
            const int32_t expected = SearchLookup(c.angles, c.offset, phi);
            ASSERT_EQ(lookup[k], expected) << "k " << k;
            outsideCount += expected == static_cast<int32_t>((c.angles.size() + 1) * 16);
            // The abscissa is accumulated, not computed as k times the step. The two can round
            // differently, and beside a table entry that could change the expected value.
            phi += 2.0 * pi / 65536.0;
        }
        // Makes sure that each case really reaches the outside value.
        EXPECT_GT(outsideCount, 0);
    }
    // The first table entry reads 16, the last n x 16 (the ascending case at 0.5 and
    // just below 2.25).
    std::vector<uint16_t> lookup(kAngleLookupEntries, 0);
    const std::vector<double> angles = {0.5, 1.0, 2.0, 2.25};
    BuildAngleLookup(angles.data(), lookup.data(), 4, 0.0);
    const auto stepOf = [](double angle) {
        return static_cast<size_t>(std::ceil(angle / (2.0 * std::numbers::pi / 65536.0)));
    };
    // The margins of one and two steps keep rounding in the accumulated abscissa from crossing the
    // table's edge. They are too small to change the rounded sixteenths.
    EXPECT_EQ(lookup[stepOf(0.5) + 1], 16);
    EXPECT_EQ(lookup[stepOf(2.25) - 2], 64);
    EXPECT_EQ(lookup[0], 80);
}

TEST(LookupTablesTest, ClampedLookupWalksPositions)
{
    const std::vector<double> positions = {3.0, 5.0, 9.0, 10.0};
    const double step = 0.002;
    std::vector<uint16_t> lookup(kAngleLookupEntries, 0);
    BuildAngleLookupClamped(positions.data(), lookup.data(), 4, step, 3.0);
    double t = 0.0;
    for (size_t k = 0; k < kAngleLookupEntries; ++k) {
        // Subtracting the start position 3 turns the entries into abscissas 0, 2, 6 and 7, so the
        // plain search serves as the reference.
        ASSERT_EQ(lookup[k], SearchLookup(positions, -3.0, t)) << "k " << k;
        t += step;
    }
    // Position 3 (abscissa 0) is the first entry; 10 and beyond are outside.
    EXPECT_EQ(lookup[0], 16);
    // Step 4000 is at 4000 x 0.002 = 8, past the last abscissa 7, so it reads (4 + 1) x 16 = 80.
    EXPECT_EQ(lookup[4000], 80);
}

}  // namespace
}  // namespace quadrel
