/*
 * Works out a self-sizing panel's bounds once a control docks into it, moving at most one edge.
 */
#include "viewer/controls/PanelDockRule.h"

namespace quadrel {

PixelRect BoundsForDockedClient(const PixelRect& panel, PanelAlign align, bool autoSize,
                                DockClientSize client)
{
    if (!autoSize) {
        return panel;
    }
    PixelRect bounds = panel;
    const bool alongTopOrBottom = align == PanelAlign::Top || align == PanelAlign::Bottom;
    const bool alongLeftOrRight = align == PanelAlign::Left || align == PanelAlign::Right;
    // Only a zero size triggers growth, so a panel already opened by one client keeps its size
    // when another docks.
    if (alongTopOrBottom && panel.Height() == 0) {
        // With top and bottom both 100 and a client 20 high, bottom alignment gives 80 to 100,
        // otherwise 100 to 120.
        if (align == PanelAlign::Bottom) {
            bounds.top -= client.height;
        } else {
            bounds.bottom += client.height;
        }
    } else if (alongLeftOrRight && panel.Width() == 0) {
        if (align == PanelAlign::Right) {
            bounds.left -= client.width;
        } else {
            bounds.right += client.width;
        }
    }
    return bounds;
}

}  // namespace quadrel
