#pragma once
// Font sizes of a tile's texts by the side of its image, in points, and their
// pixel size on the 96-dpi screen the sizes were chosen for.

#include <cstdint>

namespace quadrel {

// Depth and slice-counter texts: 12 pt for 384 and up, 11 pt for 192..383,
// 9 pt for 128..191, 10 pt below 128.
[[nodiscard]] int32_t TileTextPointSize(int32_t imageSize);
// Scale-bar label: 11 pt for 384 and up, 10 pt for 192..383, 7 pt for
// 128..191, 10 pt below 128.
[[nodiscard]] int32_t ScaleLabelPointSize(int32_t imageSize);
// points x 96 / 72, rounded (half to even).
[[nodiscard]] int32_t PointsToPixels(int32_t points);

}  // namespace quadrel
