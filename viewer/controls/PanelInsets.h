#pragma once
// How far a panel's contents sit inside its edges.

#include <cstdint>

#include "viewer/controls/PanelStyle.h"

namespace quadrel {

// Per side: the border width, plus the bevel width once for an outer bevel and
// once more for an inner bevel.
[[nodiscard]] int32_t PanelInset(const PanelFrameStyle& style);

// Per side, the window border drawn around the panel: none; 1 pixel for a
// single border; 2 pixels (a sunken edge) for a single border with the 3D look.
[[nodiscard]] int32_t WindowBorderWidth(PanelBorderStyle borderStyle, bool look3D);

}  // namespace quadrel
