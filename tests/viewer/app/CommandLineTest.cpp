// The program's command line as a process: --help, the load table in the
// scripted mode (its messages on standard error and exit code 1), a failed
// load without --quit that keeps the window open, a scripted run beside an
// open viewer of the same user, and the messages of starts that cannot go on.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/viewer/app/BadVolumeFiles.h"
#include "tests/viewer/app/ProgramRun.h"
#include "tests/viewer/app/ScriptedProgram.h"

namespace quadrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> FakeEnvironment()
{
    return {"QT_QPA_PLATFORM=offscreen", "BRISCA_SWEEPCAST=" BRISCA_FAKE_SWEEPCAST,
            "XDG_RUNTIME_DIR=" + ::testing::TempDir()};
}

std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "/command-line-" + std::to_string(getpid()) + "-" + name;
}

const std::string& Program()
{
    return ProgramUnderOwnName(BRISCA_PROGRAM);
}

// Waits until the child's standard error holds text (at most 60 s).
bool WaitForError(ProgramRun& run, const std::string& text)
{
    for (int wait = 0; wait < 600 && run.Running(); ++wait) {
        if (run.ErrorsSoFar().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return run.ErrorsSoFar().find(text) != std::string::npos;
}

TEST(CommandLineTest, HelpPrintsTheUsageWithoutOpeningAWindow)
{
    // No platform can start here: --help must not need one.
    const ProgramResult result =
        RunProgram(BRISCA_PROGRAM, {"--help"}, {"QT_QPA_PLATFORM=no-such-platform"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.rfind("usage: brisca", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("--screenshot"), std::string::npos);
    // It names the variable that picks another virtual-scan library.
    EXPECT_NE(result.out.find("BRISCA_SWEEPCAST=<path>"), std::string::npos);
    EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST(CommandLineTest, FailedLoadWithoutQuitKeepsTheWindowAndShowsTheFailure)
{
    const std::string missing = TempPath("missing.qdr");
    ProgramRun run(Program(), {"--load", missing}, FakeEnvironment());
    const std::string message = "File Open Error! " + missing + " does not exist.";
    EXPECT_TRUE(WaitForError(run, message)) << run.ErrorsSoFar();
    // The message box waits for the user; the window stays.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(run.Running());
    const ProgramResult ended = run.Wait(0ms);
    EXPECT_FALSE(ended.exitCode) << "ended by itself";
    EXPECT_TRUE(ended.out.empty());
}

// A viewer of the same user, open while the test starts the program again,
// and a volume file the fake library takes.
class BesideAnOpenViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer_.emplace(Program(), std::vector<std::string>{}, FakeEnvironment());
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(viewer_->Running());
        std::ofstream(volume_) << "volume";
    }
    void TearDown() override { fs::remove(volume_); }

    std::optional<ProgramRun> viewer_;
    const std::string volume_ = TempPath("beside.qdr");
};

TEST_F(BesideAnOpenViewerTest, ScriptedRunWorks)
{
    const std::string shot = TempPath("beside.bmp");
    fs::remove(shot);
    const ProgramResult scripted = RunProgram(
        Program(), {"--load", volume_, "--screenshot", shot, "--quit"}, FakeEnvironment());
    EXPECT_EQ(scripted.exitCode, 0) << scripted.err;
    EXPECT_EQ(scripted.out, fs::absolute(shot).string() + "\n");
    EXPECT_TRUE(fs::exists(shot));
    // A second window still ends at once while the first runs, and says so.
    const ProgramResult window = RunProgram(Program(), {}, FakeEnvironment());
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_NE(window.err.find("another viewer of this user is running"), std::string::npos)
        << window.err;
    EXPECT_TRUE(viewer_->Running());
    fs::remove(shot);
}

// Starts that cannot go on say on standard error what went wrong, with exit
// code 1, while a viewer of the same user is open: a missing library file is
// named; a mistyped option gets its own error, not the one-window rule's,
// which still answers a windowed start with the platform's own option; a
// start without a display says what to set, unless the platform it names
// needs none.
// make-demo-volume creates a missing output folder and names one it cannot
// create.
TEST_F(BesideAnOpenViewerTest, StartsThatCannotGoOnNameWhatWentWrong)
{
    const std::string missingLibrary = TempPath("no-folder/libsweepcast.so");
    std::vector<std::string> missingLibraryEnvironment = FakeEnvironment();
    missingLibraryEnvironment.push_back("BRISCA_SWEEPCAST=" + missingLibrary);
    // No display of any kind: no X or Wayland display, no platform named, and
    // a runtime folder of the program's own (0700, no Wayland socket in it).
    const std::string runtime = TempPath("runtime");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::vector<std::string> noDisplayEnvironment = FakeEnvironment();
    noDisplayEnvironment.push_back("XDG_RUNTIME_DIR=" + runtime);
    for (const char* name :
         {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"}) {
        noDisplayEnvironment.emplace_back(name);
    }
    std::vector<std::string> x11WithoutDisplayEnvironment = noDisplayEnvironment;
    x11WithoutDisplayEnvironment.emplace_back("QT_QPA_PLATFORM=xcb");
    const std::string noDisplay =
        "brisca: no display to open a window on: set DISPLAY to an X display (or "
        "WAYLAND_DISPLAY to a Wayland one), or QT_QPA_PLATFORM=offscreen for a scripted run "
        "without one\n";
    const std::string file = TempPath("a-file");
    std::ofstream(file) << "not a folder";
    const std::string freshFolder = TempPath("fresh") + "/demo";
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int exitCode;
        std::string error;  // the whole of standard error, or a part of it
    };
    const Case cases[] = {
        {"missing library file",
         Program(),
         {"--load", volume_, "--quit"},
         missingLibraryEnvironment,
         1,
         "brisca: File Open Error! " + volume_ +
             " cannot be loaded: the virtual-scan library that BRISCA_SWEEPCAST names cannot be "
             "loaded (" +
             missingLibrary + ": cannot open shared object file: No such file or directory).\n"},
        {"unknown option",
         Program(),
         {"--bogus"},
         FakeEnvironment(),
         1,
         "brisca: missing value or unknown option: --bogus\n"},
        {"short help",
         Program(),
         {"-h"},
         FakeEnvironment(),
         1,
         "brisca: missing value or unknown option: -h\n"},
        {"layout not offered",
         Program(),
         {"--layout", "2x2"},
         FakeEnvironment(),
         1,
         "brisca: --layout takes one of 1x1, "},
        // The platform's own option is no mistake: the rule holds.
        {"platform option",
         Program(),
         {"-platform", "offscreen"},
         FakeEnvironment(),
         1,
         "brisca: another viewer of this user is running (process " +
             std::to_string(viewer_->Pid()) + "); no second window is opened\n"},
        // Qt would abort (exit 134); the program names what to set instead.
        {"no display", Program(), {"--load", volume_, "--quit"}, noDisplayEnvironment, 1, noDisplay},
        {"X11 named without a display",
         Program(),
         {"--load", volume_, "--quit"},
         x11WithoutDisplayEnvironment,
         1,
         noDisplay},
        // The platform Qt's own option names needs no display.
        {"offscreen option without a display",
         Program(),
         {"-platform", "offscreen", "--load", volume_, "--quit"},
         noDisplayEnvironment,
         0,
         ""},
        {"demo volumes into a missing folder", BRISCA_MAKE_DEMO_VOLUME, {freshFolder}, {}, 0, ""},
        {"demo volumes below a file",
         BRISCA_MAKE_DEMO_VOLUME,
         {file + "/demo"},
         {},
         1,
         "make-demo-volume: cannot write into the folder " + file + "/demo: Not a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = RunProgram(c.program, c.arguments, c.environment);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.error.empty()) {
            EXPECT_TRUE(result.err.empty()) << result.err;
        } else {
            EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        }
    }
    EXPECT_TRUE(fs::exists(freshFolder + "/demo.qdr"));
    EXPECT_FALSE(fs::exists(file + "/demo"));
    EXPECT_TRUE(viewer_->Running());
    fs::remove_all(TempPath("fresh"));
    fs::remove_all(runtime);
    fs::remove(file);
}

// The load table in the scripted mode on the real libraries.
class ScriptedLoadTableTest : public ScriptedDemoTest {
protected:
    void SetUp() override { StartWithDemoVolumes("load-table", {}); }
};

TEST_P(ScriptedLoadTableTest, EachRefusalGoesToStandardErrorWithExitCodeOne)
{
    for (const BadVolumeFile& file :
         WriteBadVolumeFiles(folder_, folder_ + "/demo.qdr", folder_ + "/demo-fan.vol")) {
        SCOPED_TRACE(file.name);
        const std::string shot = folder_ + "/refused.bmp";
        const ProgramResult result = RunScripted(GetParam(), library_, folder_,
                                                 {"--load", file.path, "--screenshot", shot, "--quit"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_NE(result.err.find("brisca: " + file.message + "\n"), std::string::npos)
            << result.err;
        EXPECT_FALSE(fs::exists(shot));
    }
}

INSTANTIATE_TEST_SUITE_P(Platforms, ScriptedLoadTableTest, ScriptedPlatforms(),
                         ScriptedPlatformName);

}  // namespace
}  // namespace quadrel::testing
