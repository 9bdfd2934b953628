// The brisca program as a process: the scripted mode on the fake library,
// its failures, and the single-instance start-up.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/viewer/app/ProgramRun.h"
#include "tests/viewer/app/TilePictureCheck.h"
#include "viewer/app/TDlgVsView.h"

namespace quadrel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Environment(const std::string& library)
{
    return {"QT_QPA_PLATFORM=offscreen", "BRISCA_SWEEPCAST=" + library,
            "XDG_RUNTIME_DIR=" + ::testing::TempDir()};
}

std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "/program-" + std::to_string(getpid()) + "-" + name;
}

std::string MakeVolumeFile(const std::string& name)
{
    const std::string path = TempPath(name);
    std::ofstream(path) << "volume";
    return path;
}

TEST(ProgramTest, ScriptedRunPrintsThePathOfAScreenshotOfTheWindow)
{
    const std::string volume = MakeVolumeFile("scripted.qdr");
    const std::string shot = TempPath("scripted.bmp");
    fs::remove(shot);
    const ProgramResult result = RunProgram(
        BRISCA_PROGRAM, {"--load", volume, "--layout", "3x2", "--screenshot", shot, "--quit"},
        Environment(BRISCA_FAKE_SWEEPCAST));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, fs::absolute(shot).string() + "\n");

    BmpPicture picture;
    ASSERT_TRUE(picture.Load(shot));
    EXPECT_EQ(picture.width, TDlgVsView::kWidth);
    EXPECT_EQ(picture.height, TDlgVsView::kHeight);
    for (int32_t tile = 0; tile < 6; ++tile) {
        SCOPED_TRACE(tile);
        EXPECT_GT(NonBlackCentrePixels(picture, 3, 2, tile), 0);
    }
    fs::remove(shot);
    fs::remove(volume);
}

TEST(ProgramTest, ScriptedFailuresGoToStandardErrorWithExitCodeOne)
{
    const std::string volume = MakeVolumeFile("failing.qdr");
    const std::string shot = TempPath("failing.bmp");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string library;
        std::string message;
    } cases[] = {
        {"missing file",
         {"--load", "/no/such.qdr", "--screenshot", shot, "--quit"},
         BRISCA_FAKE_SWEEPCAST,
         "File Open Error!"},
        {"not a volume", {"--load", TempPath("x.txt"), "--quit"}, BRISCA_FAKE_SWEEPCAST, ""},
        {"no library",
         {"--load", volume, "--screenshot", shot, "--quit"},
         "/nonexistent/libsweepcast.so",
         "File Open Error!"},
        {"bad option",
         {"--load", volume, "--layout", "9x9", "--quit"},
         BRISCA_FAKE_SWEEPCAST,
         "--layout"},
        {"unwritable screenshot",
         {"--load", volume, "--screenshot", "/no/folder/s.bmp", "--quit"},
         BRISCA_FAKE_SWEEPCAST,
         "screenshot"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        fs::remove(shot);
        const ProgramResult result =
            RunProgram(BRISCA_PROGRAM, each.arguments, Environment(each.library));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.empty());
        EXPECT_NE(result.err.find(each.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(shot));
    }
    fs::remove(volume);
}

// Every grid of 1..6 columns by 1..4 rows on the scripted line: the grids
// whose tiles show whole run, every other one ends with exit code 1 and a
// message naming the accepted ones, before anything is loaded.
TEST(ProgramTest, ScriptedLayoutRunsOnlyTheGridsWhoseTilesShowWhole)
{
    const std::string volume = MakeVolumeFile("layouts.qdr");
    const std::vector<std::string> accepted{"1x1", "2x1", "3x1", "3x2", "4x3", "6x3", "6x4"};
    for (int32_t columns = 1; columns <= 6; ++columns) {
        for (int32_t rows = 1; rows <= 4; ++rows) {
            const std::string grid = std::to_string(columns) + "x" + std::to_string(rows);
            SCOPED_TRACE(grid);
            const ProgramResult result = RunProgram(
                BRISCA_PROGRAM, {"--load", volume, "--layout", grid, "--quit"},
                Environment(BRISCA_FAKE_SWEEPCAST));
            if (std::ranges::find(accepted, grid) != accepted.end()) {
                EXPECT_EQ(result.exitCode, 0) << result.err;
            } else {
                EXPECT_EQ(result.exitCode, 1);
                const std::string line =
                    "brisca: --layout takes one of 1x1, 2x1, 3x1, 3x2, 4x3, 6x3, 6x4: " + grid +
                    "\n";
                EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
            }
        }
    }
    fs::remove(volume);
}

// A windowed start while a window of the same user is open ends at once and
// says so: one line on standard error that names the running viewer, exit
// code 1, no window; the first viewer runs on.
TEST(ProgramTest, SecondWindowedStartSaysSoAndEndsWithExitCodeOne)
{
    // Under a name of its own: other runs of brisca on this machine do not count.
    const std::string& program = ProgramUnderOwnName(BRISCA_PROGRAM);
    ProgramRun first(program, {}, Environment(BRISCA_FAKE_SWEEPCAST));
    // Give the first instance time to pass its own check and open its window.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(first.Running());

    const std::string volume = MakeVolumeFile("second.qdr");
    const std::string line = "brisca: another viewer of this user is running (process " +
                             std::to_string(first.Pid()) + "); no second window is opened\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--load", volume},
          std::vector<std::string>{"--load", volume, "--layout", "3x2"}}) {
        SCOPED_TRACE(arguments.size());
        const ProgramResult second = RunProgram(program, arguments, Environment(BRISCA_FAKE_SWEEPCAST));
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_TRUE(second.out.empty());
        EXPECT_EQ(second.err, line);
    }
    EXPECT_TRUE(first.Running());
    fs::remove(volume);
}

}  // namespace
}  // namespace quadrel::testing
