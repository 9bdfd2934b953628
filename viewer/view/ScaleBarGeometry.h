#pragma once
// Where a tile draws its scale bar: a vertical bar at the right edge of the
// image with ticks every 10 mm (or 5 mm, or 0.5 mm when the image is too
// small in millimetres for one tick), centred on the image's height and
// covering about half of it. All values are tile pixels except LengthMm.

#include <cstdint>
#include <optional>
#include <vector>

namespace quadrel {

struct ScaleBar {
    int32_t x = 0;   // column of the bar; ticks run from x - tickLength to x
    int32_t y0 = 0;  // top end
    int32_t y1 = 0;  // bottom end (the last tick)
    int32_t tickLength = 0;
    std::vector<int32_t> tickYs;  // rows of the ticks, y0 first
    double lengthMm = 0.0;        // what the bar spans, for its label
    int32_t labelTop = 0;         // the label's top row, below the bar
};

// pixelSizeMm: millimetres per image pixel; imageSize: side of the square
// image; tileWidth, tileHeight: the tile it is centred in. No bar (empty) when
// the pixel size is not a positive number, the image size is not positive,
// the image is too small for one 0.5 mm tick, there would be more ticks than
// image rows, or the bar would lose its only tick interval.
[[nodiscard]] std::optional<ScaleBar> ComputeScaleBar(double pixelSizeMm, int32_t imageSize,
                                                      int32_t tileWidth, int32_t tileHeight);

// Every bar this image could carry stays inside the tile, whatever the pixel
// size: the bar and its shadow in the two columns right of the image, and
// its last tick, which may fall on the row just below the image, with that
// tick's shadow one row lower. A tile no larger than its image leaves no room
// for them.
[[nodiscard]] bool ScaleBarFitsTile(int32_t imageSize, int32_t tileWidth, int32_t tileHeight);

}  // namespace quadrel
