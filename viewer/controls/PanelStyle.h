#pragma once
// How a bevelled panel is framed: the two bevels, the plain border between
// them and the window border around the whole panel.

#include <cstdint>

namespace quadrel {

enum class BevelCut { None, Lowered, Raised, Space };

enum class PanelBorderStyle { None, Single };

struct PanelFrameStyle {
    BevelCut bevelOuter = BevelCut::Raised;
    BevelCut bevelInner = BevelCut::None;
    int32_t bevelWidth = 1;   // pixels, each bevel
    int32_t borderWidth = 0;  // pixels, between the bevels, in the panel's colour
};

}  // namespace quadrel
