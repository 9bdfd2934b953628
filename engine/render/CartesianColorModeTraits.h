#pragma once
// What each two-channel render mode of the Cartesian colour renderers computes,
// one table row per mode and family: which loop marches the rays, which opacity
// tables the loop builds for the grey and the colour samples of its two passes,
// and which byte curve (or the signed output rule) turns each ray value into the
// byte of each of the four 3D images. One loop skeleton per loop kind serves both
// families; the family decides how a colour sample is read and summed.
//
// Families: grey plus colour (data code 51) and grey plus signed colour with a
// colour gate (data code 52). Modes 20-22 render the colour channel alone into the
// primary and companion images; modes 25-29 composite grey and colour in two passes
// of one march into all four images.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quadrel {

// A gate voxel above this value marks a coloured position.
inline constexpr int32_t kColorGateLimit = 2;
// The neutral signed colour byte.
inline constexpr int32_t kNeutralSigned = 128;

enum class ColorFamily : uint8_t {
    // Grey and colour, one byte each per voxel.
    GreyColor,
    // Grey, a colour gate and a signed colour channel around the neutral byte 128.
    SignedColor,
};

enum class ColorLoop : uint8_t {
    // Colour composited by transmittance; companion the depth-weighted composite.
    Composite,
    // Colour composited; companion the largest colour sample (magnitude).
    Maximum,
    // Colour composited; companion the mean colour sample (magnitude).
    Mean,
    // Grey and colour in two compositions; the colour sample hides the grey one.
    GreyColor,
    // Grey maxima hidden by colour, and colour composited, in three transmittances.
    Dual,
};

// An opacity ramp of the colour opacity table builders: the renderer's colour
// opacity range start and colour exponent (user), or a fixed start and slope. Every
// ramp ends at the renderer's colour opacity range end.
struct OpacityRamp {
    bool user;
    int32_t start;
    double slope;
};

// GammaLut arguments of a byte curve.
struct CurveArgs {
    double g;
    double kneeX;
    double kneeY;
};

// How an image's byte is formed from its ray value.
struct ColorImageRule {
    // The signed output rule (side and magnitude) instead of a curve.
    bool signedOutput;
    CurveArgs curve;
};

struct CartesianColorModeTraits {
    int16_t mode;
    ColorLoop loop;
    // Modes 20-22 of the grey-and-colour family weigh colour by the renderer's own
    // opacity table; every other row builds its tables from the ramps below.
    bool objectOpacity;
    // Tables of pass 1 and pass 2 for the grey and the colour samples (modes 20-22
    // of the signed family read only colour1).
    OpacityRamp grey1;
    OpacityRamp grey2;
    OpacityRamp color1;
    OpacityRamp color2;
    // Primary, companion, colour primary, colour companion.
    std::array<ColorImageRule, 4> images;
};

