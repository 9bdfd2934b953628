/*
 * Computes the curves, opacity ramps and index lookups used by the reference renderers, and fills
 * the pixels a half-resolution preview leaves out. The table builders return new tables and keep
 * no state; the fills work in place. The three lookups share one path: FineTable samples a
 * monotone list of angles or positions on an even grid, and BySlope or LineLookupByPosition then
 * re-reads that grid by a 16-bit key. TruncOr is the guarded conversion from double to integer.
 */
#include "tests/reference/ReferenceTables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace quadrel::reference {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The knee of a percentage: trunc(p x 253 x 0.01 + 1.5), below 2 gives 2, 253 or
// more gives 253.
int32_t Knee(double percent)
{
    // 30 percent gives 75.9 + 1.5 = 77.4, so 77. Staying within 2..253 keeps the divisors a - 1, b
    // - 1 and 254 - a of GammaCurve above zero.
    const double position = percent * 253.0 * 0.01 + 1.5;
    if (position < 2.0) {
        return 2;
    }
    if (position >= 253.0) {
        return 253;
    }
    return static_cast<int32_t>(std::trunc(position));
}

// The 12.4 value of a 1-based fractional line or frame index.
uint16_t Fixed(double position)
{
    return static_cast<uint16_t>(std::trunc(position * 16.0 + 0.5));
}

// The fine table of a monotone table: abscissa x_m = 0, then x_m + increment by
// addition; entry m is the 12.4 position of x_m among values[i] + offset (1 for
// the first value), linear within a segment [lo, hi), (n + 1) x 16 outside. A
// descending (or flat) table is walked from its end and still names the stored
// index.
std::vector<uint16_t> FineTable(const std::vector<double>& values, double offset, double increment)
{
    // The list must not be empty. Up to 4094 entries keep (n + 1) x 16 within 16 bits.
    const auto n = static_cast<int32_t>(values.size());
    const auto outside = static_cast<uint16_t>((n + 1) * 16);
    const auto at = [&](int32_t i) { return values[static_cast<size_t>(i)] + offset; };
    const bool ascending = values.front() < values.back();
    std::vector<uint16_t> fine(static_cast<size_t>(kLookupEntries), outside);
    double x = 0.0;
    for (int32_t m = 0; m < kLookupEntries; ++m) {
        if (ascending) {
            for (int32_t i = 0; i + 1 < n; ++i) {
                const double lo = at(i);
                const double hi = at(i + 1);
                if (x >= lo && x < hi) {
                    // For values 0, 10, 20 and x = 15 the segment starts at i = 1, so the position
                    // is 0.5 + 2 = 2.5, stored as 40. The test above implies hi > lo, so equal
                    // neighbours never cause a division by zero.
                    fine[static_cast<size_t>(m)] = Fixed((x - lo) / (hi - lo) + i + 1);
                    break;
                }
            }
        } else {
            for (int32_t i = n - 1; i >= 1; --i) {
                const double lo = at(i);
                const double hi = at(i - 1);
                if (x >= lo && x < hi) {
                    // For values 20, 10, 0 and x = 15 the match is i = 1 with lo = 10, so the
                    // position is 2 - 0.5 = 1.5, stored as 24.
                    fine[static_cast<size_t>(m)] = Fixed((i + 1) - (x - lo) / (hi - lo));
                    break;
                }
            }
        }
        x += increment;
    }
    return fine;
}

// Entry k of a slope lookup: the fine entry of atan(k as signed 16-bit / 1024) +
// turn, in 65536 steps of the full circle.
std::vector<uint16_t> BySlope(const std::vector<uint16_t>& fine, double turn)
{
    std::vector<uint16_t> lookup(static_cast<size_t>(kLookupEntries));
    for (int32_t k = 0; k < kLookupEntries; ++k) {
        // Keys from 32768 up are negative slopes: 64512 reads as -1024, which is slope -1.
        const double t = static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(k))) / 1024.0;
        double angle = std::atan(t) + turn;
        if (angle < 0.0) {
            angle += kTwoPi;
        }
        const auto step = static_cast<int64_t>(std::trunc(angle * 65536.0 / kTwoPi));
        lookup[static_cast<size_t>(k)] = fine[static_cast<size_t>(step % kLookupEntries)];
    }
    return lookup;
}

}  // namespace

// Truncates toward zero before testing the range, so 2147483647.5 still converts. NaN, infinities
// and larger values take the fallback, since casting them directly is undefined.
int32_t TruncOr(double value, int32_t fallback)
{
    if (!std::isfinite(value)) {
        return fallback;
    }
    const double whole = std::trunc(value);
    if (whole < -2147483648.0 || whole > 2147483647.0) {
        return fallback;
    }
    return static_cast<int32_t>(whole);
}

