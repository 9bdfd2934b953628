/*
 * Turns a position into one 8-bit echo: Sample takes the noise-free value from Echo, multiplies it
 * by a random factor from Speckle and clamps the product. Echo depends on position alone, but each
 * Speckle call advances the generator, so repeating a volume needs the same seed and the same
 * order of Sample calls.
 */
#include "tools/make-demo-volume/Phantom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quadrel::demo {

namespace {

constexpr double Background = 6.0;
constexpr double Tissue = 95.0;
constexpr double Fluid = 12.0;
constexpr double Core = 175.0;
constexpr double Reflector = 250.0;

// Inside the ellipsoid with centre c and semi-axes a.
bool Inside(double x, double y, double z, const std::array<double, 3>& c,
            const std::array<double, 3>& a)
{
    const double dx = (x - c[0]) / a[0];
    const double dy = (y - c[1]) / a[1];
    const double dz = (z - c[2]) / a[2];
    return dx * dx + dy * dy + dz * dz <= 1.0;
}

}  // namespace

Phantom::Phantom(uint32_t seed) : generator_(seed) {}

double Phantom::Echo(double x, double y, double z)
{
    constexpr std::array<std::array<double, 3>, 3> Reflectors{
        {{0.35, -0.25, 0.1}, {-0.3, 0.3, -0.2}, {0.1, 0.4, 0.35}}};
    for (const std::array<double, 3>& centre : Reflectors) {
        if (Inside(x, y, z, centre, {0.05, 0.05, 0.05})) {
            return Reflector;
        }
    }
    if (!Inside(x, y, z, {0.0, 0.0, 0.0}, {0.8, 0.65, 0.7})) {
        return Background;
    }
    if (Inside(x, y, z, {-0.15, 0.1, 0.0}, {0.3, 0.22, 0.25})) {
        return Fluid;
    }
    if (Inside(x, y, z, {0.3, -0.2, -0.15}, {0.16, 0.16, 0.16})) {
        return Core;
    }
    return Tissue;
}

double Phantom::Speckle()
{
    constexpr double Scale = 1.0 / 16777216.0;
    return 0.4 + 1.2 * static_cast<double>(generator_() >> 8) * Scale;
}

uint8_t Phantom::Sample(double x, double y, double z)
{
    const double echo = Echo(x, y, z) * Speckle();
    // Reflector times a factor near 1.6 gives almost 400, which the clamp holds at 255, since
    // casting an out-of-range double to uint8_t is undefined. The cast drops the fraction.
    return static_cast<uint8_t>(std::clamp(echo, 0.0, 255.0));
}

}  // namespace quadrel::demo
