#pragma once
// Whether a traced outline follows an edge of the image. Where it does, the
// image changes across it, both sides read on a box mean wider than the speckle
// grain, and beyond the outline the structure does not come back. An outline
// that wanders through speckle has long stretches across which nothing changes;
// one that stops at a dark stripe through the structure, or runs along a narrow
// gap to more of the structure, has stretches beyond which the structure's
// level returns.

#include <cstdint>
#include <span>

#include "engine/maths/IntPoint2D.h"
#include "engine/measure/LogAStages.h"

namespace quadrel {

struct OutlineContrast {
    // The share (0 to 1) of the outline's pixels across which the image changes.
    double changing = 0.0;
    // The share of its pixels beyond which, past a gap, the structure's level returns.
    double bridged = 0.0;

    // Read on the source's 7 x 7 box mean along the closed outline's normal (from the pixels
    // 3 before and after each one): inside at 4 pixels, near outside at 4 and far outside at
    // 12, each averaged over the 9 outline pixels about it. The contrast is the inside level
    // (InsideLevel on the same mean, from the input's axis and range) against the median of the
    // near samples. A pixel changes where inside and near differ by 0.4 of the contrast and by
    // 3 times the speckle left on the samples; it is bridged where the far sample lies 0.4 of
    // the contrast past the near one toward the inside and within half the far samples'
    // median distance from the inside level. An outline of fewer than 8 pixels, or a contrast
    // below 8 grey levels, has neither share (both 0: nothing changes). qexInvalidArgument
    // when the sizes do not describe the source.
    [[nodiscard]] static OutlineContrast Of(std::span<const uint8_t> source,
                                            const LogAStageInput& input,
                                            std::span<const IntPoint2D> outline);
};

}  // namespace quadrel
