// The image tile as painted: the image upright and centred on black, the
// overlay and 24-bit images, the cleared tile, the border, the scale bar's
// lines, the guide lines and the cursor codes. Pixels are checked on fills
// and lines only, never on glyphs.
#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <array>
#include <vector>

#include "viewer/view/TVSMImage.h"
#include "viewer/view/TilePalettes.h"

namespace quadrel {
namespace {

using Palette = std::array<uint8_t, TilePalettes::kPaletteBytes>;

// Grey palette entry v = (v, v, v); entry 255 white.
Palette GreyPalette()
{
    Palette palette{};
    for (size_t entry = 0; entry < 256; ++entry) {
        palette[3 * entry] = palette[3 * entry + 1] = palette[3 * entry + 2] =
            static_cast<uint8_t>(entry);
    }
    return palette;
}

QColor Grey(int value)
{
    return QColor(value, value, value);
}

class TileWidgetTest : public ::testing::Test {
protected:
    TileWidgetTest() : tile_(palettes_)
    {
        palettes_.SetGrayPalette(GreyPalette());
        tile_.SetIndexOfImage(TVSMImage::kTextsHidden);
    }

    QColor At(int x, int y) { return tile_.grab().toImage().pixelColor(x, y); }

    TilePalettes palettes_;
    TVSMImage tile_;
};

TEST_F(TileWidgetTest, BufferRowZeroIsDrawnAtTheBottomOfACentredImage)
{
    tile_.resize(8, 6);
    tile_.SetVSMimageSize(4);
    // 4 x 4, bottom row first: value = 40 x row + 10 x column + 5.
    std::vector<uint8_t> source(16);
    for (size_t index = 0; index < source.size(); ++index) {
        source[index] = static_cast<uint8_t>(40 * (index / 4) + 10 * (index % 4) + 5);
    }
    tile_.DrawImage(source);
    // The image stands at (2, 1)..(5, 4); all else is black.
    EXPECT_EQ(At(2, 1), Grey(125));  // top-left: buffer row 3, column 0
    EXPECT_EQ(At(5, 1), Grey(155));
    EXPECT_EQ(At(2, 4), Grey(5));  // bottom-left: buffer row 0
    EXPECT_EQ(At(5, 4), Grey(35));
    EXPECT_EQ(At(1, 1), Grey(0));
    EXPECT_EQ(At(6, 4), Grey(0));
    EXPECT_EQ(At(3, 0), Grey(0));
    EXPECT_EQ(At(3, 5), Grey(0));
}

TEST_F(TileWidgetTest, OverlayAndTwentyFourBitImages)
{
    tile_.resize(2, 2);
    tile_.SetVSMimageSize(2);
    Palette overlayPalette{};
    overlayPalette[3 * 1] = 255;  // overlay value 1: red; 0: black, shows the grey
    palettes_.SetOverlayPalette(overlayPalette);
    const std::vector<uint8_t> grey{10, 20, 30, 40};
    const std::vector<uint8_t> overlay{1, 0, 0, 1};
    tile_.SetOverlaySource(overlay);
    tile_.DrawImage(grey);
    EXPECT_EQ(At(0, 0), Grey(30));
    EXPECT_EQ(At(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(At(0, 1), QColor(255, 0, 0));
    EXPECT_EQ(At(1, 1), Grey(20));

    tile_.SetOverlaySource({});
    tile_.DrawImage(grey);
    EXPECT_EQ(At(1, 0), Grey(40));

    tile_.SetShows24Bit(true);
    const std::vector<uint8_t> bgr{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    tile_.DrawImage(bgr);
    EXPECT_EQ(At(0, 0), QColor(9, 8, 7));
    EXPECT_EQ(At(1, 1), QColor(6, 5, 4));
}

TEST_F(TileWidgetTest, ARedrawUsesTheCurrentTables)
{
    tile_.resize(2, 2);
    tile_.SetVSMimageSize(2);
    tile_.DrawImage(std::vector<uint8_t>{10, 10, 10, 10});
    EXPECT_EQ(At(0, 0), Grey(10));
    Palette inverted = GreyPalette();
    std::reverse(inverted.begin(), inverted.end());  // entry v = (255 - v) in every channel
    palettes_.SetGrayPalette(inverted);
    tile_.Redraw();
    EXPECT_EQ(At(0, 0), Grey(245));
    Palette colour{};
    colour[3 * 10 + 1] = 77;  // entry 10 green
    palettes_.SetColorPalette(colour);
    tile_.SetGrayTable(TVSMImage::GrayTable::Color);
    tile_.Redraw();
    EXPECT_EQ(At(0, 0), QColor(0, 77, 0));
}

TEST_F(TileWidgetTest, ASourceTooSmallDrawsTheClearedImage)
{
    Palette lifted = GreyPalette();
    lifted[0] = lifted[1] = lifted[2] = 60;  // entry 0 grey, to tell it from the black tile
    palettes_.SetGrayPalette(lifted);
    tile_.resize(4, 4);
    tile_.SetVSMimageSize(2);
    tile_.DrawImage(std::vector<uint8_t>{200, 200, 200, 200});
    tile_.DrawImage(std::vector<uint8_t>{200, 200, 200});
    EXPECT_EQ(At(1, 1), Grey(60));
    EXPECT_EQ(At(0, 0), Grey(0));
    tile_.Redraw();  // nothing stored to draw from
    EXPECT_EQ(At(1, 1), Grey(60));
}

TEST_F(TileWidgetTest, ClearingPaintsTheWholeTileBlack)
{
    tile_.resize(4, 4);
    tile_.SetVSMimageSize(4);
    tile_.DrawImage(std::vector<uint8_t>(16, 255));
    EXPECT_EQ(At(2, 2), Grey(255));
    tile_.ClearTile();
    EXPECT_EQ(At(2, 2), Grey(0));
    tile_.Redraw();  // the grey copy is cleared too
    EXPECT_EQ(At(2, 2), Grey(0));
}

TEST_F(TileWidgetTest, TheBorderFramesTheWholeTile)
{
    tile_.resize(10, 8);
    tile_.SetVSMimageSize(4);
    tile_.DrawImage(std::vector<uint8_t>(16, 255));
    tile_.SetBorderColor(0x0000FF);
    tile_.SetBorderVisible(true);
    EXPECT_EQ(At(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(At(9, 4), QColor(255, 0, 0));
    EXPECT_EQ(At(5, 7), QColor(255, 0, 0));
    EXPECT_EQ(At(1, 1), Grey(0));
    tile_.SetBorderVisible(false);
    EXPECT_EQ(At(0, 0), Grey(0));
    EXPECT_EQ(At(9, 4), Grey(0));
}

TEST_F(TileWidgetTest, ScaleBarLinesOverTheImage)
{
    // 0.25 mm pixels, image 128 in a 160 x 150 tile: bar at x 144 from 35 to
    // 115, ticks at 35, 75 and 115 reaching 4 pixels to the left.
    tile_.resize(160, 150);
    tile_.SetVSMimageSize(128);
    tile_.SetPixelSizeMm(0.25);
    tile_.DrawImage(std::vector<uint8_t>(128 * 128, 255));
    const QImage image = tile_.grab().toImage();
    const QColor cyan(0, 255, 255);
    EXPECT_EQ(image.pixelColor(140, 75), cyan);  // tick
    EXPECT_EQ(image.pixelColor(143, 75), cyan);
    EXPECT_EQ(image.pixelColor(140, 76), Grey(0));  // its shadow
    EXPECT_EQ(image.pixelColor(139, 75), Grey(255));
    EXPECT_EQ(image.pixelColor(144, 50), cyan);  // the bar
    EXPECT_EQ(image.pixelColor(144, 35), cyan);
    EXPECT_EQ(image.pixelColor(143, 50), Grey(255));
    EXPECT_EQ(image.pixelColor(141, 35), cyan);  // top tick
    EXPECT_EQ(image.pixelColor(141, 34), Grey(255));

    tile_.SetPixelSizeMm(0.0);
    tile_.Redraw();
    EXPECT_EQ(At(140, 75), Grey(255));
}

TEST_F(TileWidgetTest, GuideLinesAreDottedAndSwitchingOffRedraws)
{
    tile_.resize(30, 20);
    tile_.SetVSMimageSize(4);
    tile_.DrawImage(std::vector<uint8_t>(16, 255));
    tile_.SetArrowVerticalVisible(true);
    const QColor lightRed(255, 128, 128);
    EXPECT_EQ(At(0, 10), lightRed);
    EXPECT_EQ(At(3, 10), lightRed);
    EXPECT_EQ(At(1, 10), Grey(0));
    tile_.SetArrowHorizontalVisible(true);
    const QColor lightYellow(255, 255, 128);
    EXPECT_EQ(At(15, 0), lightYellow);
    EXPECT_EQ(At(15, 3), lightYellow);
    EXPECT_EQ(At(15, 1), Grey(0));

    tile_.SetBorderVisible(true);
    tile_.SetArrowVerticalVisible(false);
    EXPECT_EQ(At(3, 10), Grey(0));             // redrawn
    EXPECT_EQ(At(0, 5), QColor(255, 255, 0));  // framed in yellow
    EXPECT_EQ(At(14, 9), Grey(255));           // the image again

    tile_.SetShows24Bit(true);
    tile_.SetArrowVerticalVisible(true);
    EXPECT_EQ(At(3, 10), Grey(0));
    EXPECT_TRUE(tile_.ArrowVerticalVisible());
}

TEST_F(TileWidgetTest, IndexOfImage100000HidesBothTexts)
{
    // A uniform image filling the tile: any pixel off its grey belongs to a text.
    tile_.resize(200, 200);
    tile_.SetVSMimageSize(200);
    tile_.SetDepthIndex(12.5);
    tile_.SetNumberOfTotalImage(24);
    const auto pixelsOffGrey = [this]() {
        const QImage image = tile_.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += image.pixelColor(x, y) != Grey(128) ? 1 : 0;
            }
        }
        return count;
    };
    tile_.SetIndexOfImage(TVSMImage::kTextsHidden);
    tile_.DrawImage(std::vector<uint8_t>(200 * 200, 128));
    EXPECT_EQ(pixelsOffGrey(), 0);
    tile_.SetIndexOfImage(5);
    tile_.Redraw();
    EXPECT_GT(pixelsOffGrey(), 0);
}

TEST_F(TileWidgetTest, CursorFollowsTheHitCode)
{
    tile_.resize(256, 200);
    struct Case {
        QPoint point;
        int32_t code;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {{128, 100}, 3, Qt::SizeAllCursor},
        {{130, 10}, 1, Qt::SizeHorCursor},
        {{10, 105}, 2, Qt::SizeVerCursor},
        {{10, 10}, 0, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(tile_.UpdateCursor(c.point), c.code);
        EXPECT_EQ(tile_.cursor().shape(), c.shape);
    }
}

TEST_F(TileWidgetTest, ImageSizesOutsideTheBuffersAreIgnored)
{
    tile_.SetVSMimageSize(128);
    tile_.SetVSMimageSize(0);
    EXPECT_EQ(tile_.VSMimageSize(), 128);
    tile_.SetVSMimageSize(577);
    EXPECT_EQ(tile_.VSMimageSize(), 128);
    tile_.SetVSMimageSize(576);
    EXPECT_EQ(tile_.VSMimageSize(), 576);
}

}  // namespace
}  // namespace quadrel
