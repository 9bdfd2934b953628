// Scale-bar geometry worked by hand for several pixel and image sizes,
// including dense ticks and values that give no bar.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "viewer/view/ScaleBarGeometry.h"

namespace quadrel {
namespace {

std::vector<int32_t> Ticks(int32_t first, int32_t step, int32_t count)
{
    std::vector<int32_t> ticks;
    for (int32_t tick = 0; tick <= count; ++tick) {
        ticks.push_back(first + tick * step);
    }
    return ticks;
}

TEST(ScaleBarGeometryTest, BarsWorkedByHand)
{
    struct Case {
        const char* name;
        double pixelMm;
        int32_t size;
        int32_t tileWidth;
        int32_t tileHeight;
        ScaleBar bar;
    };
    const Case cases[] = {
        // Half the image is 144 mm: 14 ticks of 10 mm, 140 mm = 280 px,
        // centred: 148..428, ticks 20 px apart, tick length round(17.28).
        {"0.5 mm, 576", 0.5, 576, 576, 576, {576, 148, 428, 17, Ticks(148, 20, 14), 140.0, 431}},
        // 288 mm: 29 ticks, 290 px from 143 to 433; 10 px apart is too dense,
        // so the last interval goes: 28 ticks to 423, 280 mm.
        {"1 mm, 576", 1.0, 576, 576, 576, {576, 143, 423, 17, Ticks(143, 10, 28), 280.0, 426}},
        // 16 mm: 2 ticks, 20 mm = 80 px; the tile is wider and taller than
        // the image: x = 16 + 128, top = 11, bar 35..115.
        {"0.25 mm, 128 in 160 x 150",
         0.25,
         128,
         160,
         150,
         {144, 35, 115, 4, Ticks(35, 40, 2), 20.0, 118}},
        // 3.2 mm: no 10 mm tick, one of 5 mm = 100 px: 14..114.
        {"0.05 mm, 128", 0.05, 128, 128, 128, {128, 14, 114, 4, Ticks(14, 100, 1), 5.0, 117}},
        // 0.64 mm: one tick of 0.5 mm = 50 px: 39..89.
        {"0.01 mm, 128", 0.01, 128, 128, 128, {128, 39, 89, 4, Ticks(39, 50, 1), 0.5, 92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ScaleBar> bar =
            ComputeScaleBar(c.pixelMm, c.size, c.tileWidth, c.tileHeight);
        ASSERT_TRUE(bar.has_value());
        EXPECT_EQ(bar->x, c.bar.x);
        EXPECT_EQ(bar->y0, c.bar.y0);
        EXPECT_EQ(bar->y1, c.bar.y1);
        EXPECT_EQ(bar->tickLength, c.bar.tickLength);
        EXPECT_EQ(bar->tickYs, c.bar.tickYs);
        EXPECT_EQ(bar->lengthMm, c.bar.lengthMm);
        EXPECT_EQ(bar->labelTop, c.bar.labelTop);
    }
}

TEST(ScaleBarGeometryTest, ValuesThatGiveNoBar)
{
    struct Case {
        const char* name;
        double pixelMm;
        int32_t size;
    };
    const Case cases[] = {
        {"pixel size 0", 0.0, 576},
        {"pixel size negative", -0.5, 576},
        {"pixel size NaN", std::nan(""), 576},
        {"pixel size infinite", std::numeric_limits<double>::infinity(), 576},
        {"image size 0", 0.5, 0},
        {"image size negative", 0.5, -128},
        {"too small for a 0.5 mm tick", 0.001, 128},
        {"more ticks than rows", 1000.0, 576},
        {"huge pixel size", 1e300, 576},
        // One 10 mm tick of 2 px: too dense, and dropping it leaves nothing.
        {"one interval too short", 5.0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ComputeScaleBar(c.pixelMm, c.size, 576, 576).has_value());
    }
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

// The bar stands in the first column right of the centred image, its shadow
// one column further; its last tick reaches at most the row below the image,
// its shadow one lower. So a tile fits every bar of its image when the
// centring margin on the right and at the bottom holds two pixels, which takes
// three pixels more than the image on each side; and then every bar the
// geometry gives, over a sweep of pixel sizes, lies inside the tile.
TEST(ScaleBarGeometryTest, TilesThatFitEveryBarOfTheirImage)
{
    const struct {
        int32_t size;
        int32_t width;
        int32_t height;
        bool fits;
    } cases[] = {
        {128, 133, 150, true},  {192, 200, 200, true},  {256, 266, 300, true},
        {576, 800, 600, true},  {200, 200, 600, false}, {150, 160, 150, false},
        {100, 102, 200, false}, {100, 200, 102, false}, {100, 103, 103, true},
        {384, 400, 300, false}, {0, 100, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " in " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        EXPECT_EQ(ScaleBarFitsTile(c.size, c.width, c.height), c.fits);
        if (!c.fits || c.size == 0) {
            continue;
        }
        // A sweep, and the pixel sizes whose one 10 mm or 5 mm interval rounds
        // to the whole image side.
        std::vector<double> pixelSizes{10.0 / (c.size - 0.25), 5.0 / (c.size - 0.25)};
        for (double pixelMm = 0.001; pixelMm < 1.0; pixelMm *= 1.01) {
            pixelSizes.push_back(pixelMm);
        }
        for (const double pixelMm : pixelSizes) {
            const std::optional<ScaleBar> bar = ComputeScaleBar(pixelMm, c.size, c.width, c.height);
            if (!bar) {
                continue;
            }
            ASSERT_LE(bar->x + 2, c.width) << pixelMm << " mm per pixel";
            ASSERT_LE(bar->y1 + 2, c.height) << pixelMm << " mm per pixel";
            ASSERT_GE(bar->y0, 0) << pixelMm << " mm per pixel";
        }
    }
}

}  // namespace
}  // namespace quadrel
