/*
 * Reduces a set-up and its image to plain numbers, testing the image first, so a missing one is
 * reported before a bad range.
 */
#include "engine/measure/AutoOutlineRange.h"

#include <optional>

#include "engine/exceptions/qexException.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

AutoOutlineRange ReadAutoOutlineRange(const MeasureSetup& setup, const MeasureImage& image,
                                      size_t points)
{
    if (image.Pixels == nullptr || image.Width < 1 || image.Height < 1) {
        throw qex::qexNullPoint();
    }
    const char axis = setup.Orientation.First == kRowOrientationCode ? 'X' : 'Y';
    const std::optional<int32_t> start = TruncToInt32(axis == 'X' ? setup.BoxX0 : setup.BoxY0);
    const std::optional<int32_t> end = TruncToInt32(axis == 'X' ? setup.BoxX1 : setup.BoxY1);
    const std::optional<int32_t> count = TruncToInt32(static_cast<double>(points));
    // Tests for presence, so a coordinate of 0 passes.
    if (!start || !end || !count) {
        throw qex::qexInvalidArgument();
    }
    // Both sides are widened before multiplying: 50,000 x 50,000 gives 2,500,000,000 bytes, which
    // int32 cannot hold.
    return {axis, *start, *end, *count,
            static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)};
}

}  // namespace quadrel
