// The mask routines of the contour search: hole filling (enclosed holes filled, a
// notch open to the border kept), the choice of the largest (or every) region
// crossing the centre line between the range's ends, growing, closing and
// opening by a square, and the structure's region: pieces a trough split joined,
// notches narrower than the trough width closed, spurs taken off, a neighbour
// never joined.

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
        Crossing keep = Crossing::Largest;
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
        {"every one crossing: A and B",
         {'Y', 0, 39},
         220,
         [](int32_t x, int32_t y) {
             return (y >= 2 && y < 8 && x >= 16 && x < 26) ||
                    (y >= 12 && y < 28 && x >= 15 && x < 25);
         },
         Crossing::Every},
        {"every one crossing: none",
         {'Y', 8, 11},
         0,
         [](int32_t, int32_t) { return false; },
         Crossing::Every},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> mask = Mask(regions);
        EXPECT_EQ(KeepRegionCrossingBand(mask, kSide, kSide, c.band, c.keep), c.kept);
        EXPECT_EQ(mask, Mask(c.expected));
    }
}

TEST(RegionRoutines, GrowsAndClosesBySquares)
{
    // A square 10..19 with a notch 3 wide (x 14..16) down to row 15, and a lone pixel at
    // (30, 30).
    const auto shape = [](int32_t x, int32_t y) {
        const bool square = x >= 10 && x < 20 && y >= 10 && y < 20;
        const bool notch = x >= 14 && x < 17 && y < 16;
        return (square && !notch) || (x == 30 && y == 30);
    };
    std::vector<uint8_t> grown = GrowMask(Mask(shape), kSide, kSide, 2);
    EXPECT_EQ(grown, Mask([&](int32_t x, int32_t y) {
                  for (int32_t dy = -2; dy <= 2; ++dy) {
                      for (int32_t dx = -2; dx <= 2; ++dx) {
                          const int32_t u = x + dx;
                          const int32_t v = y + dy;
                          if (u >= 0 && v >= 0 && u < kSide && v < kSide && shape(u, v)) {
                              return true;
                          }
                      }
                  }
                  return false;
              }));
    // Closing by a 5 x 5 square fills the 3-wide notch; the square's corners and the lone
    // pixel stay as they were.
    std::vector<uint8_t> closed = Mask(shape);
    CloseMask(closed, kSide, kSide, 2);
    EXPECT_EQ(closed, Mask([](int32_t x, int32_t y) {
                  return (x >= 10 && x < 20 && y >= 10 && y < 20) || (x == 30 && y == 30);
              }));
    // A region at the image's edge is not eaten from the edge.
    std::vector<uint8_t> edge = Mask([](int32_t x, int32_t) { return x < 6; });
    CloseMask(edge, kSide, kSide, 3);
    EXPECT_EQ(edge, Mask([](int32_t x, int32_t) { return x < 6; }));
    // Opening by a 5 x 5 square takes a spur 3 wide off the square and the lone pixel away;
    // the square stays, at the image's edge too.
    std::vector<uint8_t> opened = Mask([](int32_t x, int32_t y) {
        return (x >= 10 && x < 20 && y >= 10 && y < 20) ||
               (x >= 20 && x < 30 && y >= 14 && y < 17) || (x == 30 && y == 30) || (x < 6 && y < 8);
    });
    OpenMask(opened, kSide, kSide, 2);
    EXPECT_EQ(opened, Mask([](int32_t x, int32_t y) {
                  return (x >= 10 && x < 20 && y >= 10 && y < 20) || (x < 6 && y < 8);
              }));
}

TEST(RegionRoutines, TheStructuresRegionJoinsItsPiecesNotItsNeighbours)
{
    constexpr int32_t kWide = 80;
    const auto mask = [](const std::function<bool(int32_t, int32_t)>& lit) {
        std::vector<uint8_t> out(static_cast<size_t>(kWide * kWide), 0);
        for (int32_t y = 0; y < kWide; ++y) {
            for (int32_t x = 0; x < kWide; ++x) {
                out[static_cast<size_t>(y * kWide + x)] = lit(x, y) ? 255 : 0;
            }
        }
        return out;
    };
    // Column 40 is the centre line; the range is rows 10..69.
    const AxisBand band{'Y', 10, 69};
    const auto block = [](int32_t x, int32_t y) { return x >= 25 && x < 55 && y >= 10 && y < 70; };
    struct Case {
        const char* name;
        std::function<bool(int32_t, int32_t)> lit;
        std::function<bool(int32_t, int32_t)> expected;
        int64_t kept;
    };
    const auto bay = [&](int32_t x, int32_t y) {
        return block(x, y) && !(x >= 45 && y >= 30 && y < 44);
    };
    const Case cases[] = {
        {"a trough 4 rows high across the block",
         [&](int32_t x, int32_t y) { return block(x, y) && !(y >= 38 && y < 42); }, block, 1800},
        {"a notch 8 high and 15 deep from the side",
         [&](int32_t x, int32_t y) { return block(x, y) && !(x >= 40 && y >= 30 && y < 38); },
         block, 1800},
        {"a bay wider than a trough stays", bay, bay, 1800 - 140},
        {"a spur 4 wide, 15 long",
         [&](int32_t x, int32_t y) {
             return block(x, y) || (x >= 55 && x < 70 && y >= 40 && y < 44);
         },
         block, 1800},
        {"a structure 5 wide keeps its spur: the opening would take it all",
         [&](int32_t x, int32_t y) {
             return (x >= 38 && x < 43 && y >= 10 && y < 70) || (x >= 43 && x < 50 && y == 40);
         },
         [&](int32_t x, int32_t y) {
             return (x >= 38 && x < 43 && y >= 10 && y < 70) || (x >= 43 && x < 50 && y == 40);
         },
         5 * 60 + 7},
        {"a neighbour 3 px beside, off the centre line",
         [&](int32_t x, int32_t y) {
             return block(x, y) || (x >= 58 && x < 75 && y >= 20 && y < 60);
         },
         block, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> region = mask(c.lit);
        EXPECT_EQ(KeepStructureRegion(region, kWide, kWide, band), c.kept);
        EXPECT_EQ(region, mask(c.expected));
    }
}

}  // namespace
}  // namespace quadrel
