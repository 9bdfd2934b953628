#pragma once
// How the view control's load of a volume file ended.

#include <cstdint>

#include "sweepcast/msg2d.h"

namespace quadrel {

enum class LoadStage {
    Shown,           // loaded, set up and rendered
    NoLibrary,       // the virtual-scan library is missing; nothing was sent
    Refused,         // the library refused the file
    NotDisplayable,  // the file loaded but the library could not prepare its views
};

struct LoadOutcome {
    LoadStage stage = LoadStage::Shown;
    // The library's answer that ended the load; ERR_OK when shown.
    int32_t code = static_cast<int32_t>(ERR_OK);
    // Refused only: the volume shown before is still shown and usable.
    bool previousKept = false;

    // True when the volume is shown.
    explicit operator bool() const { return stage == LoadStage::Shown; }
};

}  // namespace quadrel
