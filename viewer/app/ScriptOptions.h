#pragma once
// The command line of the program's scripted mode:
//   brisca --load F [--layout CxR] [--plane A|B|C] [--next-page N] [--oh]
//          [--oblique X0,Y0,X1,Y1] [--screenshot out.bmp] [--quit]
//   brisca --help
// Without options the program starts empty and waits for the user.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "viewer/binding/ObliqueEndPoints.h"

namespace quadrel {

struct ScriptOptions {
    std::optional<std::string> load;
    std::optional<int32_t> columns;
    std::optional<int32_t> rows;
    std::optional<int32_t> plane;  // 0, 1, 2 for A, B, C
    int32_t nextPages = 0;
    bool oh = false;
    // The oblique view with a line between two image points.
    std::optional<ObliqueEndPoints> obliqueLine;
    std::optional<std::string> screenshot;
    bool quit = false;
};

struct ParsedScript {
    std::optional<ScriptOptions> options;
    std::string error;  // why the line was refused
};

// The arguments after the program name.
[[nodiscard]] ParsedScript ParseScriptOptions(std::span<const std::string> arguments);

// What --help prints.
[[nodiscard]] std::string ScriptUsage();

// The arguments ask for the usage (--help anywhere).
[[nodiscard]] bool AsksForHelp(std::span<const std::string> arguments);
// The arguments make a batch run (--screenshot or --quit anywhere), which
// runs beside an open viewer; only a run that is to stay open as the user's
// window is one per user.
[[nodiscard]] bool IsBatchRun(std::span<const std::string> arguments);

}  // namespace quadrel
