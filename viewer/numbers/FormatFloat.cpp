#include "viewer/numbers/FormatFloat.h"

#include <cstddef>
#include <cstdio>

namespace quadrel {

std::string FormatFloat(std::string_view picture, double value)
{
    int decimals = 0;
    const size_t point = picture.find('.');
    if (point != std::string_view::npos) {
        for (size_t index = point + 1; index < picture.size(); ++index) {
            if (picture[index] == '0') {
                ++decimals;
            }
        }
    }
    // printf's conversion is exact on the binary value and rounds a true
    // half to even, which is the rule the program uses everywhere.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace quadrel
