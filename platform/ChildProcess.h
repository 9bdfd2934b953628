#pragma once
// Starting one outside program and waiting for it with a deadline. The
// program is given by its full path (never looked up on PATH, never run
// through a shell); its standard streams read from and write to /dev/null.
// A program that outlives the deadline is killed and reaped, so no child is
// ever left behind.

#include <chrono>
#include <string>
#include <vector>

namespace quadrel {

class ChildProcess {
public:
    enum class Outcome {
        Exited,       // the program ended by itself; ExitCode holds its status
        Signalled,    // the program was ended by a signal it did not catch
        TimedOut,     // the deadline passed; the program was killed and reaped
        StartFailed,  // the program could not be started
    };

    struct Result {
        Outcome How = Outcome::StartFailed;
        int ExitCode = -1;
    };

    // Runs `program` with argv = {program, arguments...} and waits at most
    // `timeout` for it to end.
    [[nodiscard]] static Result Run(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    std::chrono::milliseconds timeout);
};

}  // namespace quadrel
