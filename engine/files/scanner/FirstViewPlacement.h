#pragma once
// Where the first view of a scanner volume is placed: the translation of
// the first view matrix, from the bounding box of the scanned region's
// corner points. The box is scaled so its largest side (in whole voxels,
// ceil(max) - floor(min) + 1) spans 1024 steps; the translation centres the
// central ray at the offset vector of the file's settings record.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace quadrel {

class FirstViewPlacement {
public:
    struct Scan {
        double RadiusR1 = 0.0;
        double RadiusR2 = 0.0;
        // Samples per line (D1).
        int32_t Samples = 0;
        // The frame angles (t, D3 of them) and the line angles or, for a
        // linear sweep, the sweep positions (p, D2 of them); at least one each.
        std::span<const double> Frames;
        std::span<const double> Lines;
        std::array<double, 3> Offset{};
    };

    // Both axes angular (scan mode 0). Empty when the region spans less
    // than one voxel (no scale).
    [[nodiscard]] static std::optional<std::array<double, 3>> Angular(const Scan& scan);
    // Second axis linear (scan mode 1).
    [[nodiscard]] static std::optional<std::array<double, 3>> Linear(const Scan& scan);

    // The middle entry: the entry n / 2 of an odd count, the mean of the two
    // middle entries of an even one.
    [[nodiscard]] static double Middle(std::span<const double> table);
};

}  // namespace quadrel
