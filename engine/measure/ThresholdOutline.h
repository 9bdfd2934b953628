#pragma once
// The outline engine type 4 falls back on when its contour search answers
// false: the structure's outline traced in a thresholded copy of the image, or
// a refusal. It never answers a shape the image does not hold.

#include <vector>

#include "engine/maths/Point2D.h"
#include "engine/measure/AutoLogAWork.h"

namespace quadrel {

// Marks the structure the range lies on, brighter or darker than its ground (MarkStructure),
// keeps its region crossing the centre line between start and end, closed over speckle
// troughs and with its holes filled (KeepStructureRegion), and hands its boundary to the
// work's driver (TraceLogAContour, with its outline check on the image as it came). Raises
// qexInvalidArgument after one debug-log record when the range lies on no structure, no
// region crosses, the region touches the image's border or the driver finds no outline. The
// image is overwritten.
void TraceThresholdOutline(AutoLogAWork& work, const AutoLogAInput& input,
                           std::vector<Point2D>& out);

}  // namespace quadrel
