/*
 * Works out the pixels the production post-processing is expected to give. Each step reads a const
 * input and returns a new image, so no step sees pixels it has already changed, and nothing is
 * shared between calls. The curve and auto contrast steps first build a 256-entry table and then
 * map each pixel through it. Pipeline hands the result of one enabled step to the next, in an
 * order that affects the outcome. Comparisons are exact to the byte, so rounding, truncation and
 * the float or double type of each expression are part of the result.
 */
#include "tests/virtualscan/PostProcessReference.h"

#include <cmath>

namespace sweepcast::reference {

namespace {

// Clamps while the value is still 64 bits wide, so a large sharpening result cannot wrap before it
// is limited.
int LimitToByte(long long value)
{
    if (value < 0) {
        return 0;
    }
    return value > 255 ? 255 : static_cast<int>(value);
}

// Floor of value / 65536, also for negative values.
long long FloorShift16(long long value)
{
    // Division truncates toward zero, so a negative value with a remainder needs one less: -1
    // gives quotient 0 and then -1, while -65536 has no remainder and stays -1.
    long long quotient = value / 65536;
    if (value % 65536 != 0 && value < 0) {
        quotient -= 1;
    }
    return quotient;
}

}  // namespace

Image Sharpen(const Image& in, int32_t level)
{
    // The copy supplies the border pixels, which the loops skip because they lack eight
    // neighbours. An image with fewer than three rows or columns comes back unchanged.
    Image out = in;
    // Widened to 64 bits because 64 x level would overflow 32 bits at the extreme levels.
    const long long l = level;
    for (int y = 1; y + 1 < in.Height; ++y) {
        for (int x = 1; x + 1 < in.Width; ++x) {
            long long s = 0;
            s += in.At(x - 1, y - 1) + in.At(x, y - 1) + in.At(x + 1, y - 1);
            s += in.At(x - 1, y) + in.At(x + 1, y);
            s += in.At(x - 1, y + 1) + in.At(x, y + 1) + in.At(x + 1, y + 1);
            const long long c = in.At(x, y);
            // Fixed-point form of c + (level / 1024) x (8c - s), scaled by 65536. With c = 100, s
            // = 400 and level 256: 19660800 - 6553600 = 13107200, which is 200 after the shift.
            const long long t = c * (8 * (64 * l + 8192)) - s * 64 * l;
            out.At(x, y) = static_cast<uint8_t>(LimitToByte(FloorShift16(t)));
        }
    }
    return out;
}

Image Threshold(const Image& in, int32_t low, int32_t high)
{
    Image out = in;
    for (auto& p : out.Pixels) {
        // Keeps low < p <= high. Equal or crossed bounds therefore clear the whole image, and a
        // low of -1 is needed for the bound itself not to catch 0.
        if (p <= low || p > high) {
            p = 0;
        }
    }
    return out;
}

std::vector<int> CurveTable(int32_t value)
{
    // The exponent is 1 at value 0, 2 at 25 and 1/2 at -25. The reciprocal form for negative
    // values keeps it above zero down to the smallest int32.
    const double e = 0.04 * value;
    double p = 0.0;
    if (value >= 0) {
        p = 1 + e;
    } else {
        p = 1 / (1 - e);
    }
    // Only the dark half uses this slightly smaller exponent. The entries are truncated, so a
    // difference in the last bits can move one by a whole step.
    const double pPrime = p * 0.9999999999999998;
    std::vector<int> table(256);
    for (int i = 0; i < 256; ++i) {
        double entry = 0.0;
        if (i == 0) {
            entry = 0;
        } else if (i <= 127) {
            // At value 0, entry 127 is 126 / 126.5 x 124.508 + 1.5 = 125.5, truncated to 125.
            // Entry 1 has base 0 and so gives 1 for each exponent.
            entry = std::trunc(std::pow((i - 1) / 126.5, pPrime) * 124.50787401574804 + 1.5);
        } else if (i <= 254) {
            entry = std::trunc(251 - std::pow((255 - i) * 2 / 255.0, p) * 125.49212598425196 + 0.5);
        } else {
            entry = 255;
        }
        table[static_cast<size_t>(i)] = entry < 0 ? 0 : (entry > 255 ? 255 : static_cast<int>(entry));
    }
    return table;
}

Image Curve(const Image& in, int32_t value)
{
    const std::vector<int> table = CurveTable(value);
    Image out = in;
    for (auto& p : out.Pixels) {
        p = static_cast<uint8_t>(table[p]);
    }
    return out;
}

Image AutoContrast(const Image& in)
{
    // Black and white pixels are in the total but not in either running sum, so a large black
    // background raises the count needed to find a limit.
    long long histogram[256] = {};
    for (const uint8_t p : in.Pixels) {
        histogram[p] += 1;
    }
    const long long count = static_cast<long long>(in.Pixels.size());
    // 0.5 percent of count: sum / count >= 1 / 200.
    int low = 1;
    long long running = 0;
    for (int b = 1; b < 255; ++b) {
        running += histogram[b];
        // Whole-number comparison, free of rounding. Up to 200 pixels a single pixel is enough;
        // 527 pixels need three.
        if (running * 200 >= count) {
            low = b;
            break;
        }
    }
    int high = 254;
    running = 0;
    for (int b = 254; b > 0; --b) {
        running += histogram[b];
        // The upper limit needs only 0.1 percent: of 10000 pixels, 10 are enough here against 50
        // for the lower one.
        if (running * 1000 >= count) {
            high = b;
            break;
        }
    }
    int table[256];
    for (int i = 0; i < 256; ++i) {
        // If high ends up below low, the two outer branches cover all entries, so the division
        // never sees a negative range.
        if (i < low) {
            table[i] = 0;
        } else if (i > high) {
            table[i] = 255;
        } else {
            // k x 255 / (high - low), or k x 1 when the two meet.
            const int k = i - low;
            const double v = high == low ? k * 1.0 + 0.5 : k * 255.0 / (high - low) + 0.5;
            table[i] = v > 255 ? 255 : static_cast<int>(v);
        }
    }
    Image out = in;
    for (auto& p : out.Pixels) {
        p = static_cast<uint8_t>(table[p]);
    }
    return out;
}

Image FlipLeftRight(const Image& in)
{
    Image out = in;
    for (int y = 0; y < in.Height; ++y) {
        for (int x = 0; x < in.Width; ++x) {
            out.At(x, y) = in.At(in.Width - 1 - x, y);
        }
    }
    return out;
}

Image FlipTopBottom(const Image& in)
{
    Image out = in;
    for (int y = 0; y < in.Height; ++y) {
        for (int x = 0; x < in.Width; ++x) {
            out.At(x, y) = in.At(x, in.Height - 1 - y);
        }
    }
    return out;
}

Image GradientMask(const Image& in, int32_t selector, int32_t value)
{
    // Divided by the width for the row selectors too, so on an image that is not square the row
    // factors do not end near value / 100.
    const float g = static_cast<float>(value) * 0.01f / static_cast<float>(in.Width);
    Image out = in;
    for (int y = 0; y < in.Height; ++y) {
        for (int x = 0; x < in.Width; ++x) {
            float factor = 1.0f;
            if (selector == 1) {
                factor = static_cast<float>(y) * g;
            } else if (selector == 2) {
                // Counts from Height down to 1, whereas selector 1 counts from 0 to Height - 1, so
                // the two are not exact mirror images.
                factor = static_cast<float>(in.Height - y) * g;
            } else if (selector == 3) {
                factor = static_cast<float>(in.Width - x) * g;
            } else if (selector == 4) {
                factor = static_cast<float>(x) * g;
            } else {
                continue;
            }
            float product = static_cast<float>(in.At(x, y)) * factor;
            if (product < 0.0f) {
                product = 0.0f;
            }
            // Clamped before the cast, since converting a float outside the byte range is
            // undefined. The cast then drops the fraction.
            if (product > 255.0f) {
                product = 255.0f;
            }
            out.At(x, y) = static_cast<uint8_t>(product);
        }
    }
    return out;
}

Image Pipeline(const Image& in, const Steps& steps)
{
    Image image = in;
    if (steps.Sharpen) {
        image = Sharpen(image, steps.SharpenLevel);
    }
    if (steps.Threshold) {
        image = Threshold(image, steps.ThresholdLow, steps.ThresholdHigh);
    }
    if (steps.Curve) {
        image = Curve(image, steps.CurveValue);
    }
    if (steps.AutoContrast) {
        image = AutoContrast(image);
    }
    if (steps.FlipLR) {
        image = FlipLeftRight(image);
    }
    if (steps.FlipTB) {
        image = FlipTopBottom(image);
    }
    if (steps.GradientSelector != 0) {
        image = GradientMask(image, steps.GradientSelector, steps.GradientValue);
    }
    return image;
}

}  // namespace sweepcast::reference
