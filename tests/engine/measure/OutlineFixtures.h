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

// The cosine and sine of the 3600 angles 2 pi k / 3600 an edge is sampled at, worked out once.
inline const std::vector<std::pair<double, double>>& EdgeAngles()
{
    static const std::vector<std::pair<double, double>> angles = [] {
        std::vector<std::pair<double, double>> table;
        for (int k = 0; k < 3600; ++k) {
            const double t = 2.0 * 3.141592653589793 * k / 3600.0;
            table.emplace_back(std::cos(t), std::sin(t));
        }
        return table;
    }();
    return angles;
}

// The distance from a point to the edge of the ellipse about (cx, cy), by dense sampling.
inline double DistanceToEllipse(const Point2D& p, double cx, double cy, double a, double b)
{
    double best = 1e9;
    for (const auto& [c, s] : EdgeAngles()) {
        best = std::min(best, std::hypot(p.x - (cx + a * c), p.y - (cy + b * s)));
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
    // Where the column x meets the edge: the upper and the lower y; the centre's row twice
    // when the column misses the ellipse.
    [[nodiscard]] std::pair<double, double> ColumnSpan(double x) const
    {
        const double c = std::cos(tilt);
        const double s = std::sin(tilt);
        const double dx = x - cx;
        // (dx c + dy s)^2 / a^2 + (dy c - dx s)^2 / b^2 = 1, a quadratic in dy.
        const double qa = s * s / (a * a) + c * c / (b * b);
        const double qb = 2.0 * dx * c * s * (1.0 / (a * a) - 1.0 / (b * b));
        const double qc = dx * dx * (c * c / (a * a) + s * s / (b * b)) - 1.0;
        const double discriminant = qb * qb - 4.0 * qa * qc;
        if (discriminant < 0.0) {
            return {cy, cy};
        }
        const double root = std::sqrt(discriminant);
        return {cy + (-qb - root) / (2.0 * qa), cy + (-qb + root) / (2.0 * qa)};
    }
    // The distance from p to the edge, by dense sampling of the edge.
    [[nodiscard]] double Distance(const Point2D& p) const
    {
        const double ct = std::cos(tilt);
        const double st = std::sin(tilt);
        double best = 1e9;
        for (const auto& [c, s] : EdgeAngles()) {
            const double u = a * c;
            const double v = b * s;
            best = std::min(best,
                            std::hypot(p.x - (cx + u * ct - v * st), p.y - (cy + u * st + v * ct)));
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

// The mean of each (2 radius + 1)^2 window of a side x side field, the field taken as 0
// beyond its edges: white draws become a field correlated over about 2 radius + 1 pixels.
inline std::vector<double> BoxBlurred(const std::vector<double>& field, int32_t radius)
{
    const int32_t side = kFixtureSide;
    const double window = 2.0 * radius + 1.0;
    std::vector<double> rows(field.size(), 0.0);
    std::vector<double> out(field.size(), 0.0);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            double sum = 0.0;
            for (int32_t k = std::max(x - radius, 0); k <= std::min(x + radius, side - 1); ++k) {
                sum += field[static_cast<size_t>(y * side + k)];
            }
            rows[static_cast<size_t>(y * side + x)] = sum / window;
        }
    }
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            double sum = 0.0;
            for (int32_t k = std::max(y - radius, 0); k <= std::min(y + radius, side - 1); ++k) {
                sum += rows[static_cast<size_t>(k * side + x)];
            }
            out[static_cast<size_t>(y * side + x)] = sum / window;
        }
    }
    return out;
}

// A section as the field gives it: a ground that may brighten with depth, ellipses of their
// own values on it (each with an optional soft edge and a texture inside), an optional
// saturated rectangle (a reflector) and an optional dark one (a dropout stripe, drawn over
// everything), then speckle: Gaussian (added, sigma grey levels) or Rayleigh (each value times
// a Rayleigh draw of mean 1, sigma unused), independent from pixel to pixel or, with a grain,
// correlated over about 2 grain + 1 pixels as an imaging system's speckle is; rounded and
// clamped to 0..255.
struct FieldSection {
    enum class Speckle { Gaussian, Rayleigh };
    struct Shape {
        TiltedEllipse ellipse;
        double value = 170.0;
        // Pixels over which the edge blends into what lies beneath; 0: a sharp edge.
        double softEdge = 0.0;
        // The value inside times 1 + texture x a smooth field of unit spread (blobs about 9
        // pixels across, brighter and darker than the value); 0: none.
        double texture = 0.0;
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
    Rectangle dropout{0.0, 0.0, 0.0, 0.0, 10.0};
    Speckle speckle = Speckle::Gaussian;
    double sigma = 0.0;
    // Speckle correlated over 2 grain + 1 pixels; 0: independent pixels.
    int32_t grain = 0;

