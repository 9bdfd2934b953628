// The traits table of the Cartesian grey modes: one row per mode 0-17, paired
// modes alike, and the rows that set the pass buffers.

#include <gtest/gtest.h>

#include <set>

#include "engine/render/CartesianModeTraits.h"

namespace quadrel {
namespace {

// Compares two rows column by column and leaves out the mode number, which has to differ between
// paired modes. A column added to the row type must be added here too, or paired modes could
// differ in it unnoticed.
bool SameButMode(const CartesianModeTraits& a, const CartesianModeTraits& b)
{
    return a.pass == b.pass && a.samplesExtra == b.samplesExtra &&
           a.greyCompositor == b.greyCompositor && a.extraCompositor == b.extraCompositor &&
           a.maximum == b.maximum && a.minimum == b.minimum && a.raySum == b.raySum &&
           a.attenuated == b.attenuated && a.primary.value == b.primary.value &&
           a.primary.curve == b.primary.curve && a.companion.value == b.companion.value &&
           a.companion.curve == b.companion.curve && a.rayEnd == b.rayEnd &&
           a.sumScale == b.sumScale && a.sumRounded == b.sumRounded;
}

TEST(CartesianModeTraitsTest, EveryModeHasExactlyOneRow)
{
    // A multiset keeps duplicates, so a mode with two rows counts as 2 below; a plain set would
    // hide the second.
    std::multiset<int> modes;
    for (const CartesianModeTraits& row : kCartesianModeTraits) {
        modes.insert(row.mode);
    }
    for (int16_t mode = 0; mode <= 17; ++mode) {
        EXPECT_EQ(modes.count(mode), 1u) << "mode " << mode;
        // Stops the test before the next line dereferences an empty optional.
        ASSERT_TRUE(CartesianTraitsRow(mode).has_value());
        EXPECT_EQ(kCartesianModeTraits[*CartesianTraitsRow(mode)].mode, mode);
    }
    // With modes 0-17 counted once each, a total of 18 leaves no room for a row with another mode
    // number.
    EXPECT_EQ(modes.size(), 18u);
    for (const int16_t notAMode : {-1, 18, 20, 23, 24}) {
        EXPECT_FALSE(CartesianTraitsRow(notAMode).has_value()) << notAMode;
    }
}

TEST(CartesianModeTraitsTest, PairedModesShareTheirPass)
{
    const std::pair<int16_t, int16_t> pairs[] = {{5, 14}, {6, 9},   {7, 12},
                                                 {8, 15}, {10, 13}, {11, 16}};
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first);
        EXPECT_TRUE(SameButMode(kCartesianModeTraits[*CartesianTraitsRow(first)],
                                kCartesianModeTraits[*CartesianTraitsRow(second)]));
    }
    // The set drops repeats, so paired modes count once: six disjoint pairs among 18 modes leave
    // at most 12 distinct passes.
    std::set<CartesianPass> passes;
    for (const CartesianModeTraits& row : kCartesianModeTraits) {
        passes.insert(row.pass);
        // Paired modes share a pass, so the lookup may land on either row; the check therefore
        // compares the pass and not the row index.
        EXPECT_EQ(kCartesianModeTraits[CartesianPassRow(row.pass)].pass, row.pass);
    }
    EXPECT_EQ(passes.size(), kCartesianPassCount);
}

TEST(CartesianModeTraitsTest, RowsNameTheirBuffersAndEnds)
{
    struct Case {
        int16_t mode;
        double sumScale;
        bool rounded;
        bool attenuated;
        RayEnd end;
    };
    // Mode 11 has a scale without rounding, and modes 4 and 17 are both attenuated but end
    // differently, so none of these columns can stand in for another.
    const Case cases[] = {
        {0, 0.0, false, false, RayEnd::TransmittanceSpent},
        {1, 0.0, false, false, RayEnd::LastStep},
        {3, 255.0, true, false, RayEnd::LastStep},
        {4, 0.0, false, true, RayEnd::GreyDone},
        {7, 255.0, true, false, RayEnd::LastStep},
        {10, 153.0, true, false, RayEnd::LastStep},
        {11, 255.0, false, false, RayEnd::LastStep},
        {17, 0.0, false, true, RayEnd::BothDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const CartesianModeTraits& row = kCartesianModeTraits[*CartesianTraitsRow(c.mode)];
        // Exact comparison works because 0, 153 and 255 are whole numbers that a double holds
        // exactly.
        EXPECT_EQ(row.sumScale, c.sumScale);
        EXPECT_EQ(row.sumRounded, c.rounded);
        EXPECT_EQ(row.attenuated, c.attenuated);
        EXPECT_EQ(row.rayEnd, c.end);
        // A normalised sum shows in exactly one image when the row has a scale.
        const int sumImages = (row.primary.value == RayValue::NormalisedSum) +
                              (row.companion.value == RayValue::NormalisedSum);
        // The two comparisons add up as integers, so a sum shown in both images gives 2 and fails.
        // Mode 10 (153.0) must give 1, mode 0 (0.0) must give 0.
        EXPECT_EQ(sumImages, c.sumScale > 0.0 ? 1 : 0);
        EXPECT_EQ(row.raySum, c.sumScale > 0.0);
    }
}

}  // namespace
}  // namespace quadrel
