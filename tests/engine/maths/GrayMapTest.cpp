/*
 * Checks the 256-entry table that GrayMap builds from a low bound, a high bound and a factor. A
 * slow reference computes the expected table entry by entry, and a sweep of bounds and factors
 * compares both tables exactly. Further tests pin hand-worked entries, so that an error shared
 * with the reference would still show. The edges covered are bounds outside 0 to 255, empty ramps,
 * a NaN factor, the state before any build and copying to a null target.
 */
#include "engine/maths/GrayMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using Entries = std::array<int32_t, 256>;

// The ramp built step by step, one entry at a time: zeros below low, the x1024 ramp from
// max(low, 0) to high (here cut at 255), then the tail of max(102, last ramp entry).
Entries ReferenceRamp(int64_t low, int64_t high, double factor)
{
    Entries entries{};
    // A negative low moves the start to entry 0 without advancing t, so the ramp still begins at
    // its first value there instead of part of the way up.
    const int64_t start = std::max<int64_t>(low, 0);
    int32_t lastRampEntry = 0;
    // The first ramp entry is therefore trunc(1024 / 255 + 0.5) = trunc(4.52) = 4, whatever the
    // factor.
    double t = 1.0 / 255.0;
    // The 64-bit counter and bounds let high be the largest int32_t: high + 1 below would overflow
    // in 32 bits.
    for (int64_t entry = start; entry <= high && entry <= 255; ++entry) {
        lastRampEntry = static_cast<int32_t>(std::trunc(t * 1024.0 + 0.5));
        entries[static_cast<size_t>(entry)] = lastRampEntry;
        // The step follows the store, so the factor first acts on the second entry. With factor
        // 1.0 that entry has t = 2/255 and holds trunc(8.53) = 8.
        t = t + factor * 0.00392156862745098;
        // Capping t limits ramp entries to trunc(1024.5) = 1024 however large the factor is.
        if (t >= 1.0) {
            t = 1.0;
        }
    }
    const int32_t tail = std::max(102, lastRampEntry);
    // An empty ramp has no last entry to follow, so the tail begins at start itself. Low 200 and
    // high 150 fill from 200 on; low -20 and high -10 fill the whole table from 0.
    const int64_t tailStart = start <= high ? high + 1 : start;
    for (int64_t entry = tailStart; entry <= 255; ++entry) {
        entries[static_cast<size_t>(entry)] = tail;
    }
    return entries;
}

Entries Built(int32_t low, int32_t high, double factor)
{
    quadrel::GrayMap map;
    // The third and fourth arguments are held at 0.0 and 1.0 throughout these tests; only the
    // bounds and the factor vary.
    map.Build(low, high, 0.0, 1.0, factor);
    return map.Entries();
}

TEST(GrayMapTest, EntriesAreZeroBeforeTheFirstBuild)
{
    const quadrel::GrayMap map;
    EXPECT_EQ(map.Entries(), Entries{});
}

TEST(GrayMapTest, BuildMatchesTheStepByStepRamp)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t low;
        int32_t high;
        double factor;
    };
    const Case cases[] = {
        {0, 255, 1.0},      {100, 100, 2.5},   {200, 150, 1.0},  {-5, 10, 1.0},
        {0, 255, 0.2},      {0, 255, 2.5},     {30, 220, 1.7},   {0, 0, 1.0},
        {10, 400, 1.0},     {250, 300, 0.2},   {300, 400, 1.0},  {-20, -10, 1.0},
        {0, kMax, 2.5},     {kMin, kMin, 1.0}, {kMin, kMax, 1.0}, {kMax, kMax, 1.0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE("low " + std::to_string(testCase.low) + ", high " +
                     std::to_string(testCase.high) + ", factor " +
                     std::to_string(testCase.factor));
        EXPECT_EQ(Built(testCase.low, testCase.high, testCase.factor),
                  ReferenceRamp(testCase.low, testCase.high, testCase.factor));
    }
}

TEST(GrayMapTest, FullRangeAtFactorOneClimbsFromFourTo1024)
{
    const Entries entries = Built(0, 255, 1.0);
    EXPECT_EQ(entries[0], 4);
    EXPECT_EQ(entries[1], 8);
    // With factor 1.0 entry n stands at t = (n + 1) / 255, so entry 127 is trunc(128/255 x 1024 +
    // 0.5) = trunc(514.51).
    EXPECT_EQ(entries[127], 514);
    EXPECT_EQ(entries[253], 1020);
    EXPECT_EQ(entries[254], 1024);
    EXPECT_EQ(entries[255], 1024);
}

TEST(GrayMapTest, SingleEntryRampEmptyRampAndNegativeLow)
{
    Entries expected{};
    expected[100] = 4;
    // The single ramp entry is 4, below the tail's minimum of 102, so the table jumps from 4 to
    // 102.
    std::fill(expected.begin() + 101, expected.end(), 102);
    EXPECT_EQ(Built(100, 100, 2.5), expected);

    expected = Entries{};
    std::fill(expected.begin() + 200, expected.end(), 102);
    EXPECT_EQ(Built(200, 150, 1.0), expected);

    const Entries negativeLow = Built(-5, 10, 1.0);
    EXPECT_EQ(negativeLow[0], 4);
    EXPECT_EQ(negativeLow[10], 44);  // trunc(11/255 x 1024 + 0.5)
    EXPECT_EQ(negativeLow[11], 102);
}

TEST(GrayMapTest, HighOrLowAbove255StaysWithinTheTable)
{
    // The ramp is cut at entry 255 and no tail follows it.
    const Entries highAbove = Built(10, 1000, 1.0);
    EXPECT_EQ(highAbove[9], 0);
    EXPECT_EQ(highAbove[10], 4);
    EXPECT_EQ(highAbove[255], 988);  // trunc(246/255 x 1024 + 0.5)

    // Both the ramp and the tail would start past entry 255 here, so the table stays zero.
    EXPECT_EQ(Built(256, 1000, 1.0), Entries{});
    EXPECT_EQ(Built(1000, 100, 1.0), Entries{});
}

TEST(GrayMapTest, NanFactorGivesZeroRampEntriesInsteadOfUndefinedValues)
{
    // Converting NaN to an integer is undefined in C++, so the expected entries are written out
    // here and not taken from ReferenceRamp.
    const Entries entries = Built(5, 9, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(entries[4], 0);
    EXPECT_EQ(entries[5], 4);  // the first entry comes before any step
    for (size_t entry = 6; entry <= 9; ++entry) {
        EXPECT_EQ(entries[entry], 0) << "entry " << entry;
    }
    // The tail still takes its minimum, since the last ramp entry is 0: max(102, 0) = 102.
    EXPECT_EQ(entries[10], 102);
    EXPECT_EQ(entries[255], 102);
}

TEST(GrayMapTest, CopyToCopiesAll256EntriesAndIgnoresNull)
{
    quadrel::GrayMap map;
    map.Build(0, 255, 0.0, 1.0, 1.0);
    std::array<int32_t, 256> out{};
    map.CopyTo(out.data());
    EXPECT_EQ(out, map.Entries());
    map.CopyTo(nullptr);
}

}  // namespace
