// The whole stack: brisca on the real virtual-scan library and engine, with
// the demo volumes that tools/make-demo-volume writes, on the offscreen
// platform and under xvfb-run. Skipped while libsweepcast.so is not built
// (failed under CI=true).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/app/ProgramRun.h"
#include "tests/viewer/app/ScriptedProgram.h"
#include "tests/viewer/app/TilePictureCheck.h"
#include "tests/viewer/support/BuiltSweepcast.h"
#include "viewer/app/TDlgVsView.h"

namespace quadrel::testing {
namespace {

// How the program is started: on Qt's offscreen platform, or on a virtual
// X display.
using Platform = ScriptedPlatform;

class EndToEndTest : public ScriptedDemoTest {
protected:
    void SetUp() override { StartWithDemoVolumes("end-to-end", {}); }

    // Runs the scripted mode on a demo volume and loads its screenshot.
    BmpPicture Shoot(const std::string& volume, const std::vector<std::string>& options,
                     const std::string& name)
    {
        return ShootDemo(volume, options, folder_ + "/" + name + ".bmp")
            .value_or(BmpPicture{});
    }
};

TEST_P(EndToEndTest, ThreeByTwoPageShowsAnImageInEveryTile)
{
    const BmpPicture picture = Shoot("demo.qdr", {"--layout", "3x2"}, "page");
    ASSERT_FALSE(HasFailure()) << "no screenshots to compare";
    EXPECT_EQ(picture.width, TDlgVsView::kWidth);
    EXPECT_EQ(picture.height, TDlgVsView::kHeight);
    for (int32_t tile = 0; tile < 6; ++tile) {
        SCOPED_TRACE(tile);
        EXPECT_GT(NonBlackCentrePixels(picture, 3, 2, tile), 0);
    }
}

// Every layout shows each tile's texts inside the view: white text in the
// bottom-left (depth) and bottom-right (counter) corners of every cell, and
// the picture is as tall as the window says, the last row included.
TEST_P(EndToEndTest, EveryLayoutShowsTheTextsOfEveryTile)
{
    const struct {
        const char* option;
        int32_t columns;
        int32_t rows;
    } layouts[] = {{"1x1", 1, 1}, {"2x1", 2, 1}, {"3x2", 3, 2}, {"4x3", 4, 3}, {"6x4", 6, 4}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.option);
        const BmpPicture picture =
            Shoot("demo.qdr", {"--layout", layout.option}, std::string("texts-") + layout.option);
        ASSERT_EQ(picture.height, TDlgVsView::kHeight);
        for (int32_t tile = 0; tile < layout.columns * layout.rows; ++tile) {
            SCOPED_TRACE(tile);
            const PixelBox cell = TileCellBox(layout.columns, layout.rows, tile);
            // The texts' rows: up to 30 pixels above the bottom margin of 10.
            const int32_t textTop = cell.bottom - 40;
            const int32_t middle = (cell.left + cell.right) / 2;
            EXPECT_GT(WhitePixels(picture, {cell.left, textTop, middle, cell.bottom - 9}), 0)
                << "no depth text";
            EXPECT_GT(WhitePixels(picture, {middle, textTop, cell.right, cell.bottom - 9}), 0)
                << "no counter";
        }
    }
}

TEST_P(EndToEndTest, NextPageShowsOtherSlices)
{
    const BmpPicture first = Shoot("demo.qdr", {"--layout", "3x2"}, "first");
    const BmpPicture next = Shoot("demo.qdr", {"--layout", "3x2", "--next-page", "1"}, "next");
    ASSERT_FALSE(HasFailure()) << "no screenshots to compare";
    for (int32_t tile = 0; tile < 6; ++tile) {
        SCOPED_TRACE(tile);
        const PixelBox box = TileImageBox(3, 2, tile);
        int32_t differing = 0;
        const int32_t quarter = (box.bottom - box.top) / 4;
        for (int32_t y = box.top + quarter; y < box.bottom - quarter; ++y) {
            for (int32_t x = box.left + 64; x < box.right - 64; ++x) {
                differing += first.Rgb(x, y) != next.Rgb(x, y) ? 1 : 0;
            }
        }
        EXPECT_GT(differing, 0);
    }
}

TEST_P(EndToEndTest, OrientationPictureOnTheCurrentTile)
{
    const BmpPicture picture = Shoot("demo.qdr", {"--layout", "3x2", "--oh"}, "oh");
    ASSERT_FALSE(HasFailure()) << "no screenshots to compare";
    // The current tile is the first: teal model, black corners.
    const PixelBox box = TileImageBox(3, 2, 0);
    int32_t teal = 0;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        for (int32_t x = box.left; x < box.right; ++x) {
            const std::array<uint8_t, 3> rgb = picture.Rgb(x, y);
            teal += (rgb[1] > 80 && rgb[2] > 80 && rgb[0] + 40 < rgb[1]) ? 1 : 0;
        }
    }
    EXPECT_GT(teal, 0);
    for (const auto& [x, y] :
         {std::pair{box.left + 2, box.top + 2}, std::pair{box.right - 3, box.top + 2}}) {
        EXPECT_EQ(picture.Rgb(x, y), (std::array<uint8_t, 3>{0, 0, 0}));
    }
    for (int32_t tile = 1; tile < 6; ++tile) {
        EXPECT_GT(NonBlackCentrePixels(picture, 3, 2, tile), 0) << tile;
    }
}

// The scanner file keeps its fan: the acquisition-grid renderer samples it,
// and paging shows other slices of it.
TEST_P(EndToEndTest, FanFilePagesThroughSlices)
{
    const BmpPicture first = Shoot("demo-fan.vol", {"--layout", "3x2"}, "fan-first");
    const BmpPicture next =
        Shoot("demo-fan.vol", {"--layout", "3x2", "--next-page", "1"}, "fan-next");
    ASSERT_FALSE(HasFailure()) << "no screenshots to compare";
    int32_t shown = 0;
    int32_t differing = 0;
    for (int32_t tile = 0; tile < 6; ++tile) {
        shown += NonBlackCentrePixels(first, 3, 2, tile) > 0 ? 1 : 0;
        const PixelBox box = TileImageBox(3, 2, tile);
        for (int32_t y = box.top; y < box.bottom; ++y) {
            for (int32_t x = box.left; x < box.right; ++x) {
                differing += first.Rgb(x, y) != next.Rgb(x, y) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, EndToEndTest,
                         ::testing::Values(Platform{"offscreen", false}, Platform{"xvfb", true}),
                         [](const ::testing::TestParamInfo<Platform>& platform) {
                             return std::string(platform.param.name);
                         });

}  // namespace
}  // namespace quadrel::testing
