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

TEST(ProgramTest, SecondStartEndsSilentlyWhileTheFirstRuns)
{
    // Under a name of its own: other runs of brisca on this machine do not count.
    const std::string& program = ProgramUnderOwnName(BRISCA_PROGRAM);
    ProgramRun first(program, {}, Environment(BRISCA_FAKE_SWEEPCAST));
    // Give the first instance time to pass its own check and open its window.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(first.Running());

    const ProgramResult second = RunProgram(program, {}, Environment(BRISCA_FAKE_SWEEPCAST));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.out.empty());
    EXPECT_TRUE(second.err.empty()) << second.err;
    EXPECT_TRUE(first.Running());
}

}  // namespace
}  // namespace quadrel::testing
