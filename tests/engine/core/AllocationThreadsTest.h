#pragma once
// The fixture of the allocation-failure tests: no engine before and after each
// test, and the engine's thread count (QUADREL_THREADS, read when an engine is
// made) set to the test's parameter for its lifetime, so every failure table runs
// on the calling thread alone and with workers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/EngineStateTest.h"

namespace quadrel::test {

class AllocationThreadsTest : public EngineStateTest,
                              public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv(kVariable)) {
            saved_ = old;
        }
        ASSERT_EQ(setenv(kVariable, std::to_string(GetParam()).c_str(), 1), 0);
        EngineStateTest::SetUp();
    }
    void TearDown() override
    {
        EngineStateTest::TearDown();
        if (saved_) {
            setenv(kVariable, saved_->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }

private:
    static constexpr const char* kVariable = "QUADREL_THREADS";
    std::optional<std::string> saved_;
};

// The thread counts every table runs on: the calling thread alone, and two
// workers beside it.
inline const auto kAllocationThreadCounts = ::testing::Values(int32_t{1}, int32_t{3});

}  // namespace quadrel::test
