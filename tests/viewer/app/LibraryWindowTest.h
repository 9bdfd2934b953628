#pragma once
// Tests of the main window in this process on the real virtual-scan library
// and engine: skipped while libsweepcast.so is not built (failed under
// CI=true); a fresh folder with the demo volumes, removed afterwards; a shown
// window whose dialogs never ask.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/viewer/support/BindingTestSupport.h"
#include "viewer/app/TDlgVsView.h"

namespace quadrel::testing {

class LibraryWindowTest : public ::testing::Test {
protected:
    // Call from SetUp: the folder `name` with the volumes make-demo-volume
    // writes for each entry of demoRuns (its options before the folder), and
    // the window asking chooser and notifier (by default dialogs that never
    // ask).
    void StartWithDemoVolumes(const std::string& name,
                              const std::vector<std::vector<std::string>>& demoRuns,
                              std::unique_ptr<IFileChooser> chooser = nullptr,
                              std::unique_ptr<INotifier> notifier = nullptr);
    void TearDown() override;

    [[nodiscard]] TVSMode& View() { return window_->View(); }
    // Loads a volume of the folder.
    void Load(const std::string& volume);

    std::optional<ScopedEnvironment> library_;
    std::string folder_;
    std::unique_ptr<TDlgVsView> window_;
};

}  // namespace quadrel::testing
