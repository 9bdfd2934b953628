// The whole stack under xvfb-run on two-channel volumes (data codes 51 and
// 52, a ball of colour in a grey volume, written with the volume generator):
// the grid tiles show the colour overlay, in the overlay palette's colours,
// where the colour channel is set; the same grey volume as data code 50
// shows none.
// Skipped while libsweepcast.so is not built or xvfb-run is missing (failed
// under CI=true).
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/support/SkipOrFailUnderCi.h"
#include "tests/viewer/app/ProgramRun.h"
#include "tests/viewer/app/ScriptedProgram.h"
#include "tests/viewer/app/TilePictureCheck.h"
#include "tests/viewer/support/BuiltSweepcast.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/CartesianChannelVolume.h"

namespace quadrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kSide = 64;
const ScriptedPlatform kXvfb{"xvfb", true};
constexpr int32_t kColumns = 3;
constexpr int32_t kRows = 2;

// What an overlay palette makes of a pixel: code 51 gives entry e (1..255)
// red 128 + e / 2, green e, blue 0; code 52 gives the low side (e below 128)
// blue 255 - e alone and the high side (e above 128) red e alone. No grey
// pixel has any of these colours.
enum class Overlay { None, Colour, LowSide, HighSide };

Overlay OverlayOf(int32_t dataCode, const std::array<uint8_t, 3>& rgb)
{
    const auto [red, green, blue] = rgb;
    if (dataCode == DATA_CODE_GREY_COLOR) {
        return blue == 0 && green > 0 && red == 128 + green / 2 ? Overlay::Colour : Overlay::None;
    }
    if (red == 0 && green == 0 && blue >= 128) {
        return Overlay::LowSide;
    }
    return green == 0 && blue == 0 && red > 128 ? Overlay::HighSide : Overlay::None;
}

// The central half of a tile's image (away from its texts and scale bar) in
// the screenshots of a colour volume and of its grey channel alone.
struct TileCount {
    std::array<int32_t, 4> Overlays{};  // by Overlay, in the colour shot
    int32_t SameAsGrey = 0;             // the grey shot's pixel, not black
    int32_t Other = 0;                  // neither
    int32_t GreyOverlay = 0;            // an overlay colour in the grey shot
};

TileCount CompareCentre(int32_t dataCode, const BmpPicture& colour, const BmpPicture& grey,
                        int32_t tile)
{
    const PixelBox box = TileImageBox(kColumns, kRows, tile);
    const int32_t quarterWidth = (box.right - box.left) / 4;
    const int32_t quarterHeight = (box.bottom - box.top) / 4;
    TileCount count;
    for (int32_t y = box.top + quarterHeight; y < box.bottom - quarterHeight; ++y) {
        for (int32_t x = box.left + quarterWidth; x < box.right - quarterWidth; ++x) {
            const std::array<uint8_t, 3> shown = colour.Rgb(x, y);
            const std::array<uint8_t, 3> greyOnly = grey.Rgb(x, y);
            count.GreyOverlay += OverlayOf(dataCode, greyOnly) != Overlay::None ? 1 : 0;
            const Overlay overlay = OverlayOf(dataCode, shown);
            if (overlay != Overlay::None) {
                ++count.Overlays[static_cast<size_t>(overlay)];
            } else if (shown == greyOnly) {
                count.SameAsGrey += (shown[0] | shown[1] | shown[2]) != 0 ? 1 : 0;
            } else {
                ++count.Other;
            }
        }
    }
    return count;
}

class ColourOverlayEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = BuiltSweepcast(BRISCA_BUILD_ROOT);
        if (library_.empty()) {
            quadrel::test::SkipOrFailUnderCi("libsweepcast.so is not built yet");
            return;
        }
        if (const std::string missing = MissingPlatform(kXvfb); !missing.empty()) {
            quadrel::test::SkipOrFailUnderCi(missing);
            return;
        }
        folder_ = ::testing::TempDir() + "/colour-overlay-" + std::to_string(getpid());
        fs::create_directories(folder_);
    }

    void TearDown() override
    {
        if (!folder_.empty()) {
            fs::remove_all(folder_);
        }
    }

    // Writes the coloured-ball volume of `dataCode`, runs the scripted mode
    // on it in a 3 x 2 layout under xvfb-run and loads the screenshot.
    BmpPicture Shoot(int32_t dataCode)
    {
        const std::string stem = folder_ + "/ball-" + std::to_string(dataCode);
        EXPECT_TRUE(volumegen::WriteFileBytes(
            stem + ".qdr", volumegen::CartesianQdrBytes(
                               volumegen::ColouredBallVolume(kSide, kSide, kSide, dataCode))));
        return ShootScripted(kXvfb, library_, folder_, stem + ".qdr", {"--layout", "3x2"},
                             stem + ".bmp")
            .value_or(BmpPicture{});
    }

    std::string library_;
    std::string folder_;
};

// Every pixel of a colour volume's tiles is either the grey volume's pixel
// or in its overlay palette's colours; the ball shows on the page (both
// sides of the signed channel for code 52), grey around it.
TEST_F(ColourOverlayEndToEndTest, ColourVolumesShowTheirOverlayInTheTiles)
{
    const BmpPicture grey = Shoot(DATA_CODE_GREY);
    for (const int32_t dataCode : {DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        SCOPED_TRACE(dataCode);
        const BmpPicture colour = Shoot(dataCode);
        ASSERT_FALSE(HasFailure()) << "no screenshots to compare";
        std::array<int32_t, 4> page{};
        for (int32_t tile = 0; tile < kColumns * kRows; ++tile) {
            SCOPED_TRACE(tile);
            const TileCount count = CompareCentre(dataCode, colour, grey, tile);
            for (size_t kind = 0; kind < page.size(); ++kind) {
                page[kind] += count.Overlays[kind];
            }
            EXPECT_EQ(count.Other, 0);
            EXPECT_EQ(count.GreyOverlay, 0);
            EXPECT_GT(count.SameAsGrey, 0);
        }
        const bool isSigned = dataCode == DATA_CODE_GREY_SIGNED;
        EXPECT_EQ(page[static_cast<size_t>(Overlay::Colour)] > 0, !isSigned);
        EXPECT_EQ(page[static_cast<size_t>(Overlay::LowSide)] > 0, isSigned);
        EXPECT_EQ(page[static_cast<size_t>(Overlay::HighSide)] > 0, isSigned);
    }
}

}  // namespace
}  // namespace quadrel::testing
