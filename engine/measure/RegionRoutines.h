#pragma once
// Routines on the byte masks of the automatic contour search (width x height
// bytes, row 0 on top, 255 on the structure and 0 elsewhere): the filling of
// holes and the choice of the one region that is the structure.

#include <cstdint>
#include <span>

namespace quadrel {

// The band of an image along an axis: the rows ('Y') or columns ('X') from min(start, end)
// up to max(start, end) - 1.
struct AxisBand {
    char axis = 'Y';
    int32_t start = 0;
    int32_t end = 0;
};

// Turns every 0 pixel that no 4-connected path of 0 pixels links to the image's border into
// 255: the holes inside the regions are filled.
void FillMaskHoles(std::span<uint8_t> mask, int32_t width, int32_t height);

// Keeps the largest 4-connected region of 255 among those holding a pixel of the band's centre
// line (the middle column width / 2 for 'Y', the middle row height / 2 for 'X') between start
// and end (both included, clipped to the image); every other pixel becomes 0. Answers the
// kept region's pixel count, 0 when no region crosses the line (the mask is then all 0).
int64_t KeepRegionCrossingBand(std::span<uint8_t> mask, int32_t width, int32_t height,
                               const AxisBand& band);

// True when a 255 pixel of the mask lies in the first or last row or column.
[[nodiscard]] bool MaskTouchesBorder(std::span<const uint8_t> mask, int32_t width, int32_t height);

}  // namespace quadrel
