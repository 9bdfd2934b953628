#pragma once
// The grey render modes 0-17 of the acquisition-grid ray engine as data: which
// quantity of the ray each 3D image shows, which volumes a mode reads, which
// volume a two-volume mode samples first, whether the pass reaches the last row
// and column, and how the ray sum is scaled. Twin modes (5/14, 6/9, 7/12, 8/15,
// 10/13, 11/16) render the same images; they differ only in how the 3D image is
// blended when it is fetched.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quadrel {

enum class RayQuantity : uint8_t {
    // Transmittance composite, grey through the primary curve, extra through the
    // companion curve, sum >> 20.
    TransmittanceGrey,
    TransmittanceExtra,
    // Opacity composite, sum >> 10: grey through the primary curve, extra through
    // the companion curve.
    CompositeGrey,
    CompositeExtra,
    // The largest sample.
    Maximum,
    // The smallest positive sample (0 when none).
    MinimumPositive,
    // The ray sum, scaled over the image in a second pass.
    Sum,
    // The grey opacity composite weighted by the depth attenuation table.
    AttenuatedGrey,
};

struct GreyRayMode {
    int16_t mode;
    RayQuantity primary;
    RayQuantity companion;
    // Reads the extra volume.
    bool readsExtra;
    // Samples the extra volume before the grey one.
    bool extraFirst;
    // Visits rows y < H and columns x < W; otherwise y < H - 1 and x < W - 1.
    bool reachesLastRowAndColumn;
    // The sum image rounds the scaled ray sum (+0.5); otherwise it truncates.
    bool sumRounded;
};

inline constexpr std::array<GreyRayMode, 18> kGreyRayModes{{
    {0, RayQuantity::TransmittanceGrey, RayQuantity::TransmittanceExtra, true, false, false, false},
    {1, RayQuantity::CompositeGrey, RayQuantity::Maximum, false, false, true, false},
    {2, RayQuantity::CompositeGrey, RayQuantity::MinimumPositive, false, false, false, false},
    {3, RayQuantity::CompositeGrey, RayQuantity::Sum, false, false, true, true},
    {4, RayQuantity::CompositeGrey, RayQuantity::AttenuatedGrey, false, false, false, false},
    {5, RayQuantity::Maximum, RayQuantity::CompositeExtra, true, false, false, false},
    {6, RayQuantity::Maximum, RayQuantity::MinimumPositive, false, false, false, false},
    {7, RayQuantity::Maximum, RayQuantity::Sum, false, false, true, false},
    {8, RayQuantity::MinimumPositive, RayQuantity::CompositeExtra, true, false, false, false},
    {9, RayQuantity::Maximum, RayQuantity::MinimumPositive, false, false, false, false},
    {10, RayQuantity::MinimumPositive, RayQuantity::Sum, false, false, true, false},
    {11, RayQuantity::Sum, RayQuantity::CompositeExtra, true, false, true, false},
    {12, RayQuantity::Maximum, RayQuantity::Sum, false, false, true, false},
    {13, RayQuantity::MinimumPositive, RayQuantity::Sum, false, false, true, false},
    {14, RayQuantity::Maximum, RayQuantity::CompositeExtra, true, false, false, false},
    {15, RayQuantity::MinimumPositive, RayQuantity::CompositeExtra, true, false, false, false},
    {16, RayQuantity::Sum, RayQuantity::CompositeExtra, true, false, true, false},
    {17, RayQuantity::CompositeExtra, RayQuantity::AttenuatedGrey, true, true, false, false},
}};

// The row of a grey mode; empty outside 0..17.
[[nodiscard]] inline std::optional<GreyRayMode> FindGreyRayMode(int32_t mode)
{
    if (mode < 0 || mode >= static_cast<int32_t>(kGreyRayModes.size())) {
        return std::nullopt;
    }
    return kGreyRayModes[static_cast<size_t>(mode)];
}

}  // namespace quadrel
