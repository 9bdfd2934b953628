#pragma once
// A 3D frame of `width` one-pixel rings drawn inside rect, shrinking rect by
// width on every side. Each ring paints its top row (all but the last column)
// and left column (all but the last row) in topLeft, then its right column and
// bottom row in bottomRight; rect excludes its right column and bottom row.

#include <QColor>
#include <QPainter>
#include <cstdint>

#include "viewer/controls/PixelRect.h"

namespace quadrel {

void Frame3D(QPainter& painter, PixelRect& rect, const QColor& topLeft, const QColor& bottomRight,
             int32_t width);

}  // namespace quadrel
