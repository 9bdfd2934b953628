/*
 * Fills a fresh folder by running the make-demo-volume program and removes it after the test.
 * gtest runs TearDown even when the set-up was skipped or failed, so an empty folder_ is the sign
 * that nothing was created.
 */
#include "tests/viewer/app/DemoWindowTest.h"

#include <unistd.h>
#include <filesystem>

#include "tests/viewer/app/ProgramRun.h"
#include "tests/viewer/support/BuiltSweepcast.h"

namespace quadrel::testing {

namespace fs = std::filesystem;

void DemoWindowTest::StartWithDemoVolumes(const std::string& name,
                                          std::vector<std::string> demoOptions)
{
    const std::string library = BuiltSweepcast(BRISCA_BUILD_ROOT);
    if (library.empty()) {
        GTEST_SKIP() << "libsweepcast.so is not built yet";
    }
    library_.emplace("BRISCA_SWEEPCAST", library);
    folder_ = ::testing::TempDir() + "/" + name + "-" + std::to_string(getpid());
    fs::create_directories(folder_);
    // The program takes the folder as its last argument, after the options.
    demoOptions.push_back(folder_);
    const ProgramResult made = RunProgram(BRISCA_MAKE_DEMO_VOLUME, demoOptions, {});
    ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
}

void DemoWindowTest::TearDown()
{
    if (!folder_.empty()) {
        fs::remove_all(folder_);
    }
}

}  // namespace quadrel::testing
