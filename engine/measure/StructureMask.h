#pragma once
// The first cut of the automatic contour search: which pixels look like the
// structure the range lies on. What holds at every key angle of a measurement
// decides it: the structure is the region of one value on the centre line
// inside the range, brighter or darker than the ground around the region found
// there; the box drawn on one section does not bound the others, so it takes
// no part. Levels are medians, so that a bright reflector, a neighbour or a
// ground that brightens with depth moves none far.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/measure/GreyPlane.h"
#include "engine/measure/LogAStages.h"

namespace quadrel {

// The structure's level: the median of the plane on the centre line (column width / 2 for
// 'Y', row height / 2 for 'X') over the middle half of the range; nothing when that part of
// the line lies off the plane.
[[nodiscard]] std::optional<double> InsideLevel(const GreyPlane& plane,
                                                const LogAStageInput& input);

// On a box mean of the image with the half-width of the axis and the span end - start (Y: 2
// up to a span of 20, 3 up to 40, else 7; X: 3 up to 25, 5 up to 50, else 9):
// 1. the inside is InsideLevel;
// 2. a first ground is the median of the pixels about the range (a span beyond its ends
//    along the axis, a span to each side) that lie well off the inside level, on the side
//    where most of them lie (too few: no structure);
// 3. a first region is the largest one crossing the centre line within the range on that
//    box mean, cut midway between the two;
// 4. the ground is the ring about that region, from the smoothing's reach plus 2 to plus 10
//    pixels out: the line through the medians of its upper and lower halves where that slope
//    with depth leaves a plainly smaller spread, else its median; unless the inside and the
//    ground differ by at least 8 grey levels and twice the ring's robust spread, on the first
//    ground's side, no structure;
// 5. the structure is cut where a box mean lies on the inside's side of the level midway
//    between the inside and the ground at its row: the least box mean from 5 x 5 up to
//    11 x 11 at which the ring's speckle stays 2.5 spreads clear of that level and the first
//    region's core's 1.5 (the widest when the core's never does), so that a neighbour a few
//    pixels away stays apart where the speckle allows; where the ring's never does, no
//    structure;
// 6. the cut's region crossing the range must keep off the image's border and within the
//    ring's outer reach of the first region, else no structure; the image becomes the cut,
//    255 on the inside's side and 0 elsewhere.
// No structure: false, the image untouched. qexInvalidArgument when the sizes do not describe
// the image.
[[nodiscard]] bool MarkStructure(const LogAStageInput& input, std::span<uint8_t> image);

}  // namespace quadrel
