#pragma once
// Runs brisca's scripted mode on the real virtual-scan library, on Qt's
// offscreen platform or on a virtual X display through xvfb-run.

#include <ostream>
#include <string>
#include <vector>

#include "tests/viewer/ProgramRun.h"

namespace quadrel::testing {

struct ScriptedPlatform {
    const char* name;
    bool xvfb;
};

void PrintTo(const ScriptedPlatform& platform, std::ostream* out);

// Why the platform cannot run here; empty when it can.
[[nodiscard]] std::string MissingPlatform(const ScriptedPlatform& platform);

// brisca with the arguments, the library and runtimeFolder as its
// XDG_RUNTIME_DIR.
[[nodiscard]] ProgramResult RunScripted(const ScriptedPlatform& platform,
                                        const std::string& library,
                                        const std::string& runtimeFolder,
                                        std::vector<std::string> arguments);

}  // namespace quadrel::testing
