#pragma once
// Where a tile draws the label of its scale bar. Its place is right below the
// bar; a long bar would put it below the image, off the tile or over the
// slice counter in the tile's bottom-right corner. The label then moves up
// just as far as it must: inside the tile, and above the counter where the
// two share columns, so that both stay readable.

#include <cstdint>
#include <optional>

#include "viewer/controls/PixelRect.h"

namespace quadrel {

// label: the label's box (outline included) at its place below the bar;
// counter: the counter's box, none while the texts are hidden. Returns the
// top row of the label's box, never above row 0.
[[nodiscard]] int32_t ScaleLabelTop(const PixelRect& label, const std::optional<PixelRect>& counter,
                                    int32_t tileHeight);

}  // namespace quadrel
