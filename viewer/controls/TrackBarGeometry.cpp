/*
 * Maps between range values and pixels for a horizontal track bar, with one scale factor serving
 * both directions. The layout multiplies the position by that scale to place the thumb's left
 * edge, and the pointer lookup divides by it, so the lookup at the thumb's left edge gives back
 * the position, apart from rounding. Everything is computed from the metrics passed in, and no
 * state is kept between calls.
 */
#include "viewer/controls/TrackBarGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "viewer/numbers/RoundHalfEven.h"

namespace quadrel {

namespace {

constexpr int32_t kEdge = 2;  // thumb and slide keep 2 pixels from the edges

// Rounds a screen value; values beyond int32 saturate, NaN gives 0.
int32_t RoundSaturated(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // Both int32 limits are exact as doubles, so the clamped value stays in the range that
    // RoundHalfEven accepts.
    const double limited =
        std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                   static_cast<double>(std::numeric_limits<int32_t>::max()));
    return RoundHalfEven(limited).value_or(0);
}

}  // namespace

double TrackBarScale(const TrackBarMetrics& metrics)
{
    if (metrics.maximum == metrics.minimum) {
        return 1.0;
    }
    // The maximum becomes a double before the subtraction, so a range wider than int32 cannot
    // overflow. Width 200, thumb width 10 and range 0 to 100 give 186 / 100 = 1.86 pixels per
    // unit.
    return static_cast<double>(metrics.width - metrics.thumbWidth - 4) /
           (static_cast<double>(metrics.maximum) - metrics.minimum);
}

TrackBarLayout LayOutTrackBar(const TrackBarMetrics& metrics)
{
    const double scale = TrackBarScale(metrics);
    TrackBarLayout layout;
    // With scale 1.86 and minimum 0, position 50 gives 93, plus the edge of 2: the thumb starts at
    // column 95.
    const int32_t thumbLeft =
        RoundSaturated(scale * (static_cast<double>(metrics.position) - metrics.minimum)) + kEdge;
    layout.thumb =
        PixelRect{thumbLeft, kEdge, thumbLeft + metrics.thumbWidth, kEdge + metrics.height - 4};

    const int32_t border = metrics.slideBorder ? 2 : 0;
    const int32_t slideHeight = metrics.slideHeight - 2 * border;
    // The slide starts half a thumb in from the edge, so its ends lie near the thumb's centre at
    // both extremes. Width 200, thumb 10 and a border give left 9 and width 182, so the slide ends
    // at 191.
    const int32_t slideLeft = border + metrics.thumbWidth / 2 + 2;
    const int32_t slideTop = metrics.height / 2 - slideHeight / 2;
    const int32_t slideWidth = metrics.width - metrics.thumbWidth - 2 * border - 4;
    layout.slide = PixelRect{slideLeft, slideTop, slideLeft + slideWidth, slideTop + slideHeight};

    layout.framed = metrics.slideBorder;
    const int32_t halfThumb = metrics.thumbWidth / 2;
    // The outer frame grows the slide by 2 pixels on each side and the inner one by 1. Their
    // offsets count on the border of 2 within slideLeft, so they surround the slide only when it
    // is bordered.
    layout.outerFrame = PixelRect{halfThumb + 2, slideTop - 2, halfThumb + 2 + slideWidth + 4,
                                  slideTop - 2 + slideHeight + 4};
    layout.innerFrame = PixelRect{halfThumb + 3, slideTop - 1, halfThumb + 3 + slideWidth + 2,
                                  slideTop - 1 + slideHeight + 2};
    return layout;
}

int32_t TrackBarPositionFromX(const TrackBarMetrics& metrics, int32_t screenX, int32_t originX)
{
    // The sums are 64-bit because a large origin plus the width could overflow int32.
    const int64_t low = static_cast<int64_t>(originX) + kEdge;
    const int64_t high = static_cast<int64_t>(originX) + metrics.width - kEdge;
    // The lower bound is applied last, so a bar narrower than 4 pixels yields low and the distance
    // x - low is never negative.
    const int64_t x = std::max(low, std::min<int64_t>(screenX, high));
    const double scale = TrackBarScale(metrics);
    // The scale is zero when the width is exactly the thumb width plus 4; dividing by it would
    // give infinity or NaN.
    if (scale == 0.0) {
        return 0;
    }
    return RoundSaturated(metrics.minimum + static_cast<double>(x - low) / scale);
}

}  // namespace quadrel
