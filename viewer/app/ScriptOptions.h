#pragma once
// The command line of the program's scripted mode:
//   brisca --load F [--layout CxR] [--plane A|B|C] [--next-page N] [--oh]
//          [--oblique X0,Y0,X1,Y1] [--screenshot out.bmp] [--quit]
// Without options the program starts empty and waits for the user.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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

}  // namespace quadrel