    [[nodiscard]] std::vector<uint8_t> Image(uint32_t seed) const
    {
        std::mt19937 noise(seed);
        const auto uniform = [&noise] { return (noise() + 0.5) / 4294967296.0; };
        constexpr double kPi = 3.141592653589793;
        const size_t pixels = static_cast<size_t>(kFixtureSide * kFixtureSide);
        const std::vector<double> texture = TextureField(seed);
        std::vector<double> echo(pixels);
        std::vector<double> radii(pixels);
        std::vector<double> angles(pixels);
        for (int32_t y = 0; y < kFixtureSide; ++y) {
            for (int32_t x = 0; x < kFixtureSide; ++x) {
                const size_t at = static_cast<size_t>(y * kFixtureSide + x);
                const double cx = x + 0.5;
                const double cy = y + 0.5;
                double value = ground + rampPerRow * cy;
                for (const Shape& shape : shapes) {
                    value = Drawn(shape, cx, cy, value, texture[at]);
                }
                if (reflector.Holds(cx, cy)) {
                    value = reflector.value;
                }
                if (dropout.Holds(cx, cy)) {
                    value = dropout.value;
                }
                echo[at] = value;
                radii[at] = std::sqrt(-2.0 * std::log(uniform()));
                angles[at] = 2.0 * kPi * uniform();
            }
        }
        std::vector<uint8_t> image(pixels);
        // A draw as its radius and the cosine of its angle.
        const auto write = [&](size_t at, double radius, double cosine) {
            const double value = speckle == Speckle::Gaussian
                                     ? echo[at] + sigma * radius * cosine
                                     : echo[at] * radius / std::sqrt(kPi / 2.0);
            image[at] = static_cast<uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
        };
        if (grain > 0) {
            Correlate(radii, angles, write);
            return image;
        }
        for (size_t at = 0; at < pixels; ++at) {
            write(at, radii[at], std::cos(angles[at]));
        }
        return image;
    }

private:
    // The draws (radius, angle) as complex numbers, blurred over the grain and scaled back to
    // a spread of 1 per part (a window's mean has 1 / window): write(at, radius, cosine) gets
    // draws of the same distribution, correlated from pixel to pixel.
    template <typename Write>
    void Correlate(const std::vector<double>& radii, const std::vector<double>& angles,
                   Write write) const
    {
        std::vector<double> real(radii.size());
        std::vector<double> imaginary(radii.size());
        for (size_t at = 0; at < radii.size(); ++at) {
            real[at] = radii[at] * std::cos(angles[at]);
            imaginary[at] = radii[at] * std::sin(angles[at]);
        }
        const double window = 2.0 * grain + 1.0;
        real = BoxBlurred(real, grain);
        imaginary = BoxBlurred(imaginary, grain);
        for (size_t at = 0; at < radii.size(); ++at) {
            const double magnitude = std::hypot(real[at], imaginary[at]);
            write(at, window * magnitude, magnitude > 0.0 ? real[at] / magnitude : 1.0);
        }
    }

    // The shape's value where (cx, cy) lies inside it (blended with beneath across a soft
    // edge), else beneath.
    [[nodiscard]] static double Drawn(const Shape& shape, double cx, double cy, double beneath,
                                      double texture)
    {
        const auto [u, v] = shape.ellipse.Local(cx, cy);
        const double r = std::sqrt(u * u + v * v);
        const double inside = shape.value * std::max(0.0, 1.0 + shape.texture * texture);
        if (shape.softEdge <= 0.0) {
            return r < 1.0 ? inside : beneath;
        }
        // Pixels beyond the edge along the ray from the centre (negative inside).
        const double beyond =
            r > 0.0 ? std::hypot(cx - shape.ellipse.cx, cy - shape.ellipse.cy) * (1.0 - 1.0 / r)
                    : -1e9;
        const double weight = std::clamp(0.5 - beyond / shape.softEdge, 0.0, 1.0);
        return weight * inside + (1.0 - weight) * beneath;
    }

    // A smooth field of unit spread from its own generator, so that the speckle draws stay
    // those of the seed; all 0 when no shape has a texture.
    [[nodiscard]] std::vector<double> TextureField(uint32_t seed) const
    {
        constexpr int32_t kRadius = 4;
        const size_t pixels = static_cast<size_t>(kFixtureSide * kFixtureSide);
        if (std::none_of(shapes.begin(), shapes.end(),
                         [](const Shape& shape) { return shape.texture != 0.0; })) {
            return std::vector<double>(pixels, 0.0);
        }
        std::mt19937 noise(seed ^ 0x5bd1e995u);
        const auto uniform = [&noise] { return (noise() + 0.5) / 4294967296.0; };
        std::vector<double> white(pixels);
        for (double& value : white) {
            value = std::sqrt(-2.0 * std::log(uniform())) *
                    std::cos(2.0 * 3.141592653589793 * uniform());
        }
        std::vector<double> field = BoxBlurred(white, kRadius);
        for (double& value : field) {
            value *= 2.0 * kRadius + 1.0;
        }
        return field;
    }
};

}  // namespace quadrel::measure_test
