/*
 * Decides what a panel must repaint after a move or resize, taking the frame thickness from
 * PanelInset.
 */
#include "viewer/controls/PanelRepaintRule.h"

#include <algorithm>

#include "viewer/controls/PanelInsets.h"

namespace quadrel {

PanelRepaint PanelRepaintAfterMove(const PanelFrameStyle& style, bool fullRepaint, bool hasCaption,
                                   PanelSize oldSize, PanelSize newSize)
{
    PanelRepaint repaint;
    if (fullRepaint || hasCaption) {
        repaint.whole = true;
        return repaint;
    }
    const int32_t frame = PanelInset(style);
    // Without a frame there are no lines to erase or redraw.
    if (frame <= 0) {
        return repaint;
    }
    if (newSize.width != oldSize.width) {
        const int32_t edge = std::min(oldSize.width, newSize.width);
        // Growing from 100 to 120 wide with frame 3 gives columns 96 to 99, the right bound being
        // exclusive.
        repaint.strips.push_back(PixelRect{edge - frame - 1, 0, edge, newSize.height});
    }
    // If both sizes change, both strips are added and overlap in the corner.
    if (newSize.height != oldSize.height) {
        const int32_t edge = std::min(oldSize.height, newSize.height);
        repaint.strips.push_back(PixelRect{0, edge - frame - 1, newSize.width, edge});
    }
    return repaint;
}

}  // namespace quadrel
