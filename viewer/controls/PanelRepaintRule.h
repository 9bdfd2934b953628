#pragma once
// What a panel repaints when its window moves or changes size. A full
// repaint, or a caption (which is centred and so moves), repaints the whole
// panel. Otherwise only the frame strips that a size change disturbs are
// repainted: the strip of w + 1 columns inside the right edge when the width
// changed and of w + 1 rows inside the bottom edge when the height changed,
// w being the border plus bevel widths. The strips stand at the nearer of the
// old and new edges: after growing, the old frame lines are now inside and
// must go; after shrinking, the new frame lines must be drawn. The area a
// window gains is painted anyway.

#include <cstdint>
#include <vector>

#include "viewer/controls/PanelStyle.h"
#include "viewer/controls/PixelRect.h"

namespace quadrel {

struct PanelRepaint {
    bool whole = false;
    std::vector<PixelRect> strips;

    friend bool operator==(const PanelRepaint&, const PanelRepaint&) = default;
};

struct PanelSize {
    int32_t width = 0;
    int32_t height = 0;
};

[[nodiscard]] PanelRepaint PanelRepaintAfterMove(const PanelFrameStyle& style, bool fullRepaint,
                                                 bool hasCaption, PanelSize oldSize,
                                                 PanelSize newSize);

}  // namespace quadrel
