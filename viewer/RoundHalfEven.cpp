#include "viewer/RoundHalfEven.h"

#include <cfenv>
#include <cmath>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

std::optional<int32_t> RoundHalfEven(double value)
{
    // nearbyint follows the current rounding direction; the program never
    // changes it from the default, which rounds halves to even.
    return TruncToInt32(std::nearbyint(value));
}

}  // namespace quadrel
