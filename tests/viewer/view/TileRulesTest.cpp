// The tile's hit codes near its centre lines and its font sizes.
#include <gtest/gtest.h>

#include "viewer/view/TileFontSizes.h"
#include "viewer/view/TileHitCode.h"

namespace quadrel {
namespace {

// Holds the tile's hit codes, font sizes and point-to-pixel conversion to tables of expected
// values. The tests share no state, and the values cluster at the steps where a result changes.
TEST(TileRulesTest, HitCodesNearTheCentreLines)
{
    // Near means at most 9 pixels away: x = 119 and 137 count, 118 and 138 do not. Code 1 is near
    // the vertical line, 2 near the horizontal, 3 near both. x = -2000 still gives 2, so a point
    // may lie off the tile.
    struct Case {
        int32_t x;
        int32_t y;
        int32_t code;
    };
    // Tile 256 x 200: centre lines at x = 128 and y = 100.
    const Case cases[] = {
        {128, 100, 3}, {119, 91, 3}, {137, 109, 3}, {118, 100, 2}, {138, 100, 2}, {128, 90, 1},
        {128, 110, 1}, {0, 0, 0},    {255, 199, 0}, {130, 5, 1},   {5, 95, 2},    {-2000, 100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(TileHitCode(c.x, c.y, 256, 200), c.code);
    }
}

TEST(TileRulesTest, FontSizesFollowTheImageSize)
{
    struct Case {
        int32_t size;
        int32_t textPoints;
        int32_t labelPoints;
    };
    // Sizes do not simply shrink with the image: 191 drops to 9 and 7 points, but 127 goes back up
    // to 10 and 10.
    const Case cases[] = {
        {576, 12, 11}, {384, 12, 11}, {256, 11, 10}, {192, 11, 10}, {191, 9, 7},
        {160, 9, 7},   {128, 9, 7},   {127, 10, 10}, {64, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(TileTextPointSize(c.size), c.textPoints);
        EXPECT_EQ(ScaleLabelPointSize(c.size), c.labelPoints);
    }
}

// A point is 1/72 inch, so pixels are points x 96 / 72, rounded to the nearest.
TEST(TileRulesTest, PointsBecomePixelsAt96Dpi)
{
    // 12 pt = 16 px; 11 pt = 14.67 -> 15; 10 pt = 13.33 -> 13; 9 pt = 12;
    // 7 pt = 9.33 -> 9; 3 pt = 4.
    const int32_t points[] = {12, 11, 10, 9, 7, 3};
    const int32_t pixels[] = {16, 15, 13, 12, 9, 4};
    for (size_t index = 0; index < std::size(points); ++index) {
        EXPECT_EQ(PointsToPixels(points[index]), pixels[index]) << points[index] << " pt";
    }
}

}  // namespace
}  // namespace quadrel