// Joins two power curves at the knee (a, b): entries 1..a rise from 1 to b, entries a + 1..254 go
// on to 254, and 0 and 255 map to themselves. A non-zero byte therefore never becomes 0.
ByteCurve GammaCurve(double g, double kneeX, double kneeY)
{
    // Maps a setting of either sign to a positive exponent: 1.2 gives 2.2, and -0.96 gives 1 /
    // 1.96, about 0.51.
    const double e = g >= 0.0 ? g + 1.0 : 1.0 / (1.0 - g);
    const int32_t a = Knee(kneeX);
    const int32_t b = Knee(kneeY);
    // Chosen so that both branches have the same slope at the knee. With equal knees, as in (1.2,
    // 30, 30), it reduces to e.
    const double e1 = e * static_cast<double>((a - 1) * (254 - b)) /
                      static_cast<double>((b - 1) * (254 - a));
    ByteCurve out{};
    out[0] = 0;
    for (int32_t i = 1; i <= a; ++i) {
        const double base = static_cast<double>(i - 1) / static_cast<double>(a - 1);
        out[static_cast<size_t>(i)] =
            static_cast<uint8_t>(std::trunc(std::pow(base, e1) * (b - 1) + 1.5));
    }
    for (int32_t j = a + 1; j <= 254; ++j) {
        const double base = static_cast<double>(254 - j) / static_cast<double>(254 - a);
        out[static_cast<size_t>(j)] =
            static_cast<uint8_t>(std::trunc(254.0 - std::pow(base, e) * (254 - b) + 0.5));
    }
    out[255] = 255;
    return out;
}

// Falls exponentially from 255 at the first entry to 58 at the last, or from 128 to 29 with half
// set. A single entry uses x = 0 to avoid 0 / 0, and n below 1 gives an empty table.
std::vector<int32_t> DepthAttenuation(int32_t n, bool half)
{
    const double scale = half ? 127.0 : 254.0;
    std::vector<int32_t> table;
    for (int32_t i = 0; i < n; ++i) {
        const double x = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        table.push_back(static_cast<int32_t>(std::trunc(std::exp(-1.5 * x) * scale + 1.5)));
    }
    return table;
}

// Entries below low stay 0, the ramp climbs from 4 (1/255 of 1024, rounded) to at most 1024 at
// high, and the rest hold the last value but at least 102. If high lies below the first entry no
// ramp is written and everything from there on is 102.
OpacityRamp GrayRamp(int32_t low, int32_t high, double factor)
{
    OpacityRamp out{};
    const int32_t first = std::max(low, 0);
    double t = 1.0 / 255.0;
    int32_t last = 0;
    int32_t k = first;
    for (; k <= std::min(high, 255); ++k) {
        last = TruncOr(t * 1024.0 + 0.5, 0);
        out[static_cast<size_t>(k)] = last;
        // The step of one entry is factor x 0.00392156862745098.
        t = std::min(t + factor * 0.00392156862745098, 1.0);
    }
    for (; k < 256; ++k) {
        out[static_cast<size_t>(k)] = std::max(last, 102);
    }
    return out;
}

OpacityRamp ColorRamp(int32_t start, double slope, int32_t end)
{
    start = std::clamp(start, 0, 255);
    end = std::clamp(end, 0, 255);
    // At least two entries long, unless start is already 255.
    const int32_t last = std::min(end > start ? end : start + 1, 255);
    OpacityRamp out{};
    double x = 1.0 / 255.0;
    for (int32_t k = start; k <= last; ++k) {
        // 1 - (1 - x) is not always exactly x in doubles, so shortening it could change a
        // truncated entry. With start 100, end 102 and slope 51 the entries are 4, 209 and 414,
        // and 414 continues upward.
        out[static_cast<size_t>(k)] = static_cast<int32_t>((1.0 - (1.0 - x)) * 1024.0 + 0.5);
        x = x + slope / 255.0;
        if (x >= 1.0) {
            x = 1.0;
        }
    }
    const int32_t fill =
        std::max(out[static_cast<size_t>(last)], static_cast<int32_t>((1.0 - 0.9) * 1024.0 + 0.5));
    for (int32_t k = last + 1; k < 256; ++k) {
        out[static_cast<size_t>(k)] = fill;
    }
    return out;
}

