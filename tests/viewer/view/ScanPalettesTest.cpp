// The palettes the view applies and the fields it reads from the scan block.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "viewer/view/ScanInfoFields.h"
#include "viewer/view/ScanPalettes.h"

namespace quadrel {
namespace {

// Checks the palettes picked by data code and the whole numbers read from a scan block. One test
// reads colours out of the flat tables through Entry and looks for each overlay's single black
// entry. The other stores doubles with PutDouble and reads them back through ReadRoundedField, at
// both field offsets.
std::array<uint8_t, 3> Entry(const RgbPalette& palette, int index)
{
    // Three bytes per entry, so entry 200 starts at byte 600.
    const size_t at = static_cast<size_t>(index) * 3;
    return {palette[at], palette[at + 1], palette[at + 2]};
}

TEST(ScanPalettesTest, NoColourEntriesAreBlackAndOthersAreNot)
{
    const RgbPalette gray = LinearGrayPalette();
    EXPECT_EQ(Entry(gray, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(Entry(gray, 200), (std::array<uint8_t, 3>{200, 200, 200}));

    EXPECT_FALSE(OverlayPaletteFor(50));
    EXPECT_FALSE(OverlayPaletteFor(53));
    const struct {
        int32_t dataCode;
        int blackEntry;
    } cases[] = {{51, 0}, {52, 128}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.dataCode);
        const std::optional<RgbPalette> overlay = OverlayPaletteFor(each.dataCode);
        // Ends the test on an empty optional, before the loop dereferences it.
        ASSERT_TRUE(overlay);
        // Black must appear exactly once: for code 52, entry 128 has to be black and the other 255
        // must not.
        for (int entry = 0; entry < 256; ++entry) {
            const std::array<uint8_t, 3> rgb = Entry(*overlay, entry);
            const bool black = rgb == std::array<uint8_t, 3>{0, 0, 0};
            EXPECT_EQ(black, entry == each.blackEntry) << entry;
            // A colour, never a grey that would hide among the grey pixels.
            if (!black) {
                EXPECT_FALSE(rgb[0] == rgb[1] && rgb[1] == rgb[2]) << entry;
            }
        }
    }
    // Signed colour: blue below zero flow, red above it.
    const RgbPalette signedColor = *OverlayPaletteFor(52);
    EXPECT_GT(Entry(signedColor, 0)[2], 0);
    EXPECT_EQ(Entry(signedColor, 0)[0], 0);
    EXPECT_GT(Entry(signedColor, 255)[0], 0);
    EXPECT_EQ(Entry(signedColor, 255)[2], 0);
}

// Shifting the bit pattern puts the lowest byte first whatever the host's byte order. Nothing
// checks the bounds, so offset + 8 must not exceed 64.
void PutDouble(std::array<uint8_t, 64>& block, size_t offset, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t index = 0; index < 8; ++index) {
        block[offset + index] = static_cast<uint8_t>(bits >> (8 * index));
    }
}

TEST(ScanPalettesTest, FieldsAreRoundedLittleEndianDoubles)
{
    // The tie 52.5 goes to the even 52, not up to 53. NaN, infinity and 1e12, which is past the
    // int32_t range, all give 0.
    const struct {
        double value;
        int32_t expected;
    } cases[] = {{50.0, 50},
                 {51.4, 51},
                 {52.5, 52},
                 {1.0, 1},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 0},
                 {1e12, 0}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.value);
        std::array<uint8_t, 64> block{};
        PutDouble(block, kDataCodeOffset, each.value);
        PutDouble(block, kGridFlagOffset, each.value);
        EXPECT_EQ(ReadRoundedField(block, kDataCodeOffset), each.expected);
        EXPECT_EQ(ReadRoundedField(block, kGridFlagOffset), each.expected);
    }
    const std::array<uint8_t, 39> shortBlock{};
    EXPECT_EQ(ReadRoundedField(shortBlock, kDataCodeOffset), 0);
}

}  // namespace
}  // namespace quadrel
