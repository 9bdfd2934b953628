#pragma once
// The message for a load of the view control that did not end with the
// volume shown: it names the file, says what refused it and why, and whether
// the volume on screen was kept.

#include <optional>
#include <string>

#include "viewer/view/LoadOutcome.h"

namespace quadrel {

// Empty when the volume is shown. libraryFailure: why the virtual-scan
// library was not loaded, as the binding says it.
[[nodiscard]] std::optional<std::string> LoadFailureText(const std::string& path,
                                                         const LoadOutcome& outcome,
                                                         const std::string& libraryFailure);

}  // namespace quadrel
