/*
 * Builds the command line and environment for a scripted run, starts it through RunProgram and
 * hands back the result or the picture it wrote. ShootDemo goes through ShootScripted, which takes
 * its arguments from ScreenshotArguments and passes them to RunScripted. The fixture shares
 * library_ and folder_ between its methods, so StartWithDemoVolumes has to run before ShootDemo.
 */
#include "tests/viewer/app/ScriptedProgram.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "tests/support/SkipOrFailUnderCi.h"
#include "tests/viewer/support/BuiltSweepcast.h"

namespace quadrel::testing {

void PrintTo(const ScriptedPlatform& platform, std::ostream* out)
{
    *out << platform.name;
}

std::string MissingPlatform(const ScriptedPlatform& platform)
{
    // The shell's command -v exits non-zero when it finds no xvfb-run; the offscreen platform
    // stops at the first operand and starts no shell.
    if (platform.xvfb && std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        return "xvfb-run is not installed";
    }
    return {};
}

ProgramResult RunScripted(const ScriptedPlatform& platform, const std::string& library,
                          const std::string& runtimeFolder, std::vector<std::string> arguments)
{
    std::vector<std::string> environment{"BRISCA_SWEEPCAST=" + library,
                                         "XDG_RUNTIME_DIR=" + runtimeFolder};
    std::string program = BRISCA_PROGRAM;
    if (platform.xvfb) {
        // The program's path must go into the arguments before the next line overwrites it:
        // {"--load", v} becomes {"-a", program, "--load", v}. With -a, xvfb-run picks a free
        // display number, so runs side by side don't collide.
        arguments.insert(arguments.begin(), {"-a", program});
        program = "/usr/bin/xvfb-run";
        environment.push_back("LSAN_OPTIONS=suppressions=" BRISCA_XVFB_LSAN_SUPPRESSIONS);
    } else {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }
    return RunProgram(program, arguments, environment);
}

std::vector<std::string> ScreenshotArguments(const std::string& volume,
                                             const std::vector<std::string>& options,
                                             const std::string& shot)
{
    std::vector<std::string> arguments{"--load", volume};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"--screenshot", shot, "--quit"});
    return arguments;
}

std::optional<BmpPicture> ShootScripted(const ScriptedPlatform& platform, const std::string& library,
                                        const std::string& runtimeFolder, const std::string& volume,
                                        const std::vector<std::string>& options,
                                        const std::string& shot)
{
    const ProgramResult result =
        RunScripted(platform, library, runtimeFolder, ScreenshotArguments(volume, options, shot));
    // These checks don't stop the function, since gtest's ASSERT macros need a void return type; a
    // failed run still goes on to the load below.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, shot + "\n");
    BmpPicture picture;
    if (!picture.Load(shot)) {
        ADD_FAILURE() << "no screenshot " << shot;
        return std::nullopt;
    }
    return picture;
}

void ScriptedDemoTest::StartWithDemoVolumes(const std::string& name,
                                            std::vector<std::string> demoOptions)
{
    library_ = BuiltSweepcast(BRISCA_BUILD_ROOT);
    // Returning here leaves folder_ empty, which tells TearDown there is nothing to remove. The
    // return ends just this function, so a SetUp with more to do must check IsSkipped itself.
    if (library_.empty()) {
        quadrel::test::SkipOrFailUnderCi("libsweepcast.so is not built yet");
        return;
    }
    if (const std::string missing = MissingPlatform(GetParam()); !missing.empty()) {
        quadrel::test::SkipOrFailUnderCi(missing);
        return;
    }
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = ::testing::TempDir() + "/" + name + "-" + std::to_string(getpid());
    std::filesystem::create_directories(folder_);
    demoOptions.push_back(folder_);
    const ProgramResult made = RunProgram(BRISCA_MAKE_DEMO_VOLUME, demoOptions, {});
    ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
}

void ScriptedDemoTest::TearDown()
{
    if (!folder_.empty()) {
        std::filesystem::remove_all(folder_);
    }
}

std::optional<BmpPicture> ScriptedDemoTest::ShootDemo(const std::string& volume,
                                                  const std::vector<std::string>& options,
                                                  const std::string& shot) const
{
    return ShootScripted(GetParam(), library_, folder_, folder_ + "/" + volume, options, shot);
}

}  // namespace quadrel::testing
