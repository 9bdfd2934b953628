/*
 * Turns a platform choice into a program, arguments and environment for RunProgram. Callers can
 * ask MissingPlatform first, since RunScripted does not check for xvfb-run itself.
 */
#include "tests/viewer/ScriptedProgram.h"

#include <cstdlib>

namespace quadrel::testing {

void PrintTo(const ScriptedPlatform& platform, std::ostream* out)
{
    *out << platform.name;
}

std::string MissingPlatform(const ScriptedPlatform& platform)
{
    if (platform.xvfb && std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        return "xvfb-run is not installed";
    }
    return {};
}

ProgramResult RunScripted(const ScriptedPlatform& platform, const std::string& library,
                          const std::string& runtimeFolder, std::vector<std::string> arguments)
{
    std::vector<std::string> environment{"BRISCA_SWEEPCAST=" + library,
                                         "XDG_RUNTIME_DIR=" + runtimeFolder};
    std::string program = BRISCA_PROGRAM;
    if (platform.xvfb) {
        // The program's path becomes an argument of the wrapper, giving "xvfb-run -a <program>
        // <arguments>". This has to happen before the next line overwrites the path.
        arguments.insert(arguments.begin(), {"-a", program});
        program = "/usr/bin/xvfb-run";
        environment.push_back("LSAN_OPTIONS=suppressions=" BRISCA_XVFB_LSAN_SUPPRESSIONS);
    } else {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }
    return RunProgram(program, arguments, environment);
}

}  // namespace quadrel::testing
