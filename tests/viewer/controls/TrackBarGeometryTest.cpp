// The track bar's scale, thumb and slide layout, its frames, and the value
// under a pointer x, including an empty range and a negative one.
#include <gtest/gtest.h>

#include "viewer/controls/TrackBarGeometry.h"

namespace quadrel {
namespace {

// Checks the arithmetic that ties a track bar's position to pixels, in both directions and without
// a widget. The scale comes first, the thumb's place follows from it, and the last test turns a
// screen x back into a position with the same scale. A small builder supplies bars 20 high that
// differ in width, range and position, with the remaining metrics at their defaults. Widths such
// as 374 are picked so that the scale is a whole number and ties in the rounding are exact.
TrackBarMetrics Bar(int32_t width, int32_t minimum, int32_t maximum, int32_t position)
{
    TrackBarMetrics metrics;
    metrics.width = width;
    metrics.height = 20;
    metrics.minimum = minimum;
    metrics.maximum = maximum;
    metrics.position = position;
    return metrics;
}

TEST(TrackBarGeometryTest, ScaleIsPixelsPerUnit)
{
    // 14 pixels of the width are not travel: the thumb is 10 wide and keeps 2 free at each end.
    // That leaves 186 of 200 and 360 of 374, and a bar only 14 wide has a scale of 0.
    EXPECT_EQ(TrackBarScale(Bar(200, 0, 100, 0)), 186.0 / 100.0);
    EXPECT_EQ(TrackBarScale(Bar(374, -90, 90, 0)), 2.0);
    EXPECT_EQ(TrackBarScale(Bar(200, 5, 5, 5)), 1.0);  // an empty range
    EXPECT_EQ(TrackBarScale(Bar(14, 0, 10, 0)), 0.0);
}

TEST(TrackBarGeometryTest, ThumbFollowsThePosition)
{
    struct Case {
        TrackBarMetrics metrics;
        int32_t thumbLeft;
    };
    // The left edge is 2 plus the scale times the distance from the minimum, rounded with ties
    // going to the even number. For -45 in a range from -90 that is 2 x 45 + 2 = 92.
    const Case cases[] = {
        {Bar(200, 0, 100, 0), 2},     {Bar(200, 0, 100, 50), 95},    // 1.86 x 50 = 93
        {Bar(200, 0, 100, 25), 48},                                  // 46.5, a tie: 46
        {Bar(200, 0, 100, 100), 188}, {Bar(374, -90, 90, -45), 92},  // 2 x 45
        {Bar(200, 5, 5, 5), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metrics.position);
        const TrackBarLayout layout = LayOutTrackBar(c.metrics);
        EXPECT_EQ(layout.thumb, (PixelRect{c.thumbLeft, 2, c.thumbLeft + 10, 18}));
    }
}

TEST(TrackBarGeometryTest, SlideAndFramesWithAndWithoutBorder)
{
    TrackBarMetrics metrics = Bar(200, 0, 100, 0);
    TrackBarLayout layout = LayOutTrackBar(metrics);
    EXPECT_TRUE(layout.framed);
    // Each frame is one pixel larger all round than what it encloses. The outer one runs from 7 to
    // 193, the thumb's centre at its two end positions (2 + 5 and 188 + 5). Without a border the
    // slide takes over that whole rectangle.
    EXPECT_EQ(layout.slide, (PixelRect{9, 8, 191, 12}));
    EXPECT_EQ(layout.outerFrame, (PixelRect{7, 6, 193, 14}));
    EXPECT_EQ(layout.innerFrame, (PixelRect{8, 7, 192, 13}));

    metrics.slideBorder = false;
    layout = LayOutTrackBar(metrics);
    EXPECT_FALSE(layout.framed);
    EXPECT_EQ(layout.slide, (PixelRect{7, 6, 193, 14}));
}

TEST(TrackBarGeometryTest, PositionFromAPointerX)
{
    struct Case {
        const char* name;
        TrackBarMetrics metrics;
        int32_t screenX;
        int32_t position;
    };
    // The bar's left edge is at screen x 1000.
    const Case cases[] = {
        {"left end", Bar(200, 0, 100, 0), 1002, 0},
        {"middle", Bar(200, 0, 100, 0), 1095, 50},
        {"24.73 rounds up", Bar(200, 0, 100, 0), 1048, 25},
        {"left of the bar", Bar(200, 0, 100, 0), 900, 0},
        {"right of the bar, beyond Max", Bar(200, 0, 100, 0), 1300, 105},
        {"negative range", Bar(194, -90, 90, 0), 1047, -45},
        {"negative tie -67.5", Bar(374, -90, 90, 0), 1047, -68},
        {"negative tie -66.5", Bar(374, -90, 90, 0), 1049, -66},
        {"empty range", Bar(200, 5, 5, 5), 1005, 8},
        {"zero scale", Bar(14, 0, 10, 0), 1005, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrackBarPositionFromX(c.metrics, c.screenX, 1000), c.position);
    }
}

}  // namespace
}  // namespace quadrel
