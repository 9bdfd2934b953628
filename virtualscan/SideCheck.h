#pragma once
// The sides of a display, OH or VCT view: 1110 below 1, 1111 above the
// caller's 576-pixel buffers, else 1.

#include <cstdint>

#include "sweepcast/msg2d.h"

namespace sweepcast {

[[nodiscard]] constexpr int32_t CheckSide(int32_t side)
{
    if (side < 1) {
        return ERR_BAD_SIZE;
    }
    return side > SWEEPCAST_MAX_SIDE ? static_cast<int32_t>(ERR_OUT_OF_RANGE) : ERR_OK;
}

[[nodiscard]] constexpr int32_t CheckSides(int32_t width, int32_t height)
{
    const int32_t first = CheckSide(width);
    return first != ERR_OK ? first : CheckSide(height);
}

}  // namespace sweepcast
