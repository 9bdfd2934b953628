/*
 * Adds up the space that a panel's frame and window border take on each side.
 */
#include "viewer/controls/PanelInsets.h"

namespace quadrel {

int32_t PanelInset(const PanelFrameStyle& style)
{
    int32_t inset = style.borderWidth;
    // Border 2 and bevel width 1 with both bevels present give 4.
    if (style.bevelOuter != BevelCut::None) {
        inset += style.bevelWidth;
    }
    if (style.bevelInner != BevelCut::None) {
        inset += style.bevelWidth;
    }
    return inset;
}

int32_t WindowBorderWidth(PanelBorderStyle borderStyle, bool look3D)
{
    if (borderStyle == PanelBorderStyle::None) {
        return 0;
    }
    return look3D ? 2 : 1;
}

}  // namespace quadrel
