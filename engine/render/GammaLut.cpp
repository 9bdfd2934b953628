#include "engine/render/GammaLut.h"

#include <cmath>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// The knee position of a percentage: trunc(p x 253 x 0.01 + 1.5) held in 2..253
// (NaN counts as below).
int32_t KneePosition(double percent)
{
    const double position = percent * 253.0 * 0.01 + 1.5;
    if (!(position >= 2.0)) {
        return 2;
    }
    if (position >= 253.0) {
        return 253;
    }
    return TruncToInt32(position).value_or(2);
}

// A curve value truncated toward zero; a value that is not finite or lies outside
// the byte range is held at the nearest end (NaN gives 0).
uint8_t CurveByte(double value)
{
    if (!(value >= 0.0)) {
        return 0;
    }
    if (value >= 255.0) {
        return 255;
    }
    return static_cast<uint8_t>(TruncToInt32(value).value_or(0));
}

}  // namespace

void GammaLut(double g, double kneeX, double kneeY, uint8_t* out)
{
    if (out == nullptr) {
        return;
    }
    const double exponent = g >= 0.0 ? g + 1.0 : 1.0 / (1.0 - g);
    const int32_t a = KneePosition(kneeX);
    const int32_t b = KneePosition(kneeY);
    // Products in integers, the quotient in floating point.
    const int32_t lowerNumerator = (a - 1) * (254 - b);
    const int32_t lowerDenominator = (b - 1) * (254 - a);
    const double lowerExponent =
        exponent * static_cast<double>(lowerNumerator) / static_cast<double>(lowerDenominator);

    out[0] = 0;
    for (int32_t i = 1; i <= a; ++i) {
        const double t = static_cast<double>(i - 1) / static_cast<double>(a - 1);
        out[i] = CurveByte(std::pow(t, lowerExponent) * static_cast<double>(b - 1) + 1.5);
    }
    for (int32_t j = a + 1; j <= 254; ++j) {
        const double t = static_cast<double>(254 - j) / static_cast<double>(254 - a);
        out[j] = CurveByte(254.0 - std::pow(t, exponent) * static_cast<double>(254 - b) + 0.5);
    }
    out[255] = 255;
}

}  // namespace quadrel
