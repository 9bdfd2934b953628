// Loading the virtual-scan library: where it is looked for, what a missing
// library or a library without Msg2DPool leaves behind, the log switch, and
// every sender run without a library.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/viewer/support/BindingTestSupport.h"

namespace quadrel::testing {
namespace {

constexpr const char* kFailLine = "[Error] Dll Load Fail!!!]";

struct LoadOutcome {
    std::vector<std::string> log;
    std::string standardError;
    std::string loadFailure;
    bool loaded = false;
    bool hasImages = false;
};

LoadOutcome Load(const std::optional<std::string>& libraryPath)
{
    const std::string logPath = TemporaryPath("load");
    LoadOutcome outcome;
    {
        const ScopedEnvironment library("BRISCA_SWEEPCAST", libraryPath);
        const ScopedEnvironment log("BRISCA_MSG_LOG", logPath);
        ::testing::internal::CaptureStderr();
        TVSMDllWrapper binding(true);
        outcome.standardError = ::testing::internal::GetCapturedStderr();
        outcome.loaded = binding.IsLoaded();
        outcome.loadFailure = binding.LoadFailure();
        outcome.hasImages = binding.Images() != nullptr;
    }
    outcome.log = ReadLines(logPath);
    std::remove(logPath.c_str());
    return outcome;
}

// A failure says on stderr, after the fail line, why: the file the variable
// names and what the loader said of it, or that the file has no entry.
TEST(BindingLoadTest, LibrariesThatCannotServeLeaveTheBindingWithoutBuffers)
{
    struct Case {
        const char* name;
        std::optional<std::string> path;
        bool loaded;
        std::vector<std::string> log;
        std::string loadFailure;
    };
    const std::string noEntry(BRISCA_NO_ENTRY_LIBRARY);
    const Case cases[] = {
        {"missing file",
         std::string("/nonexistent/libsweepcast.so"),
         false,
         {kFailLine, "DLL Free"},
         "the virtual-scan library that BRISCA_SWEEPCAST names cannot be loaded "
         "(/nonexistent/libsweepcast.so: cannot open shared object file: No such file or "
         "directory)"},
        {"no Msg2DPool",
         noEntry,
         false,
         {kFailLine, "DLL Free"},
         "the virtual-scan library " + noEntry + " has no entry Msg2DPool"},
        {"fake by variable",
         std::string(BRISCA_FAKE_SWEEPCAST),
         true,
         {"[Comment] Dll Load Success!!!]", "[Msg] ICM_INIT_VIRTUALSCAN", "DLL Free"},
         ""},
        // Without the variable the library beside the test program is loaded:
        // the build puts a copy of the fake there.
        {"beside the executable",
         std::nullopt,
         true,
         {"[Comment] Dll Load Success!!!]", "[Msg] ICM_INIT_VIRTUALSCAN", "DLL Free"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadOutcome outcome = Load(c.path);
        EXPECT_EQ(outcome.loaded, c.loaded);
        EXPECT_EQ(outcome.hasImages, c.loaded);
        EXPECT_EQ(outcome.log, c.log);
        EXPECT_EQ(outcome.loadFailure, c.loadFailure);
        EXPECT_EQ(outcome.standardError,
                  c.loaded ? "" : std::string(kFailLine) + " " + c.loadFailure + "\n");
    }
}

TEST(BindingLoadTest, NoLogFileWithoutTheVariable)
{
    const std::string logPath = TemporaryPath("nolog");
    {
        const ScopedEnvironment library("BRISCA_SWEEPCAST", std::string(BRISCA_FAKE_SWEEPCAST));
        const ScopedEnvironment log("BRISCA_MSG_LOG", std::nullopt);
        TVSMDllWrapper binding(true);
        binding.SendInitMSV();
    }
    EXPECT_FALSE(std::ifstream(logPath).good());
}

TEST(BindingLoadTest, WithoutTheLoadFlagNothingIsLoadedOrSent)
{
    FakeLibraryControl fake;
    fake.Reset(DefaultScript());
    const ScopedEnvironment library("BRISCA_SWEEPCAST", std::string(BRISCA_FAKE_SWEEPCAST));
    TVSMDllWrapper binding(false);
    EXPECT_FALSE(binding.IsLoaded());
    EXPECT_EQ(binding.Images(), nullptr);
    binding.SendInitMSV();
    EXPECT_TRUE(fake.Calls().empty());
}

TEST(BindingLoadTest, EverySenderRunsWithoutALibrary)
{
    const ScopedEnvironment library("BRISCA_SWEEPCAST",
                                    std::string("/nonexistent/libsweepcast.so"));
    ::testing::internal::CaptureStderr();
    TVSMDllWrapper binding(true);
    static_cast<void>(::testing::internal::GetCapturedStderr());
    ASSERT_FALSE(binding.IsLoaded());
    for (const SenderCase& sender : AllSenderCases()) {
        SCOPED_TRACE(sender.name);
        PrimeRequest(binding);
        const Words primed = WordsOf(binding.Request());
        sender.send(binding);
        // A sender that needs an image buffer sends nothing and sets nothing;
        // every other one leaves the words of its last message.
        EXPECT_EQ(WordsOf(binding.Request()), sender.needsBuffer ? primed : sender.calls.back());
        EXPECT_EQ(binding.Request().Ptr, nullptr);
        EXPECT_EQ(binding.Reply().Ptr != nullptr, sender.ownReplyBuffer);
        EXPECT_EQ(binding.Reply().Result, 0);
    }
    EXPECT_EQ(binding.SendGetImage(0, 0), nullptr);
    EXPECT_EQ(binding.SendGetOHImage(), nullptr);
    const SentImage vct = binding.SendGetVCTImage();
    EXPECT_EQ(vct.image, nullptr);
    EXPECT_EQ(vct.result, 0);
    EXPECT_EQ(binding.SendExecute(0), 1);
    EXPECT_EQ(binding.SendGetMMPerPixel(), 0.0);
}

}  // namespace
}  // namespace quadrel::testing
