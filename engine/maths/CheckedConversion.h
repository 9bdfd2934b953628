#pragma once
// Checked conversions from the doubles stored in information blocks and
// files to the integers the engine computes with. A NaN, an infinity or a
// value outside the target range never reaches a cast (which would be
// undefined behaviour); the caller gets an empty optional and answers with
// its own result code.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace quadrel {

// Truncates toward zero, as the stored whole-number doubles are read.
[[nodiscard]] inline std::optional<int32_t> TruncToInt32(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double truncated = std::trunc(value);
    if (truncated < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int32_t>(truncated);
}

}  // namespace quadrel
