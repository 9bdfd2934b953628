#pragma once
// Runs brisca's scripted mode on the real virtual-scan library, on Qt's
// offscreen platform or on a virtual X display through xvfb-run.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/viewer/app/ProgramRun.h"

namespace quadrel::testing {

struct ScriptedPlatform {
    const char* name;
    bool xvfb;
};

void PrintTo(const ScriptedPlatform& platform, std::ostream* out);

// The platforms a scripted test runs on, and a test's name suffix for each.
inline auto ScriptedPlatforms()
{
    return ::testing::Values(ScriptedPlatform{"offscreen", false}, ScriptedPlatform{"xvfb", true});
}
inline std::string ScriptedPlatformName(const ::testing::TestParamInfo<ScriptedPlatform>& platform)
{
    return platform.param.name;
}

// Why the platform cannot run here; empty when it can.
[[nodiscard]] std::string MissingPlatform(const ScriptedPlatform& platform);

// brisca with the arguments, the library and runtimeFolder as its
// XDG_RUNTIME_DIR.
[[nodiscard]] ProgramResult RunScripted(const ScriptedPlatform& platform,
                                        const std::string& library,
                                        const std::string& runtimeFolder,
                                        std::vector<std::string> arguments);

// The scripted run's arguments: load the volume, the options, then a
// screenshot to shot and quit.
[[nodiscard]] std::vector<std::string> ScreenshotArguments(const std::string& volume,
                                                           const std::vector<std::string>& options,
                                                           const std::string& shot);

// Runs the screenshot arguments on the platform, expects a clean exit that
// names the shot, and loads the screenshot; nothing (a test failure) when
// there is none.
[[nodiscard]] std::optional<BmpPicture> ShootScripted(const ScriptedPlatform& platform,
                                                      const std::string& library,
                                                      const std::string& runtimeFolder,
                                                      const std::string& volume,
                                                      const std::vector<std::string>& options,
                                                      const std::string& shot);

// The scripted runs of a test on each platform: skipped while
// libsweepcast.so is not built (failed under CI=true) or the platform cannot
// run here; a fresh folder (also the program's runtime folder) that holds the
// demo volumes and is removed afterwards.
class ScriptedDemoTest : public ::testing::TestWithParam<ScriptedPlatform> {
protected:
    // Call from SetUp: the folder named `name` with the demo volumes that
    // make-demo-volume writes with `demoOptions` before the folder.
    void StartWithDemoVolumes(const std::string& name, std::vector<std::string> demoOptions);
    void TearDown() override;

    // ShootScripted on a demo volume of the folder.
    [[nodiscard]] std::optional<BmpPicture> ShootDemo(const std::string& volume,
                                                  const std::vector<std::string>& options,
                                                  const std::string& shot) const;

    std::string library_;
    std::string folder_;
};

}  // namespace quadrel::testing