namespace color_traits {

inline constexpr OpacityRamp kUser{true, 0, 0.0};
inline constexpr OpacityRamp kNone{false, 0, 0.0};
inline constexpr OpacityRamp kGreySteep{false, 20, 2.5};
inline constexpr OpacityRamp kGreySoft{false, 20, 0.2};
inline constexpr OpacityRamp kColorSteep{false, 40, 2.5};
inline constexpr OpacityRamp kColorSoft{false, 40, 0.2};

inline constexpr ColorImageRule kComposite{false, {1.2, 30.0, 30.0}};
inline constexpr ColorImageRule kDepth{false, {1.4, 40.0, 40.0}};
inline constexpr ColorImageRule kMaximum{false, {-0.96, 49.0, 35.0}};
inline constexpr ColorImageRule kMean{false, {1.0, 35.0, 45.0}};
inline constexpr ColorImageRule kSigned{true, {0.0, 0.0, 0.0}};
// An image the mode does not write.
inline constexpr ColorImageRule kUnused{false, {0.0, 0.0, 0.0}};

using enum ColorLoop;
using Images = std::array<ColorImageRule, 4>;

inline constexpr Images kColorComposite{kComposite, kDepth, kUnused, kUnused};
inline constexpr Images kColorMaximum{kComposite, kMaximum, kUnused, kUnused};
inline constexpr Images kColorMean{kComposite, kMean, kUnused, kUnused};
inline constexpr Images kSignedPair{kSigned, kSigned, kUnused, kUnused};
inline constexpr Images kAllComposite{kComposite, kComposite, kComposite, kComposite};
inline constexpr Images kMaximaComposite{kMaximum, kMaximum, kComposite, kComposite};
inline constexpr Images kCompositeSigned{kComposite, kComposite, kSigned, kSigned};
inline constexpr Images kMaximaSigned{kMaximum, kMaximum, kSigned, kSigned};

// mode, loop, object opacity, G1, G2, C1, C2, images (primary, companion, colour
// primary, colour companion)
inline constexpr std::array<CartesianColorModeTraits, 8> kGreyColorRows = {{
    // 20: colour composite; companion weighted by the full-scale depth table.
    {20, Composite, true, kNone, kNone, kNone, kNone, kColorComposite},
    // 21: colour composite; companion the largest colour sample; marches the whole depth.
    {21, Maximum, true, kNone, kNone, kNone, kNone, kColorMaximum},
    // 22: colour composite; companion the mean colour sample; marches the whole depth.
    {22, Mean, true, kNone, kNone, kNone, kNone, kColorMean},
    // 25: grey by the user table in both passes, colour by the fixed steep and soft ramps.
    {25, GreyColor, false, kUser, kUser, kColorSteep, kColorSoft, kAllComposite},
    // 26: grey by the fixed ramps, colour by the user table in both passes.
    {26, GreyColor, false, kGreySteep, kGreySoft, kUser, kUser, kAllComposite},
    // 27: fixed ramps for both channels.
    {27, GreyColor, false, kGreySteep, kGreySoft, kColorSteep, kColorSoft, kAllComposite},
    // 28: grey maxima under the soft grey ramp, colour by the user table.
    {28, Dual, false, kGreySoft, kGreySoft, kUser, kUser, kMaximaComposite},
    // 29: grey maxima under the soft grey ramp, colour by the fixed steep and soft ramps.
    {29, Dual, false, kGreySoft, kGreySoft, kColorSteep, kColorSoft, kMaximaComposite},
}};

inline constexpr std::array<CartesianColorModeTraits, 8> kSignedColorRows = {{
    // 20: signed composite by the signed user table; companion weighted by the
    // half-scale depth table; both images signed, the side chosen by the depth sums.
    {20, Composite, false, kNone, kNone, kUser, kNone, kSignedPair},
    // 21: signed composite; companion the largest magnitude on the side of the sums.
    {21, Maximum, false, kNone, kNone, kUser, kNone, kSignedPair},
    // 22: signed composite; companion the mean magnitude on the side of the sums.
    {22, Mean, false, kNone, kNone, kUser, kNone, kSignedPair},
    // 25-29: the tables of the grey-and-colour family, the colour ones built signed;
    // the colour pair takes the signed output rule.
    {25, GreyColor, false, kUser, kUser, kColorSteep, kColorSoft, kCompositeSigned},
    {26, GreyColor, false, kGreySteep, kGreySoft, kUser, kUser, kCompositeSigned},
    {27, GreyColor, false, kGreySteep, kGreySoft, kColorSteep, kColorSoft, kCompositeSigned},
    {28, Dual, false, kGreySoft, kGreySoft, kUser, kUser, kMaximaSigned},
    {29, Dual, false, kGreySoft, kGreySoft, kColorSteep, kColorSoft, kMaximaSigned},
}};

}  // namespace color_traits

// The rows of a family.
constexpr const std::array<CartesianColorModeTraits, 8>& CartesianColorRows(ColorFamily family)
{
    return family == ColorFamily::SignedColor ? color_traits::kSignedColorRows
                                              : color_traits::kGreyColorRows;
}

// The row of a render mode in a family; empty for modes without one (23, 24 and
// everything outside 20..29).
constexpr std::optional<size_t> CartesianColorTraitsRow(ColorFamily family, int16_t mode)
{
    const auto& rows = CartesianColorRows(family);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].mode == mode) {
            return row;
        }
    }
    return std::nullopt;
}

// Loops 25-29 clear their four images first and skip the pixels outside the box.
constexpr bool ClearsFourImages(ColorLoop loop)
{
    return loop == ColorLoop::GreyColor || loop == ColorLoop::Dual;
}

}  // namespace quadrel
