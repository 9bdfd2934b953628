/*
 * Integer pixel geometry for the oblique cut line, with no state of its own. RotateLinePoint does
 * the main work: it turns a point about a centre in floating point, truncates the offset, and
 * moves a result outside the image onto the border. Sums are formed in 64 bits and conversions are
 * checked, so extreme coordinates give an empty or limited result instead of overflowing.
 */
#include "virtualscan/ObliqueLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/maths/CheckedConversion.h"

namespace sweepcast {

namespace {

// `offset` + base limited to 0 .. last, in 64 bits.
int32_t ClampedSum(int32_t offset, int32_t base, int32_t last)
{
    const int64_t sum = static_cast<int64_t>(offset) + base;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, last));
}

// The coordinate where the line from the centre through (along, across)
// meets the border `distance` away along its own axis (truncated after
// adding one half).
std::optional<int32_t> BorderCrossing(int32_t across, int32_t along, int64_t distance)
{
    return quadrel::TruncToInt32(static_cast<double>(across) / static_cast<double>(along) *
                                     static_cast<double>(distance) +
                                 0.5);
}

}  // namespace

bool InsideImage(LinePoint point, int32_t width, int32_t height)
{
    return point.X >= 0 && point.X < width && point.Y >= 0 && point.Y < height;
}

// Halves round toward zero: 3 and 6 give 4.
LinePoint LineCentre(LinePoint a, LinePoint b)
{
    return {static_cast<int32_t>((static_cast<int64_t>(a.X) + b.X) / 2),
            static_cast<int32_t>((static_cast<int64_t>(a.Y) + b.Y) / 2)};
}

std::optional<LinePoint> RotateLinePoint(LinePoint p, LinePoint m, int32_t degrees, int32_t width,
                                         int32_t height)
{
    if (width < 1 || height < 1) {
        return std::nullopt;
    }
    // With M at (5, 5), turning (8, 5) by 90 degrees gives the offset (0, 3) and so the point (5,
    // 8).
    const double t = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const double dx = static_cast<double>(p.X) - static_cast<double>(m.X);
    const double dy = static_cast<double>(p.Y) - static_cast<double>(m.Y);
    const std::optional<int32_t> rx = quadrel::TruncToInt32(std::cos(t) * dx - std::sin(t) * dy);
    const std::optional<int32_t> ry = quadrel::TruncToInt32(std::cos(t) * dy + std::sin(t) * dx);
    if (!rx || !ry) {
        return std::nullopt;
    }
    const int32_t lastX = width - 1;
    const int32_t lastY = height - 1;
    const int64_t x = static_cast<int64_t>(*rx) + m.X;
    // X is settled first. In a 100 x 100 image with M at (50, 50), the offset (80, 40) would reach
    // 130, so it stops at 99: 40 / 80 * 49 + 0.5 gives 25 and the point (99, 75). A crossing
    // beyond the top or bottom is clamped to the corner.
    if (x < 0 || x > lastX) {
        const int32_t borderX = x < 0 ? 0 : lastX;
        // Without an offset in X the point can be outside only because M is, and the slope would
        // divide by zero.
        if (*rx == 0) {
            return LinePoint{borderX, ClampedSum(*ry, m.Y, lastY)};
        }
        const std::optional<int32_t> y =
            BorderCrossing(*ry, *rx, static_cast<int64_t>(borderX) - m.X);
        if (!y) {
            return std::nullopt;
        }
        return LinePoint{borderX, ClampedSum(*y, m.Y, lastY)};
    }
    const int64_t y = static_cast<int64_t>(*ry) + m.Y;
    if (y >= 0 && y <= lastY) {
        return LinePoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    }
    const int32_t borderY = y < 0 ? 0 : lastY;
    if (*ry == 0) {
        return LinePoint{ClampedSum(*rx, m.X, lastX), borderY};
    }
    const std::optional<int32_t> crossing =
        BorderCrossing(*rx, *ry, static_cast<int64_t>(borderY) - m.Y);
    if (!crossing) {
        return std::nullopt;
    }
    return LinePoint{ClampedSum(*crossing, m.X, lastX), borderY};
}

}  // namespace sweepcast
