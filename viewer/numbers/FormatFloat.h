#pragma once
// Decimal text of a double after a picture such as "0", "#0.0" or "0.0000000":
// at least one integer digit, exactly as many decimals as the picture has
// '0' places after its point, no thousands separators. The last decimal is
// rounded to nearest, an exact half going to the even digit (as RoundHalfEven).

#include <string>
#include <string_view>

namespace quadrel {

[[nodiscard]] std::string FormatFloat(std::string_view picture, double value);

}  // namespace quadrel
