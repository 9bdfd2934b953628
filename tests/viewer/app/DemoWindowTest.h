#pragma once
// The base of window tests in this process on the real virtual-scan library
// and engine: skipped while libsweepcast.so is not built; the binding is
// pointed at the built library, and a fresh folder holds the demo volumes
// that make-demo-volume writes (removed afterwards).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/viewer/support/BindingTestSupport.h"

namespace quadrel::testing {

class DemoWindowTest : public ::testing::Test {
protected:
    // Call from SetUp: the folder named `name` with the demo volumes written
    // with demoOptions.
    void StartWithDemoVolumes(const std::string& name, std::vector<std::string> demoOptions);
    void TearDown() override;

    std::optional<ScopedEnvironment> library_;
    std::string folder_;
};

}  // namespace quadrel::testing
