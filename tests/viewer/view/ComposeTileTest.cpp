// Tile pictures from library buffers: colour tables through the index map,
// the overlay rule, 24-bit BGR images, and buffer row 0 at the bottom.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "viewer/view/ComposeTile.h"
#include "viewer/view/TilePalettes.h"

namespace quadrel {
namespace {

using Palette = std::array<uint8_t, TilePalettes::kPaletteBytes>;

// Entry i = (i, 255 - i, i / 2).
Palette TestPalette()
{
    // The three channels differ in nearly every entry, so a swapped channel or a wrong index shows
    // up: entry 200 is (200, 55, 100).
    Palette palette{};
    for (size_t entry = 0; entry < 256; ++entry) {
        palette[3 * entry] = static_cast<uint8_t>(entry);
        palette[3 * entry + 1] = static_cast<uint8_t>(255 - entry);
        palette[3 * entry + 2] = static_cast<uint8_t>(entry / 2);
    }
    return palette;
}

uint32_t Pixel(uint32_t red, uint32_t green, uint32_t blue)
{
    // Opaque alpha in the top byte, then red, green and blue: (200, 55, 100) gives 0xffc83764.
    return 0xff000000u | (red << 16) | (green << 8) | blue;
}

TEST(ComposeTileTest, TablesLookUpThePaletteThroughTheIndexMap)
{
    TilePalettes palettes;
    // Before a palette is set, the table already holds opaque black rather than zero pixels.
    EXPECT_EQ(palettes.GrayTable()[200], Pixel(0, 0, 0));
    palettes.SetGrayPalette(TestPalette());
    EXPECT_EQ(palettes.GrayTable()[0], Pixel(0, 255, 0));
    EXPECT_EQ(palettes.GrayTable()[200], Pixel(200, 55, 100));

    // With this map, value 200 looks up palette entry 55, which is (55, 200, 27), and value 0
    // looks up entry 255, which is (255, 0, 127).
    std::array<uint8_t, 256> reversed{};
    for (size_t entry = 0; entry < 256; ++entry) {
        reversed[entry] = static_cast<uint8_t>(255 - entry);
    }
    // The map takes effect when a table is built. Setting it leaves the grey table as it was, so a
    // caller who wants the map in a table must set the map first and the palette after it.
    palettes.SetIndexMap(reversed);
    EXPECT_EQ(palettes.GrayTable()[200], Pixel(200, 55, 100));  // built before the map
    palettes.SetColorPalette(TestPalette());
    EXPECT_EQ(palettes.ColorTableEntries()[200], Pixel(55, 200, 27));
    EXPECT_EQ(palettes.ColorTableEntries()[0], Pixel(255, 0, 127));
}

TEST(ComposeTileTest, GreyRampEndsWithBufferRowZeroAtTheBottom)
{
    TilePalettes palettes;
    palettes.SetGrayPalette(TestPalette());
    // 3 x 3 buffer, bottom row first: value = 10 x row + column.
    const std::vector<uint8_t> source{0, 1, 2, 10, 11, 12, 20, 21, 22};
    // The marker value lets the test see writes into the spare pixel, which must stay untouched
    // because it lies outside the picture.
    std::vector<uint32_t> out(4 * 3, 0xdeadbeefu);  // stride 4: one spare pixel per row
    ASSERT_TRUE(ComposeGray(source, 3, palettes.GrayTable(), out, 4));
    const uint8_t expectedRows[3][3] = {{20, 21, 22}, {10, 11, 12}, {0, 1, 2}};
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            const uint32_t value = expectedRows[row][column];
            // The source byte is a table index, not a grey level: 20 at the top left becomes (20,
            // 235, 10).
            EXPECT_EQ(out[row * 4 + column], Pixel(value, 255 - value, value / 2))
                << "row " << row << " column " << column;
        }
        EXPECT_EQ(out[row * 4 + 3], 0xdeadbeefu);
    }
}

