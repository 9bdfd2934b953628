#pragma once
// Runs the brisca program as a child process for the program-level tests:
// arguments and extra environment in, exit code and captured output out.

#include <sys/types.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quadrel::testing {

struct ProgramResult {
    std::optional<int> exitCode;  // empty: killed after the time limit or by a signal
    std::string out;
    std::string err;
};

// A started child whose output goes to files in the test's temporary folder.
class ProgramRun {
public:
    // environment: "NAME=value" entries added to (or replacing) the test's
    // own; a bare "NAME" takes that variable away.
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    [[nodiscard]] pid_t Pid() const { return pid_; }
    [[nodiscard]] bool Running();
    // What the child wrote to standard error so far.
    [[nodiscard]] std::string ErrorsSoFar() const;
    // Waits for the exit, killing the child after the limit.
    ProgramResult Wait(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string outPath_;
    std::string errPath_;
};

// A copy of program in the test's temporary folder under a name of this test
// process's own, made once per program: the program's one-window check looks
// for its executable's name, so other runs of the program on the machine do
// not count for the copy.
[[nodiscard]] const std::string& ProgramUnderOwnName(const std::string& program);

// Runs to the end (at most 60 s).
[[nodiscard]] ProgramResult RunProgram(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment);

// The BMP's width and height and its pixel at (x, y) counted from the top,
// as red, green, blue; empty sizes for a file that is not a 24-bit BMP.
struct BmpPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;

    [[nodiscard]] bool Load(const std::string& path);
    [[nodiscard]] std::array<uint8_t, 3> Rgb(int32_t x, int32_t y) const;
};

}  // namespace quadrel::testing
