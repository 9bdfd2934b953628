#pragma once
// Shared pieces of the binding tests: environment variables set for one test,
// the fake library's control functions, the log read back as lines, and the
// table of every sender with the words and log lines it must produce.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/SharedLibrary.h"
#include "tests/viewer/fake/FakeSweepcast.h"
#include "viewer/binding/TVSMDllWrapper.h"

namespace quadrel::testing {

// Sets (or, with no value, unsets) an environment variable until destroyed.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The fake library as the test sees it (the same loaded copy the binding uses).
class FakeLibraryControl {
public:
    FakeLibraryControl();
    void Reset(const FakeSweepcastScript& script);
    [[nodiscard]] std::vector<FakeSweepcastCall> Calls() const;

private:
    SharedLibrary library_;
    FakeSweepcastResetFunction reset_ = nullptr;
    FakeSweepcastCallCountFunction count_ = nullptr;
    FakeSweepcastCallAtFunction callAt_ = nullptr;
};

// Result 1, plane size 300, reference 87.25 mm, 312.5 (mm x 1000) per pixel,
// no contour, slice ranges -10..10, -20..20, -30..30, end points 1, 2, 3, 4.
[[nodiscard]] FakeSweepcastScript DefaultScript();

[[nodiscard]] std::vector<std::string> ReadLines(const std::string& path);

// A unique file name under the test temporary folder.
[[nodiscard]] std::string TemporaryPath(const std::string& stem);

// The request words of one call.
struct Words {
    uint32_t msg = 0;
    int32_t cmd = 0;
    int32_t param0 = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;

    friend bool operator==(const Words&, const Words&) = default;
};

[[nodiscard]] Words WordsOf(const FakeSweepcastCall& call);
[[nodiscard]] Words WordsOf(const Msg2DRequest& request);

// Before each sender case the request holds Cmd kPrimedCmd and Param0..3
// kPrimedParams, so a word the sender does not set keeps that value.
inline constexpr int32_t kPrimedCmd = 77;
inline constexpr int32_t kPrimedParams[4] = {11, 12, 13, 14};
void PrimeRequest(TVSMDllWrapper& binding);

struct SenderCase {
    const char* name;
    std::function<void(TVSMDllWrapper&)> send;
    std::vector<Words> calls;
    std::vector<std::string> log;
    bool needsBuffer = false;     // sends nothing without the image buffers
    bool ownReplyBuffer = false;  // leaves the binding's own buffer in the reply's Ptr
};

[[nodiscard]] std::vector<SenderCase> AllSenderCases();

}  // namespace quadrel::testing
