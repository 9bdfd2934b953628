#pragma once
// Generated section images for the automatic outlines (200 x 200 bytes, row 0
// on top, an ellipse about (100, 100) with half-axes a across and b down) and
// the distance of a point to an ellipse's edge. Noise is the raw output of a
// seeded std::mt19937, so the bytes are the same with every library.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/maths/Point2D.h"

namespace quadrel::measure_test {

inline constexpr int32_t kFixtureSide = 200;

// inside(u, v) with u, v the pixel centre's offsets in half-axes; value(inside, draw).
template <typename Value>
std::vector<uint8_t> EllipseImage(double a, double b, uint32_t seed, Value value)
{
    std::mt19937 noise(seed);
    std::vector<uint8_t> image(static_cast<size_t>(kFixtureSide * kFixtureSide));
    for (int32_t y = 0; y < kFixtureSide; ++y) {
        for (int32_t x = 0; x < kFixtureSide; ++x) {
            const double u = (x + 0.5 - 100.0) / a;
            const double v = (y + 0.5 - 100.0) / b;
            image[static_cast<size_t>(y * kFixtureSide + x)] = value(u * u + v * v < 1.0, noise());
        }
    }
    return image;
}

// A bright ellipse (200..204) on a dark background (20..24).
inline std::vector<uint8_t> BrightNoisyEllipse(double a, double b)
{
    return EllipseImage(a, b, 4, [](bool inside, uint32_t draw) {
        return static_cast<uint8_t>((inside ? 200 : 20) + draw % 5);
    });
}

// A dark ellipse (0) in a bright rim of noise 150..229.
inline std::vector<uint8_t> DarkEllipseInNoisyRim(double a, double b)
{
    return EllipseImage(a, b, 5, [](bool inside, uint32_t draw) {
        return inside ? uint8_t{0} : static_cast<uint8_t>(150 + draw % 80);
    });
}

// The distance from a point to the edge of the ellipse about (cx, cy), by dense sampling.
inline double DistanceToEllipse(const Point2D& p, double cx, double cy, double a, double b)
{
    double best = 1e9;
    for (int k = 0; k < 3600; ++k) {
        const double t = 2.0 * 3.141592653589793 * k / 3600.0;
        best = std::min(best,
                        std::hypot(p.x - (cx + a * std::cos(t)), p.y - (cy + b * std::sin(t))));
    }
    return best;
}

}  // namespace quadrel::measure_test
