/*
 * Points the binding at the built library, runs make-demo-volume for each option list and then
 * shows a main window. The library variable is set before the window exists, and TearDown destroys
 * the window before removing the folder it loaded from.
 */
#include "tests/viewer/app/LibraryWindowTest.h"

#include <unistd.h>
#include <filesystem>

#include "tests/support/SkipOrFailUnderCi.h"
#include "tests/viewer/app/ProgramRun.h"
#include "tests/viewer/app/SilentDialogs.h"
#include "tests/viewer/support/BuiltSweepcast.h"
#include "viewer/view/TVSMode.h"

namespace quadrel::testing {

void LibraryWindowTest::StartWithDemoVolumes(const std::string& name,
                                             const std::vector<std::vector<std::string>>& demoRuns,
                                             std::unique_ptr<IFileChooser> chooser,
                                             std::unique_ptr<INotifier> notifier)
{
    const std::string library = BuiltSweepcast(BRISCA_BUILD_ROOT);
    if (library.empty()) {
        quadrel::test::SkipOrFailUnderCi("libsweepcast.so is not built yet");
        return;
    }
    library_.emplace("BRISCA_SWEEPCAST", library);
    folder_ = ::testing::TempDir() + "/" + name + "-" + std::to_string(getpid());
    std::filesystem::create_directories(folder_);
    // Each list is copied, so appending the folder leaves the caller's lists unchanged.
    for (std::vector<std::string> arguments : demoRuns) {
        arguments.push_back(folder_);
        const ProgramResult made = RunProgram(BRISCA_MAKE_DEMO_VOLUME, arguments, {});
        ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
    }
    if (!chooser) {
        chooser = std::make_unique<NoFiles>();
    }
    if (!notifier) {
        notifier = std::make_unique<NoMessages>();
    }
    // The window takes ownership of both dialogs, so a caller that needs one later must keep its
    // own pointer.
    window_ = std::make_unique<TDlgVsView>(std::move(chooser), std::move(notifier));
    window_->show();
}

void LibraryWindowTest::TearDown()
{
    window_.reset();
    if (!folder_.empty()) {
        std::filesystem::remove_all(folder_);
    }
}

void LibraryWindowTest::Load(const std::string& volume)
{
    // A refusal ends only this helper, not the calling test. View() needs the window that
    // StartWithDemoVolumes builds last.
    ASSERT_TRUE(View().LoadFile(folder_ + "/" + volume));
}

}  // namespace quadrel::testing
