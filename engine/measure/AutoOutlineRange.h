#pragma once
// What the two automatic outline algorithms read from their set-up and source
// image: the axis letter ('X' for the first orientation code 131074, else 'Y'),
// the reference range along it (the box's x pair for 'X', its y pair for 'Y',
// truncated) and the number of points wanted.

#include <cstddef>
#include <cstdint>

#include "engine/measure/MeasureImage.h"
#include "engine/measure/MeasureSetup.h"

namespace quadrel {

inline constexpr int32_t kRowOrientationCode = 131074;

struct AutoOutlineRange {
    char axis = 'Y';
    int32_t start = 0;
    int32_t end = 0;
    int32_t points = 0;
    // The source's width x height bytes.
    size_t imageBytes = 0;
};

// Raises qexNullPoint for a missing image or a side below 1, qexInvalidArgument when the
// range or the point count is no int32.
[[nodiscard]] AutoOutlineRange ReadAutoOutlineRange(const MeasureSetup& setup,
                                                    const MeasureImage& image, size_t points);

}  // namespace quadrel
