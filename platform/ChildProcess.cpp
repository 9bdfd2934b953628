/*
 * Runs an outside program to its end or to a deadline. Run prepares the child's streams and signal
 * state through SpawnSetup, spawns the program, then polls it without blocking, so that one loop
 * can watch both the child and the clock. A normal end goes through ResultOfStatus; the paths that
 * kill the child also call Reap, so that it does not stay behind as a zombie.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace quadrel {

namespace {

// Spawn attributes and file actions, destroyed on every path.
class SpawnSetup {
public:
    SpawnSetup()
    {
        // Each result is remembered, because the destructor may destroy only what was initialised.
        actionsReady_ = posix_spawn_file_actions_init(&actions_) == 0;
        attributesReady_ = posix_spawnattr_init(&attributes_) == 0;
    }
    ~SpawnSetup()
    {
        if (actionsReady_) {
            posix_spawn_file_actions_destroy(&actions_);
        }
        if (attributesReady_) {
            posix_spawnattr_destroy(&attributes_);
        }
    }
    // A copy would destroy the same spawn objects twice.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Standard input, output and error on /dev/null; default signal
    // dispositions in the child.
    [[nodiscard]] bool Prepare()
    {
        if (!actionsReady_ || !attributesReady_) {
            return false;
        }
        if (posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
                0 ||
            posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY,
                                             0) != 0 ||
            posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY,
                                             0) != 0) {
            return false;
        }
        sigset_t defaults;
        sigemptyset(&defaults);
        // Ignored signals stay ignored across exec, while caught ones fall back to their defaults;
        // these two are reset in case the parent ignores them.
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGXFSZ);
        // The blocked-signal mask is inherited as well, so the child starts with an empty one.
        sigset_t noMask;
        sigemptyset(&noMask);
        // The two sets take effect only because the flags name them.
        return posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
               posix_spawnattr_setsigmask(&attributes_, &noMask) == 0 &&
               posix_spawnattr_setflags(&attributes_,
                                        POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    }

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

ChildProcess::Result ResultOfStatus(int status)
{
    // WEXITSTATUS means something only after WIFEXITED: exit(3) gives {Exited, 3}. The waits here
    // do not ask for stopped children, so what remains is death by a signal.
    if (WIFEXITED(status)) {
        return {ChildProcess::Outcome::Exited, WEXITSTATUS(status)};
    }
    return {ChildProcess::Outcome::Signalled, -1};
}

// Blocks until the child is reaped (after a kill it ends promptly).
void Reap(pid_t child)
{
    int status = 0;
    // An interrupted wait is repeated; any other error ends the loop.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

ChildProcess::Result ChildProcess::Run(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds timeout)
{
    SpawnSetup setup;
    if (program.empty() || !setup.Prepare()) {
        return {};
    }
    std::vector<std::string> words;
    // argv points into these strings, so words must be complete before the first pointer is taken:
    // growing the vector later could move short strings and leave the pointers dangling.
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // posix_spawn finds the end of argv by this null pointer.
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), setup.Actions(), setup.Attributes(), argv.data(),
                    environ) != 0) {
        return {};
    }

    // Poll with a short, growing pause: the programs run for a while, and a
    // pause of at most 20 ms keeps the wait cheap and the answer prompt.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Doubling gives pauses of 1, 2, 4, 8, 16, then 20 ms, where the cap holds.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs. Polling comes before the deadline check,
        // so even a zero timeout looks at the child once.
        const pid_t reaped = waitpid(child, &status, WNOHANG);
        if (reaped == child) {
            return ResultOfStatus(status);
        }
        if (reaped < 0 && errno != EINTR) {
            // The child cannot be waited for; make sure it does not outlive us.
            kill(child, SIGKILL);
            Reap(child);
            return {Outcome::Signalled, -1};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // A child that ended since the poll is still unreaped, so its process number cannot
            // have been reused; the result is TimedOut all the same.
            kill(child, SIGKILL);
            Reap(child);
            return {Outcome::TimedOut, -1};
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

}  // namespace quadrel
