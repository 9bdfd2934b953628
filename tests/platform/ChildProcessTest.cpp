// Starting a program by its full path with a deadline: its exit status, a
// program that cannot be started, one that is not looked up on PATH, and a
// hanging one that is killed and reaped when the deadline passes.
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/PrivateTempFolder.h"

namespace quadrel {
namespace {

using namespace std::chrono_literals;

const std::string kFakes = QUADREL_FAKE_DECOMP_DIR;

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// child can open it.
void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, so a missing output shows up as a failed
// comparison.
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

struct RunCase {
    const char* Name;
    std::string Program;
    std::vector<std::string> Arguments;
    // ExitCode counts only with Exited; a program that never started is expected to report -1.
    ChildProcess::Outcome How;
    int ExitCode;
};

TEST(ChildProcessTest, OutcomesOfPrograms)
{
    const PrivateTempFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const std::string input = folder.FilePath("in");
    const std::string output = folder.FilePath("out");
    WriteBytes(input, {0, 'a', 'b', 'c'});
    // Only the first case writes the output. The next two are turned away for their arguments with
    // status 2, one for a missing path and one because "x" is not a number, and the last two never
    // start.
    const std::vector<RunCase> cases{
        {"expands", kFakes + "/wdecomp", {input, output}, ChildProcess::Outcome::Exited, 0},
        {"wrong argument count", kFakes + "/wdecomp", {input}, ChildProcess::Outcome::Exited, 2},
        {"lwdecomp needs three sizes", kFakes + "/lwdecomp", {input, output, "1", "x", "3"},
         ChildProcess::Outcome::Exited, 2},
        {"missing program", kFakes + "/nothing-here", {}, ChildProcess::Outcome::StartFailed, -1},
        {"empty program", "", {}, ChildProcess::Outcome::StartFailed, -1},
    };
    for (const RunCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const ChildProcess::Result result =
            ChildProcess::Run(testCase.Program, testCase.Arguments, 5s);
        EXPECT_EQ(result.How, testCase.How);
        EXPECT_EQ(result.ExitCode, testCase.ExitCode);
    }
    EXPECT_EQ(ReadBytes(output), (std::vector<char>{'a', 'b', 'c'}));
}

TEST(ChildProcessTest, ProgramIsNotLookedUpOnPath)
{
    const char* oldPath = std::getenv("PATH");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldPath != nullptr ? oldPath : "";
    ASSERT_EQ(setenv("PATH", kFakes.c_str(), 1), 0);
    const ChildProcess::Result result = ChildProcess::Run("wdecomp", {"a", "b"}, 5s);
    // PATH is put back before the outcome is checked, so a failed check cannot affect later tests.
    ASSERT_EQ(setenv("PATH", saved.c_str(), 1), 0);
    EXPECT_EQ(result.How, ChildProcess::Outcome::StartFailed);
}

TEST(ChildProcessTest, HangingProgramIsKilledAndReapedAtTheDeadline)
{
    const PrivateTempFolder folder;
    ASSERT_TRUE(folder.IsReady());
    const std::string input = folder.FilePath("in");
    WriteBytes(input, {3});
    const auto start = std::chrono::steady_clock::now();
    const ChildProcess::Result result =
        ChildProcess::Run(kFakes + "/wdecomp", {input, folder.FilePath("out")}, 300ms);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.How, ChildProcess::Outcome::TimedOut);
    EXPECT_GE(elapsed, 300ms);
    // The upper limit leaves slow machines some room, yet shows that the call did not wait for the
    // child to end by itself.
    EXPECT_LT(elapsed, 3s);
    // Nothing is left to wait for: the child was reaped.
    int status = 0;
    // With -1 this asks about any child of the test process, so it holds only if no other test
    // leaves a child behind.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace quadrel
