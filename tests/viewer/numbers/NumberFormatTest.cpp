// The program's rounding rule and its number pictures, pinned at ties.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "viewer/numbers/FormatFloat.h"
#include "viewer/numbers/RoundHalfEven.h"

namespace quadrel {
namespace {

// Ties go to the even neighbour, and a result outside int32_t or a non-finite input gives no
// value. 0.49999999999999994 is the largest double below one half: adding 0.5 and rounding down
// would turn it into 1, so the case rules out that shortcut.
TEST(NumberFormatTest, RoundsHalvesToTheEvenNeighbour)
{
    struct Case {
        double value;
        std::optional<int32_t> rounded;
    };
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {0.49999999999999994, 0},
        {7.2, 7},
        {-7.8, -8},
        {2147483647.0, 2147483647},
        {-2147483648.0, std::numeric_limits<int32_t>::min()},
        {2147483647.5, std::nullopt},  // rounds to 2^31
        {std::nan(""), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded);
    }
}

TEST(NumberFormatTest, PicturesGiveTheirDecimals)
{
    struct Case {
        const char* picture;
        double value;
        const char* text;
    };
    // 0.25, 0.75 and 87.25 are exact in binary, so they are true ties at one decimal. -3.96
    // carries into the whole part, and 0.04 keeps its leading zero.
    const Case cases[] = {
        {"#0.0", 12.34, "12.3"},
        {"#0.0", 0.04, "0.0"},
        {"#0.0", 0.25, "0.2"},  // a tie: the even digit
        {"#0.0", 0.75, "0.8"},
        {"#0.0", -3.96, "-4.0"},
        {"0", 2.5, "2"},
        {"0", 3.5, "4"},
        {"0", 140.0, "140"},
        {"0.0", 87.25, "87.2"},
        {"0.0000000", 312.5, "312.5000000"},
        {"0.0000000", 0.123456789, "0.1234568"},
    };
    for (const Case& c : cases) {
        // std::to_string shows six decimals, so 0.123456789 appears as 0.123457 in the trace.
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.value));
        EXPECT_EQ(FormatFloat(c.picture, c.value), c.text);
    }
}

}  // namespace
}  // namespace quadrel
