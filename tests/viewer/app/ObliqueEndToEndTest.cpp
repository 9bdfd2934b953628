// The oblique view through the whole stack: the scripted mode of brisca on
// the real virtual-scan library and engine, with the geometry-1 volumes of
// tools/make-demo-volume (a bright ball in the middle of the fan), on the
// offscreen platform and under xvfb-run. Skipped while libsweepcast.so is
// not built (failed under CI=true).
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/viewer/app/ProgramRun.h"
#include "tests/viewer/app/ScriptedProgram.h"
#include "tests/viewer/app/TilePictureCheck.h"
#include "tests/viewer/support/BuiltSweepcast.h"

namespace quadrel::testing {
namespace {

namespace fs = std::filesystem;

// The ball's echo is 240 and the tissue's 40; a pixel above this level shows
// the ball.
constexpr uint8_t kBallLevel = 200;
// In the 2 x 1 layout's 384-pixel reference image the ball lies around the
// middle: a row through it, and a row through tissue above it.
const std::string kLineAcrossTheBall = "0,190,383,190";
const std::string kLineAboveTheBall = "0,100,383,100";

// Pixels of the central half of the oblique (right) tile's image whose
// channels all exceed the level, and those showing colour.
struct RightTile {
    int32_t bright = 0;
    int32_t colored = 0;
    int32_t nonBlack = 0;
};

RightTile LookAtRightTile(const BmpPicture& picture)
{
    RightTile seen;
    const PixelBox box = TileImageBox(2, 1, 1);
    const int32_t quarterWidth = (box.right - box.left) / 4;
    const int32_t quarterHeight = (box.bottom - box.top) / 4;
    for (int32_t y = box.top + quarterHeight; y < box.bottom - quarterHeight; ++y) {
        for (int32_t x = box.left + quarterWidth; x < box.right - quarterWidth; ++x) {
            const std::array<uint8_t, 3> rgb = picture.Rgb(x, y);
            seen.bright +=
                rgb[0] > kBallLevel && rgb[1] > kBallLevel && rgb[2] > kBallLevel ? 1 : 0;
            seen.colored += rgb[0] != rgb[1] || rgb[1] != rgb[2] ? 1 : 0;
        }
    }
    seen.nonBlack = NonBlackCentrePixels(picture, 2, 1, 1);
    return seen;
}

class ObliqueEndToEndTest : public ScriptedDemoTest {
protected:
    void SetUp() override { StartWithDemoVolumes("oblique-end-to-end", {"--fan-qdr"}); }

    RightTile ShootOblique(const std::string& volume, const std::string& line,
                           const std::string& name)
    {
        const std::optional<BmpPicture> picture =
            ShootDemo(volume, {"--oblique", line}, folder_ + "/" + name + ".bmp");
        return picture ? LookAtRightTile(*picture) : RightTile{};
    }
};

TEST_P(ObliqueEndToEndTest, LineAcrossTheBallShowsItInTheRightTile)
{
    const RightTile across = ShootOblique("demo-g1.qdr", kLineAcrossTheBall, "across");
    EXPECT_GT(across.nonBlack, 0);
    EXPECT_GT(across.bright, 0);
    EXPECT_EQ(across.colored, 0);

    // Through tissue alone the cut shows the fan but no ball.
    const RightTile above = ShootOblique("demo-g1.qdr", kLineAboveTheBall, "above");
    EXPECT_GT(above.nonBlack, 0);
    EXPECT_EQ(above.bright, 0);
}

TEST_P(ObliqueEndToEndTest, ColourTwinShowsTheBallInColour)
{
    const RightTile across = ShootOblique("demo-g1-color.qdr", kLineAcrossTheBall, "colour");
    EXPECT_GT(across.colored, 0);
}

TEST_P(ObliqueEndToEndTest, LineOffTheImageFailsTheRun)
{
    const std::string shot = folder_ + "/refused.bmp";
    const ProgramResult result =
        RunScripted(GetParam(), library_, folder_,
                    ScreenshotArguments(folder_ + "/demo-g1.qdr", {"--oblique", "0,0,384,10"}, shot));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("oblique line"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(shot));
}

// On the fake library, whose volume is Cartesian, the oblique view is not
// offered: the run fails before any screenshot.
TEST(ObliqueProgramTest, CartesianVolumeRefusesTheObliqueView)
{
    const std::string folder =
        ::testing::TempDir() + "/oblique-program-" + std::to_string(getpid());
    fs::create_directories(folder);
    const std::string volume = folder + "/cartesian.qdr";
    std::ofstream(volume) << "volume";
    const std::string shot = folder + "/refused.bmp";
    const ProgramResult result = RunProgram(
        BRISCA_PROGRAM, {"--load", volume, "--oblique", "1,2,3,4", "--screenshot", shot, "--quit"},
        {"QT_QPA_PLATFORM=offscreen", "BRISCA_SWEEPCAST=" BRISCA_FAKE_SWEEPCAST,
         "XDG_RUNTIME_DIR=" + folder});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no oblique view"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(shot));
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Platforms, ObliqueEndToEndTest,
                         ::testing::Values(ScriptedPlatform{"offscreen", false},
                                           ScriptedPlatform{"xvfb", true}),
                         [](const ::testing::TestParamInfo<ScriptedPlatform>& platform) {
                             return std::string(platform.param.name);
                         });

}  // namespace
}  // namespace quadrel::testing
