/*
 * Starts a program with posix_spawn, sends its two output streams to temporary files and turns its
 * end into an exit code and two strings. The constructor starts the child; Running and Wait poll
 * it with waitpid, and both record in one flag that it has been reaped, which the destructor reads
 * before it kills what is left. The files live as long as the object, so output can be read while
 * the child still runs. A small BMP reader for checking screenshots stands beside this.
 */
#include "tests/viewer/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

extern char** environ;

namespace quadrel::testing {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string OutputPath(const char* kind)
{
    static std::atomic<int> counter{0};
    return ::testing::TempDir() + "/brisca-run-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + "." + kind;
}

}  // namespace

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment)
    : outPath_(OutputPath("out")), errPath_(OutputPath("err"))
{
    // Keyed by name so that a later entry replaces an earlier one and no variable reaches the
    // child twice. The name ends at the first '=', so a value may contain more of them.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        variables[text.substr(0, text.find('='))] = text;
    }
    for (const std::string& text : environment) {
        if (text.find('=') == std::string::npos) {
            variables.erase(text);
        } else {
            variables[text.substr(0, text.find('='))] = text;
        }
    }
    std::vector<std::string> envTexts;
    for (const auto& [name, text] : variables) {
        envTexts.push_back(text);
    }
    // The pointers lead into the strings of envTexts, so that vector must be complete before the
    // first one is taken and must outlive the spawn call. The same holds for argTexts and argv.
    std::vector<char*> envp;
    for (std::string& text : envTexts) {
        envp.push_back(text.data());
    }
    // The spawn call takes no counts; a null pointer ends each of the two arrays.
    envp.push_back(nullptr);
    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argTexts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // These opens are carried out in the child, so the streams of the test itself stay as they
    // are.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Failure comes back as a nonzero return value. The pid is then set to -1, which makes
    // Running, Wait and the destructor leave the process calls alone.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << program;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ProgramRun::~ProgramRun()
{
    // A reaped pid may already belong to another process, so it must not be signalled. The waitpid
    // after the kill keeps a zombie from staying behind.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::remove(outPath_.c_str());
    std::remove(errPath_.c_str());
}

bool ProgramRun::Running()
{
    if (pid_ <= 0 || reaped_) {
        return false;
    }
    int status = 0;
    // With WNOHANG the call returns 0 while the child runs and its pid once it has ended. That
    // second answer comes only once, hence the flag.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
    }
    return true;
}

const std::string& ProgramUnderOwnName(const std::string& program)
{
    static std::map<std::string, std::string> copies;
    // The copy is made only when the key is new. References to map elements stay valid as others
    // are added, so the returned one can be kept.
    auto [found, added] = copies.try_emplace(program);
    if (added) {
        found->second = ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" +
                        std::filesystem::path(program).filename().string();
        std::filesystem::copy_file(program, found->second,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return found->second;
}

std::string ProgramRun::ErrorsSoFar() const
{
    return ReadAll(errPath_);
}

ProgramResult ProgramRun::Wait(std::chrono::milliseconds limit)
{
    ProgramResult result;
    if (pid_ <= 0) {
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (!reaped_) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            reaped_ = true;
            // Marks the run as stopped at the limit, so that the exit code stays empty.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal has no exit code either, and the optional stays empty.
    if (status != -1 && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = ReadAll(outPath_);
    result.err = ReadAll(errPath_);
    return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment)
{
    ProgramRun run(program, arguments, environment);
    return run.Wait(std::chrono::seconds(60));
}

bool BmpPicture::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // Puts four bytes together with the lowest first: 0x80 0x02 0x00 0x00 gives 640. It does no
    // range check, so it is called only after the size test below.
    const auto read32 = [this](size_t at) {
        uint32_t value = 0;
        for (size_t index = 0; index < 4; ++index) {
            value |= static_cast<uint32_t>(bytes[at + index]) << (8 * index);
        }
        return static_cast<int32_t>(value);
    };
    // The size is tested first, since the other conditions index into the bytes.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24) {
        return false;
    }
    width = read32(18);
    height = read32(22);
    // Rows are padded to a multiple of four bytes: at width 5, 15 bytes of pixels become 16.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // Requiring a positive height leaves only pictures stored from the bottom row up, which Rgb
    // relies on. A 5 x 2 picture needs 54 + 2 * 16 = 86 bytes.
    return width > 0 && height > 0 && bytes.size() >= 54 + row * static_cast<size_t>(height);
}

std::array<uint8_t, 3> BmpPicture::Rgb(int32_t x, int32_t y) const
{
    const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // Needs a successful Load and a position inside the picture. In a 5 x 2 picture the top row, y
    // = 0, is stored last and begins at 54 + 16 * 1 = 70.
    const size_t at = 54 + row * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3;
    // Each pixel is stored as blue, green, red, so the order is turned round here.
    return {bytes[at + 2], bytes[at + 1], bytes[at]};
}

}  // namespace quadrel::testing
