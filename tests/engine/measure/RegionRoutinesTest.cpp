// The mask routines of the contour search: hole filling (enclosed holes filled, a
// notch open to the border kept), and the choice of the largest region crossing
// the centre line between the range's ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/measure/RegionRoutines.h"

namespace quadrel {
namespace {

constexpr int32_t kSide = 40;

std::vector<uint8_t> Mask(const std::function<bool(int32_t, int32_t)>& lit)
{
    std::vector<uint8_t> mask(static_cast<size_t>(kSide * kSide), 0);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            mask[static_cast<size_t>(y * kSide + x)] = lit(x, y) ? 255 : 0;
        }
    }
    return mask;
}

TEST(RegionRoutines, FillMaskHolesFillsOnlyEnclosedGround)
{
    // A square ring 5..34 with a hole, and a square 20..39 notched open at the bottom edge.
    const auto ring = [](int32_t x, int32_t y) {
        const bool outer = x >= 5 && x < 35 && y >= 5 && y < 35;
        const bool hole = x >= 10 && x < 30 && y >= 10 && y < 30;
        return outer && !hole;
    };
    std::vector<uint8_t> mask = Mask(ring);
    FillMaskHoles(mask, kSide, kSide);
    EXPECT_EQ(mask,
              Mask([](int32_t x, int32_t y) { return x >= 5 && x < 35 && y >= 5 && y < 35; }));

    const auto notched = [](int32_t x, int32_t y) {
        return x >= 20 && y >= 20 && !(x >= 25 && x < 30 && y >= 25);
    };
    mask = Mask(notched);
    FillMaskHoles(mask, kSide, kSide);
    EXPECT_EQ(mask, Mask(notched));
    EXPECT_FALSE(MaskTouchesBorder(Mask(ring), kSide, kSide));
    EXPECT_TRUE(MaskTouchesBorder(Mask(notched), kSide, kSide));
}

TEST(RegionRoutines, KeepsTheLargestRegionCrossingTheRange)
{
    // Column 20 is the centre line for 'Y', row 20 for 'X'. A: rows 2..7 across the centre
    // column (60 pixels); B: rows 12..27, columns 15..24 (160); C: columns 28..39, all rows
    // (480), off the centre column.
    const auto regions = [](int32_t x, int32_t y) {
        const bool a = y >= 2 && y < 8 && x >= 16 && x < 26;
        const bool b = y >= 12 && y < 28 && x >= 15 && x < 25;
        const bool c = x >= 28;
        return a || b || c;
    };
    struct Case {
        const char* name;
        AxisBand band;
        int64_t kept;
        std::function<bool(int32_t, int32_t)> expected;
    };
    const Case cases[] = {
        {"both A and B cross: B is larger",
         {'Y', 0, 39},
         160,
         [](int32_t x, int32_t y) { return y >= 12 && y < 28 && x >= 15 && x < 25; }},
        {"only A crosses",
         {'Y', 8, 2},
         60,
         [](int32_t x, int32_t y) { return y >= 2 && y < 8 && x >= 16 && x < 26; }},
        {"nothing crosses", {'Y', 8, 11}, 0, [](int32_t, int32_t) { return false; }},
        {"a range below the image", {'Y', 45, 90}, 0, [](int32_t, int32_t) { return false; }},
        {"along x: row 20 crosses B and C",
         {'X', 0, 39},
         480,
         [](int32_t x, int32_t) { return x >= 28; }},
        {"along x, clipped to the image",
         {'X', -50, 26},
         160,
         [](int32_t x, int32_t y) { return y >= 12 && y < 28 && x >= 15 && x < 25; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> mask = Mask(regions);
        EXPECT_EQ(KeepRegionCrossingBand(mask, kSide, kSide, c.band), c.kept);
        EXPECT_EQ(mask, Mask(c.expected));
    }
}

}  // namespace
}  // namespace quadrel
