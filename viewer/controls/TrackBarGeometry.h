#pragma once
// The track bar's geometry: how many pixels one unit of the range takes, where
// the thumb and the slide stand, the two frames round the slide, and which
// value a pointer x stands for. All rectangles are in the track bar's pixels.

#include <cstdint>

#include "viewer/controls/PixelRect.h"

namespace quadrel {

struct TrackBarMetrics {
    int32_t width = 0;
    int32_t height = 0;
    int32_t thumbWidth = 10;
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t position = 0;
    int32_t slideHeight = 8;
    bool slideBorder = true;  // the slide is inset by 2 and framed
};

struct TrackBarLayout {
    PixelRect thumb;
    PixelRect slide;
    // The two one-pixel frames round a bordered slide: grey over white
    // outside, black over silver inside. Meaningful only when framed.
    PixelRect outerFrame;
    PixelRect innerFrame;
    bool framed = false;
};

// Pixels per unit: (width - thumb width - 4) / (max - min); 1.0 for an empty
// range.
[[nodiscard]] double TrackBarScale(const TrackBarMetrics& metrics);

[[nodiscard]] TrackBarLayout LayOutTrackBar(const TrackBarMetrics& metrics);

// The value under screen column screenX for a track bar whose left edge is at
// screen column originX: x is held within the bar (2 pixels in from each
// edge), then min + (x - origin - 2) / scale, rounded half to even (0 for a
// zero scale). Not clamped to the range: the position setter does that.
[[nodiscard]] int32_t TrackBarPositionFromX(const TrackBarMetrics& metrics, int32_t screenX,
                                            int32_t originX);

}  // namespace quadrel