TEST(ComposeTileTest, OverlayShowsGreyWhereItsPaletteIsBlack)
{
    TilePalettes palettes;
    palettes.SetGrayPalette(TestPalette());
    Palette overlayPalette{};       // every entry black ...
    overlayPalette[3 * 1] = 255;    // ... but 1: red
    // Black means that all three channels are 0. An entry with blue alone must still count as a
    // colour, so the mask cannot rest on red or green.
    overlayPalette[3 * 2 + 2] = 9;  // ... and 2: a dark blue, not black
    palettes.SetOverlayPalette(overlayPalette);
    // 2 x 2, bottom row first.
    const std::vector<uint8_t> grey{100, 101, 102, 103};
    // Read bottom row first like the grey buffer, so 2 and 3 form the top row of the picture and 0
    // and 1 the bottom one.
    const std::vector<uint8_t> overlay{0, 1, 2, 3};
    std::vector<uint32_t> out(4);
    ASSERT_TRUE(ComposeGrayOverlay(grey, overlay, 2, palettes.GrayTable(), palettes.OverlayMask(),
                                   palettes.OverlayColors(), out, 2));
    EXPECT_EQ(out[0], Pixel(0, 0, 9));       // top-left: overlay 2
    EXPECT_EQ(out[1], Pixel(103, 152, 51));  // top-right: overlay 3 is black
    EXPECT_EQ(out[2], Pixel(100, 155, 50));  // bottom-left: overlay 0 is black
    EXPECT_EQ(out[3], Pixel(255, 0, 0));     // bottom-right: overlay 1
}

TEST(ComposeTileTest, BgrSourceIsShownUpright)
{
    // 2 x 2, bottom row first, three bytes per pixel in blue, green, red order.
    const std::vector<uint8_t> source{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<uint32_t> out(4);
    ASSERT_TRUE(ComposeBgr(source, 2, out, 2));
    // The top-left pixel is row 1, column 0 of the buffer. Rows are packed at 2 x 3 = 6 bytes, so
    // it starts at byte 6 and reads blue 7, green 8, red 9.
    EXPECT_EQ(out[0], Pixel(9, 8, 7));
    EXPECT_EQ(out[1], Pixel(12, 11, 10));
    EXPECT_EQ(out[2], Pixel(3, 2, 1));
    EXPECT_EQ(out[3], Pixel(6, 5, 4));
}

TEST(ComposeTileTest, BuffersTooSmallComposeNothing)
{
    const TilePalettes palettes;
    // A 3 x 3 picture needs 9 bytes of indices or 27 bytes of BGR; the short buffers lack exactly
    // one byte.
    const std::vector<uint8_t> nine(9, 1);
    const std::vector<uint8_t> eight(8, 1);
    const std::vector<uint8_t> twentySix(26, 1);
    struct Case {
        const char* name;
        std::function<bool(std::vector<uint32_t>&)> compose;
    };
    const auto& table = palettes.GrayTable();
    // With stride 4 the last row ends at 2 x 4 + 3 = 11 pixels, past the 9 there are. Stride 2
    // would make rows of 3 overlap. Size -3 needs a check of its sign, since -3 x -3 is 9 and
    // would pass a test of the area alone.
    const Case cases[] = {
        {"source short", [&](auto& out) { return ComposeGray(eight, 3, table, out, 3); }},
        {"output short", [&](auto& out) { return ComposeGray(nine, 3, table, out, 4); }},
        {"stride below size", [&](auto& out) { return ComposeGray(nine, 3, table, out, 2); }},
        {"size 0", [&](auto& out) { return ComposeGray(nine, 0, table, out, 3); }},
        {"size negative", [&](auto& out) { return ComposeGray(nine, -3, table, out, 3); }},
        {"overlay short",
         [&](auto& out) {
             // The grey source is long enough here, so the refusal can come from the overlay's
             // length alone.
             return ComposeGrayOverlay(nine, eight, 3, table, palettes.OverlayMask(),
                                       palettes.OverlayColors(), out, 3);
         }},
        {"bgr short", [&](auto& out) { return ComposeBgr(twentySix, 3, out, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fill of 7 shows that a refused call writes nothing, not even the rows that would
        // have fitted.
        std::vector<uint32_t> out(9, 7u);
        EXPECT_FALSE(c.compose(out));
        EXPECT_EQ(out, std::vector<uint32_t>(9, 7u));
    }
}

}  // namespace
}  // namespace quadrel
