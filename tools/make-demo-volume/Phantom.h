#pragma once
// A made-up organ for the demo volumes: an ellipsoid of tissue with a fluid
// cavity, a denser core and a few bright reflectors, under multiplicative
// speckle from a fixed seed. Positions are in the unit cube [-1, 1]^3.

#include <cstdint>
#include <random>

namespace quadrel::demo {

class Phantom {
public:
    explicit Phantom(uint32_t seed);

    // The echo at (x, y, z) with fresh speckle: 0 to 255.
    [[nodiscard]] uint8_t Sample(double x, double y, double z);

private:
    // The echo without speckle.
    [[nodiscard]] static double Echo(double x, double y, double z);
    // A speckle factor in [0.4, 1.6), from the generator's top 24 bits.
    [[nodiscard]] double Speckle();

    std::mt19937 generator_;
};

}  // namespace quadrel::demo
