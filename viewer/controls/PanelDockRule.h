#pragma once
// How a panel that sizes itself (AutoSize) makes room for a control docked
// into it: a panel aligned to the top or bottom edge of its parent and still
// zero pixels high takes the client's height, a bottom-aligned one growing
// upward so that its bottom edge stays; a panel aligned left or right and
// still zero pixels wide takes the client's width, a right-aligned one
// growing to the left. Any other panel keeps its bounds.

#include "viewer/controls/PixelRect.h"

namespace quadrel {

enum class PanelAlign { None, Top, Bottom, Left, Right, Client };

struct DockClientSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The panel's bounds in its parent after the client docks.
[[nodiscard]] PixelRect BoundsForDockedClient(const PixelRect& panel, PanelAlign align,
                                              bool autoSize, DockClientSize client);

}  // namespace quadrel
