#pragma once
// A grey Cartesian box whose value rises along one axis only and is the same
// everywhere across it: every section across that axis is one flat value that
// tells where the section lies, and every section along it shows the same
// ramp wherever it lies.

#include <array>
#include <cstdint>
#include <string>

namespace sweepcast::test {

struct RampPhantom {
    static constexpr int kSide = 64;
    static constexpr int kBase = 10;
    static constexpr int kRise = 3;

    // The axis the value rises along: 0 x, 1 y, 2 z.
    int Axis = 0;
    // Voxels along x, y, z (each at most 64, so that the ramp stays below 256).
    std::array<int, 3> Extents{kSide, kSide, kSide};

    // The value at `position` voxels along the axis (fractions interpolate).
    [[nodiscard]] static double ValueAt(double position) { return kBase + kRise * position; }

    // Writes the file; the engine's first result that is not 1, or 1.
    [[nodiscard]] uint32_t Write(const std::string& path) const;
};

}  // namespace sweepcast::test
