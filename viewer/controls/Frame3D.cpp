/*
 * Draws nested bevel rings by painting four edges and then moving rect inward, so the caller gets
 * back the area left for content.
 */
#include "viewer/controls/Frame3D.h"

namespace quadrel {

void Frame3D(QPainter& painter, PixelRect& rect, const QColor& topLeft, const QColor& bottomRight,
             int32_t width)
{
    for (int32_t ring = 0; ring < width; ++ring) {
        const int32_t ringWidth = rect.Width();
        const int32_t ringHeight = rect.Height();
        // Only the painting is skipped; rect still shrinks, so 2 by 2 with width 2 ends at -2 by
        // -2.
        if (ringWidth > 0 && ringHeight > 0) {
            painter.fillRect(rect.left, rect.top, ringWidth - 1, 1, topLeft);
            painter.fillRect(rect.left, rect.top, 1, ringHeight - 1, topLeft);
            painter.fillRect(rect.right - 1, rect.top, 1, ringHeight, bottomRight);
            painter.fillRect(rect.left, rect.bottom - 1, ringWidth, 1, bottomRight);
        }
        rect.left += 1;
        rect.top += 1;
        rect.right -= 1;
        rect.bottom -= 1;
    }
}

}  // namespace quadrel
