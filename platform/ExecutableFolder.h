#pragma once
// The folder that holds the running executable, read from /proc/self/exe, so
// that companion libraries are found beside the program whatever the current
// directory is.

#include <string>

namespace quadrel {

// The folder without a trailing slash; empty when the link cannot be read.
[[nodiscard]] std::string ExecutableFolder();

}  // namespace quadrel
