#pragma once
// The first cut of the automatic contour search: which pixels look like the
// structure the reference box holds. The structure is the region of one value
// on the centre line inside the range, brighter or darker than the ground
// around the box; a bright reflector or a neighbour beside the box, or a ground
// that brightens with depth, moves neither estimate far, as both are medians.

#include <cstdint>
#include <span>

#include "engine/measure/LogAStages.h"

namespace quadrel {

// On a box mean of the image with the half-width of the axis and the span end - start (Y: 2
// up to a span of 20, 3 up to 40, else 7; X: 3 up to 25, 5 up to 50, else 9; ends mirrored by
// MirrorIndexEven): the inside is the median of the centre line (column width / 2 for 'Y',
// row height / 2 for 'X') over the middle half of the range, the ground the median of the
// ring 4 to 12 pixels outside the reference box. Unless they differ by at least 8 grey
// levels and twice the ring's robust spread (1.4826 x its median absolute deviation), the
// image holds no structure there: false, the image untouched. Otherwise the image becomes 255
// where a 5 x 5 box mean (smoothed less, so that a neighbour a few pixels away stays apart)
// lies on the inside's side of the level midway between the two, 0 elsewhere; true.
// qexInvalidArgument when the sizes do not describe the image.
[[nodiscard]] bool MarkStructure(const LogAStageInput& input, std::span<uint8_t> image);

}  // namespace quadrel
