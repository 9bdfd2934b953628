#pragma once
// Exact division of small sums by a constant on 16-bit lanes: floor(x / divisor) =
// (x x multiplier) >> (16 + shift) for every x from 0 to `largest`, so a lane takes
// the high half of a 16 x 16-bit product and shifts it. multiplier is
// ceil(2^(16 + shift) / divisor); its excess e = multiplier x divisor - 2^(16 + shift)
// keeps the quotient exact while x x e < 2^(16 + shift) (checked for every x of each
// divisor below by the tests).

#include <cstdint>

namespace quadrel {

struct LaneDivisor {
    uint16_t divisor;
    uint16_t multiplier;
    uint8_t shift;
    uint16_t largest;

    [[nodiscard]] constexpr uint16_t Divide(uint16_t x) const
    {
        return static_cast<uint16_t>((static_cast<uint32_t>(x) * multiplier) >> (16U + shift));
    }
};

// Sums of three bytes (at most 765) and the five-thirds of the five-tap ends (at
// most 5 x 3,825 = 19,125): e = 2, exact below 32,768.
inline constexpr LaneDivisor kDivideBy3{3, 21846, 0, 32767};
// Sums of nine bytes, at most 2,295: e = 2, exact below 32,768.
inline constexpr LaneDivisor kDivideBy9{9, 7282, 0, 32767};
// 5 x 5 x 5 sums less one, at most 31,874: e = 71, exact below 59,075.
inline constexpr LaneDivisor kDivideBy125{125, 33555, 6, 59074};

}  // namespace quadrel