// Mirrors one ramp around the middle between 127 and 128, so equal distances on both sides get
// equal opacity. Start 20 and end 40 give h0 = 10 and h1 = 20: 118..137 stay 0, 138..147 and
// 117..108 ramp, and the outer entries hold the fill.
OpacityRamp SignedColorRamp(int32_t start, double slope, int32_t end)
{
    start = std::clamp(start, 0, 255);
    end = std::clamp(end, 0, 255);
    const int32_t last = end > start ? end : start + 1;
    const int32_t h0 = (start + 1) / 2;
    const int32_t h1 = (last + 1) / 2;
    OpacityRamp out{};
    double x = 1.0 / 127.0;
    // Stands in as the fill when h0 equals h1 and the ramp loop writes nothing.
    int32_t value = 102;
    for (int32_t j = h0; j < h1; ++j) {
        value = static_cast<int32_t>(x * 1024.0 + 0.5);
        out[static_cast<size_t>(128 + j)] = value;
        out[static_cast<size_t>(127 - j)] = value;
        x = x + 2.0 * slope / 127.0;
        if (x >= 1.0) {
            x = 1.0;
        }
    }
    const int32_t fill = std::max(value, 102);
    for (int32_t j = h1; j < 128; ++j) {
        out[static_cast<size_t>(128 + j)] = fill;
        out[static_cast<size_t>(127 - j)] = fill;
    }
    return out;
}

// The quarter turn moves the arctangent's range to 0..pi, with slope 0 at pi / 2; the line angles
// must use the same origin.
std::vector<uint16_t> LineLookupBySlope(const std::vector<double>& lineAngles)
{
    return BySlope(FineTable(lineAngles, 0.0, kTwoPi / 65536.0), std::numbers::pi / 2.0);
}

std::vector<uint16_t> LineLookupByPosition(const std::vector<double>& linePositions,
                                           int32_t largestExtent)
{
    const double span = static_cast<double>(largestExtent - 1);
    const double start = std::min(linePositions.front(), linePositions.back());
    const std::vector<uint16_t> fine = FineTable(linePositions, -start, span / 32768.0);
    std::vector<uint16_t> lookup(static_cast<size_t>(kLookupEntries));
    for (int32_t k = 0; k < kLookupEntries; ++k) {
        // A key counts 1/32 of a position unit, and the fine table has 32768 steps per span. With
        // an extent of 257 the span is 256, so key 32, position 1, reads step 128. The extent must
        // exceed 1, or the span is not a usable divisor.
        const auto step = static_cast<int64_t>(std::trunc(k * 0.03125 * 32768.0 / span));
        lookup[static_cast<size_t>(k)] = fine[static_cast<size_t>(step % kLookupEntries)];
    }
    return lookup;
}

std::vector<uint16_t> FrameLookupBySlope(const std::vector<double>& frameAngles)
{
    const size_t half = frameAngles.size() / 2;
    // The median angle is shifted to pi, where BySlope puts slope 0, so a flat slope finds the
    // middle of the sweep: the second of three frames reads 32. The angles must be sorted and not
    // empty.
    const double middle = frameAngles.size() % 2 == 0
                              ? (frameAngles[half - 1] + frameAngles[half]) / 2.0
                              : frameAngles[half];
    return BySlope(FineTable(frameAngles, std::numbers::pi - middle, kTwoPi / 65536.0),
                   std::numbers::pi);
}

void FillFromTop(uint8_t* image, int32_t width, int32_t height, uint8_t empty)
{
    if (width < 1 || height < 1) {
        return;
    }
    const auto at = [&](int32_t y, int32_t x) -> uint8_t& {
        return image[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    for (int32_t y = 0; y < height; y += 2) {
        for (int32_t x = 1; x < width - 1; x += 2) {
            at(y, x) = static_cast<uint8_t>((at(y, x - 1) + at(y, x + 1)) >> 1);
        }
        at(y, width - 1) = empty;
    }
    for (int32_t y = 1; y < height - 1; y += 2) {
        for (int32_t x = 0; x < width; ++x) {
            at(y, x) = static_cast<uint8_t>((at(y - 1, x) + at(y + 1, x)) >> 1);
        }
    }
    // Must follow the row averaging: with an odd height this is a rendered row that the line above
    // has just used.
    for (int32_t x = 0; x < width; ++x) {
        at(height - 1, x) = empty;
    }
}

void FillTwoChannelPreview(const std::array<uint8_t*, 4>& images, int32_t width, int32_t height,
                           bool fourImages, bool signedFamily)
{
    const auto pair = [width, height](uint8_t* image, uint8_t* companion, uint8_t empty) {
        FillFromTop(image, width, height, empty);
        FillFromTop(companion, width, height, empty);
    };
    // Without four images only the first two pointers are used. Signed colour images take 128 as
    // their empty value, the others 0.
    if (!fourImages) {
        pair(images[0], images[1], signedFamily ? 128 : 0);
    } else if (signedFamily) {
        pair(images[0], images[1], 0);
        pair(images[2], images[3], 128);
    } else {
        pair(images[2], images[3], 0);
        pair(images[0], images[1], 0);
    }
}

}  // namespace quadrel::reference
