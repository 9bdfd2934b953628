#pragma once
// The program's one rounding rule for screen geometry and converted values:
// to the nearest integer, a half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -0.5 -> 0).

#include <cstdint>
#include <optional>

namespace quadrel {

// Empty for NaN, an infinity or a result outside the int32 range, so no
// out-of-range value ever reaches a cast.
[[nodiscard]] std::optional<int32_t> RoundHalfEven(double value);

}  // namespace quadrel
