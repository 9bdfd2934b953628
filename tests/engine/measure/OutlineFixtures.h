#pragma once
// Generated section images for the automatic outlines (200 x 200 bytes, row 0
// on top, an ellipse about (100, 100) with half-axes a across and b down, or a
// tilted one anywhere under Gaussian noise) and the distance of a point to an
// ellipse's edge. Noise is made from the raw output of a seeded std::mt19937, so
// the bytes are the same with every library.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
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

// A dark organ in a bright noisy rim (150..229): of the ellipse's pixels the share zeroShare
// (in percent) is exactly 0, the others dim (1..30).
inline std::vector<uint8_t> ZeroOrganInNoisyRim(double a, double b, uint32_t zeroShare,
                                                uint32_t seed)
{
    return EllipseImage(a, b, seed, [zeroShare](bool inside, uint32_t draw) {
        if (!inside) {
            return static_cast<uint8_t>(150 + draw % 80);
        }
        return draw % 100 < zeroShare ? uint8_t{0} : static_cast<uint8_t>(1 + (draw / 100) % 30);
    });
}

// An ellipse with half-axes a and b about (cx, cy), its a-axis turned tilt radians from the
// x axis toward y (y down).
struct TiltedEllipse {
    double cx = 100.0;
    double cy = 100.0;
    double a = 40.0;
    double b = 55.0;
    double tilt = 0.0;

    // Offsets along the ellipse's own axes, in half-axes.
    [[nodiscard]] std::pair<double, double> Local(double x, double y) const
    {
        const double dx = x - cx;
        const double dy = y - cy;
        return {(dx * std::cos(tilt) + dy * std::sin(tilt)) / a,
                (-dx * std::sin(tilt) + dy * std::cos(tilt)) / b};
    }
    // Half of its extent along x and along y.
    [[nodiscard]] double HalfWidth() const
    {
        return std::hypot(a * std::cos(tilt), b * std::sin(tilt));
    }
    [[nodiscard]] double HalfHeight() const
    {
        return std::hypot(a * std::sin(tilt), b * std::cos(tilt));
    }
    // The distance from p to the edge, by dense sampling of the edge.
    [[nodiscard]] double Distance(const Point2D& p) const
    {
        double best = 1e9;
        for (int k = 0; k < 3600; ++k) {
            const double t = 2.0 * 3.141592653589793 * k / 3600.0;
            const double u = a * std::cos(t);
            const double v = b * std::sin(t);
            best = std::min(best, std::hypot(p.x - (cx + u * std::cos(tilt) - v * std::sin(tilt)),
                                             p.y - (cy + u * std::sin(tilt) + v * std::cos(tilt))));
        }
        return best;
    }
    // inside on ground, each pixel (judged at its centre) plus Gaussian noise of the given
    // sigma (Box-Muller on the generator's raw words), rounded and clamped to 0..255.
    [[nodiscard]] std::vector<uint8_t> Image(double inside, double ground, double sigma,
                                             uint32_t seed) const
    {
        std::mt19937 noise(seed);
        const auto uniform = [&noise] { return (noise() + 0.5) / 4294967296.0; };
        std::vector<uint8_t> image(static_cast<size_t>(kFixtureSide * kFixtureSide));
        for (int32_t y = 0; y < kFixtureSide; ++y) {
            for (int32_t x = 0; x < kFixtureSide; ++x) {
                const auto [u, v] = Local(x + 0.5, y + 0.5);
                const double gauss = std::sqrt(-2.0 * std::log(uniform())) *
                                     std::cos(2.0 * 3.141592653589793 * uniform());
                const double value = (u * u + v * v < 1.0 ? inside : ground) + sigma * gauss;
                image[static_cast<size_t>(y * kFixtureSide + x)] =
                    static_cast<uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
            }
        }
        return image;
    }
};

// A section as the field gives it: a ground that may brighten with depth, ellipses of their
// own values on it, an optional saturated rectangle (a reflector), then speckle: Gaussian
// (added, sigma grey levels) or Rayleigh (each value times a Rayleigh draw of mean 1, sigma
// unused); rounded and clamped to 0..255.
struct FieldSection {
    enum class Speckle { Gaussian, Rayleigh };
    struct Shape {
        TiltedEllipse ellipse;
        double value = 170.0;
    };
    struct Rectangle {
        double left = 0.0;
        double top = 0.0;
        double right = 0.0;
        double bottom = 0.0;
        double value = 255.0;
        [[nodiscard]] bool Holds(double x, double y) const
        {
            return x >= left && x < right && y >= top && y < bottom;
        }
    };

    double ground = 50.0;
    // Grey levels the ground gains per row, downward.
    double rampPerRow = 0.0;
    std::vector<Shape> shapes;
    Rectangle reflector;
    Speckle speckle = Speckle::Gaussian;
    double sigma = 0.0;

    [[nodiscard]] std::vector<uint8_t> Image(uint32_t seed) const
    {
        std::mt19937 noise(seed);
        const auto uniform = [&noise] { return (noise() + 0.5) / 4294967296.0; };
        constexpr double kPi = 3.141592653589793;
        std::vector<uint8_t> image(static_cast<size_t>(kFixtureSide * kFixtureSide));
        for (int32_t y = 0; y < kFixtureSide; ++y) {
            for (int32_t x = 0; x < kFixtureSide; ++x) {
                const double cx = x + 0.5;
                const double cy = y + 0.5;
                double value = ground + rampPerRow * cy;
                for (const Shape& shape : shapes) {
                    const auto [u, v] = shape.ellipse.Local(cx, cy);
                    if (u * u + v * v < 1.0) {
                        value = shape.value;
                    }
                }
                if (reflector.Holds(cx, cy)) {
                    value = reflector.value;
                }
                const double radius = std::sqrt(-2.0 * std::log(uniform()));
                const double angle = 2.0 * kPi * uniform();
                value = speckle == Speckle::Gaussian ? value + sigma * radius * std::cos(angle)
                                                     : value * radius / std::sqrt(kPi / 2.0);
                image[static_cast<size_t>(y * kFixtureSide + x)] =
                    static_cast<uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
            }
        }
        return image;
    }
};

}  // namespace quadrel::measure_test
