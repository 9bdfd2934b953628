#include "viewer/numbers/RoundHalfEven.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace quadrel {

std::optional<int32_t> RoundHalfEven(double value)
{
    // nearbyint follows the current rounding direction; the program never
    // changes it from the default, which rounds halves to even.
    const double rounded = std::nearbyint(value);
    // NaN fails both comparisons, so it is refused like the infinities.
    const bool inRange = rounded >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
                         rounded <= static_cast<double>(std::numeric_limits<int32_t>::max());
    if (!inRange) {
        return std::nullopt;
    }
    return static_cast<int32_t>(rounded);
}

}  // namespace quadrel
