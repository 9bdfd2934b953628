// The program started as a user starts it, with no library variable, on the
// offscreen platform: from the build tree, and from an install into a fresh
// prefix. Each finds its library, loads a generated volume and writes a
// screenshot whose tiles show it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/viewer/app/ProgramRun.h"
#include "tests/viewer/app/TilePictureCheck.h"

namespace quadrel::testing {
namespace {

namespace fs = std::filesystem;

class StartAsUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = ::testing::TempDir() + "/start-as-user-" + std::to_string(getpid());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const ProgramResult made = RunProgram(BRISCA_MAKE_DEMO_VOLUME, {folder_}, {});
        ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
    }

    void TearDown() override { fs::remove_all(folder_); }

    // A 3 x 2 page of the demo volume, as the README's command line asks
    // for it: every tile shows part of the volume.
    void ExpectScreenshotOfTheVolume(const std::string& program, const std::string& name)
    {
        const std::string shot = folder_ + "/" + name + ".bmp";
        const ProgramResult result = RunProgram(
            program,
            {"--load", folder_ + "/demo.qdr", "--layout", "3x2", "--screenshot", shot, "--quit"},
            {"BRISCA_SWEEPCAST", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + folder_});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, shot + "\n");
        BmpPicture picture;
        ASSERT_TRUE(picture.Load(shot));
        for (int32_t tile = 0; tile < 6; ++tile) {
            EXPECT_GT(NonBlackCentrePixels(picture, 3, 2, tile), 0) << "tile " << tile;
        }
    }

    std::string folder_;
};

TEST_F(StartAsUserTest, TheBuiltProgramFindsItsLibrary)
{
    ExpectScreenshotOfTheVolume(BRISCA_PROGRAM, "built");
}

TEST_F(StartAsUserTest, TheInstalledProgramFindsItsLibrary)
{
    const std::string prefix = folder_ + "/prefix";
    const ProgramResult installed =
        RunProgram(BRISCA_CMAKE, {"--install", BRISCA_BUILD_ROOT, "--prefix", prefix}, {});
    ASSERT_EQ(installed.exitCode, 0) << installed.err << installed.out;
    // The program in bin, the three libraries in the private library folder.
    EXPECT_TRUE(fs::exists(prefix + "/bin/brisca"));
    for (const char* library : {"libsweepcast.so", "libquadrel.so", "libdenoll.so"}) {
        EXPECT_TRUE(fs::exists(prefix + "/" BRISCA_LIBRARY_INSTALL_DIR "/" + library)) << library;
    }
    ExpectScreenshotOfTheVolume(prefix + "/bin/brisca", "installed");
}

}  // namespace
}  // namespace quadrel::testing
