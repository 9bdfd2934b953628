#pragma once
// A test that cannot run on this machine, for want of a driver or a built
// library: on a developer's machine it is skipped; where CI is "true" it fails
// with the reason, since a skip there would let the run pass what it never
// tested.

#include <cstdlib>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quadrel::test {

// Call from SetUp (or a helper SetUp calls), then return: the test's body does
// not run either way.
inline void SkipOrFailUnderCi(const std::string& reason)
{
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") {
        GTEST_FAIL() << reason << " (CI=true: a test that cannot run fails the run)";
    }
    GTEST_SKIP() << reason;
}

}  // namespace quadrel::test
