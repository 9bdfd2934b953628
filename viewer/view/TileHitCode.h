#pragma once
// Which centre lines of a tile the mouse is near: bit 0 set within 10 pixels
// of the vertical centre line (x near width / 2), bit 1 within 10 pixels of
// the horizontal one (y near height / 2). The view moves the guide lines
// along the axes the code names.

#include <cstdint>

namespace quadrel {

inline constexpr int32_t kHitNearVerticalLine = 1;
inline constexpr int32_t kHitNearHorizontalLine = 2;

// "Within" is strictly closer than 10 pixels to the line's column or row.
[[nodiscard]] int32_t TileHitCode(int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace quadrel
