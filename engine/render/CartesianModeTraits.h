#pragma once
// What each grey render mode 0-17 of the Cartesian ray caster computes, as one
// table row per mode: which volumes a ray samples, how each is composited, which
// ray statistics it keeps, what each of the two 3D images shows through which
// curve, when the ray ends, how the ray sums are normalised over the pass and
// whether the depth attenuation ramp applies. The one loop skeleton of
// CartesianRayCaster is driven by these rows; no mode has a loop of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quadrel {

// The twelve render passes; paired modes share a pass and write the same images.
enum class CartesianPass : uint8_t {
    Composite,
    Maximum,
    Minimum,
    Sum,
    Attenuated,
    MaximumComposite,
    MaximumMinimum,
    MaximumSum,
    MinimumComposite,
    MinimumSum,
    SumComposite,
    CompositeAttenuated,
};
inline constexpr size_t kCartesianPassCount = 12;

// How a volume's samples are composited along the ray.
enum class Compositor : uint8_t {
    None,
    // Transmittance T from the cap down, sum += a v T (x2^20); coarse-to-fine march.
    Transmittance,
    // Accumulated opacity up to the cap, sum += c v (x1024), above the threshold only.
    Opacity,
};

// The per-ray value an image shows.
enum class RayValue : uint8_t {
    GreyComposite,
    ExtraComposite,
    Maximum,
    Minimum,
    // The ray sum, normalised over the pass.
    NormalisedSum,
    Attenuated,
};

// The curve that turns a ray value into a byte.
enum class ImageCurve : uint8_t {
    // The renderer's own two byte curves, in member order.
    FirstByte,
    SecondByte,
    // The pass's own curves.
    Maximum,
    Minimum,
    Sum,
    Attenuation,
};

enum class RayEnd : uint8_t {
    // March to the last step of the box.
    LastStep,
    // End once both transmittances are at or below the preview code.
    TransmittanceSpent,
    // End at the step where the grey compositor is done.
    GreyDone,
    // End at the step where the second of the two compositors is done.
    BothDone,
};

struct ImageRule {
    RayValue value;
    ImageCurve curve;
};

struct CartesianModeTraits {
    int16_t mode;
    CartesianPass pass;
    // The extra volume is sampled beside the grey one (at the same position).
    bool samplesExtra;
    Compositor greyCompositor;
    Compositor extraCompositor;
    // Ray statistics of the grey samples.
    bool maximum;
    bool minimum;
    bool raySum;
    // Depth attenuation: a ramp over the step range weights the grey contributions.
    bool attenuated;
    ImageRule primary;
    ImageRule companion;
    RayEnd rayEnd;
    // Normalisation of the ray sums: the scale of the largest sum (0 without one), and
    // whether the scaled sum is rounded (+0.5) or truncated.
    double sumScale;
    bool sumRounded;
};

namespace cartesian_traits {

inline constexpr ImageRule kGreyComposite{RayValue::GreyComposite, ImageCurve::SecondByte};
inline constexpr ImageRule kExtraComposite{RayValue::ExtraComposite, ImageCurve::FirstByte};
inline constexpr ImageRule kMaximum{RayValue::Maximum, ImageCurve::Maximum};
inline constexpr ImageRule kMinimum{RayValue::Minimum, ImageCurve::Minimum};
inline constexpr ImageRule kSum{RayValue::NormalisedSum, ImageCurve::Sum};
inline constexpr ImageRule kAttenuated{RayValue::Attenuated, ImageCurve::Attenuation};

using enum CartesianPass;
using enum Compositor;
using enum RayEnd;

// mode, pass, extra, grey compositor, extra compositor, max, min, sum, att,
// primary image, companion image, ray end, sum scale, rounded
inline constexpr std::array<CartesianModeTraits, 18> kRows = {{
    // 0: grey and extra composited by transmittance; primary grey, companion extra.
    {0, Composite, true, Transmittance, Transmittance, false, false, false, false, kGreyComposite,
     kExtraComposite, TransmittanceSpent, 0.0, false},
    // 1: grey composited by opacity; companion the largest grey sample.
    {1, Maximum, false, Opacity, None, true, false, false, false, kGreyComposite, kMaximum,
     LastStep, 0.0, false},
    // 2: grey composited; companion the smallest positive grey sample.
    {2, Minimum, false, Opacity, None, false, true, false, false, kGreyComposite, kMinimum,
     LastStep, 0.0, false},
    // 3: grey composited; companion the grey ray sum scaled to 255, rounded.
    {3, Sum, false, Opacity, None, false, false, true, false, kGreyComposite, kSum, LastStep, 255.0,
     true},
    // 4: grey composited, ending when opaque; companion the depth-attenuated composite.
    {4, Attenuated, false, Opacity, None, false, false, false, true, kGreyComposite, kAttenuated,
     GreyDone, 0.0, false},
    // 5: primary the largest grey sample; companion the extra volume composited.
    {5, MaximumComposite, true, None, Opacity, true, false, false, false, kMaximum, kExtraComposite,
     LastStep, 0.0, false},
    // 6: largest and smallest positive grey sample, no opacity.
    {6, MaximumMinimum, false, None, None, true, true, false, false, kMaximum, kMinimum, LastStep,
     0.0, false},
    // 7: largest grey sample and the ray sum scaled to 255, rounded; no opacity.
    {7, MaximumSum, false, None, None, true, false, true, false, kMaximum, kSum, LastStep, 255.0,
     true},
    // 8: smallest positive grey sample; companion the extra volume composited.
    {8, MinimumComposite, true, None, Opacity, false, true, false, false, kMinimum, kExtraComposite,
     LastStep, 0.0, false},
    // 9: as 6 (the blend weight differs).
    {9, MaximumMinimum, false, None, None, true, true, false, false, kMaximum, kMinimum, LastStep,
     0.0, false},
    // 10: smallest positive grey sample and the ray sum scaled to 153, rounded.
    {10, MinimumSum, false, None, None, false, true, true, false, kMinimum, kSum, LastStep, 153.0,
     true},
    // 11: the ray sum scaled to 255, truncated; companion the extra volume composited.
    {11, SumComposite, true, None, Opacity, false, false, true, false, kSum, kExtraComposite,
     LastStep, 255.0, false},
    // 12: as 7.
    {12, MaximumSum, false, None, None, true, false, true, false, kMaximum, kSum, LastStep, 255.0,
     true},
    // 13: as 10.
    {13, MinimumSum, false, None, None, false, true, true, false, kMinimum, kSum, LastStep, 153.0,
     true},
    // 14: as 5.
    {14, MaximumComposite, true, None, Opacity, true, false, false, false, kMaximum,
     kExtraComposite, LastStep, 0.0, false},
    // 15: as 8.
    {15, MinimumComposite, true, None, Opacity, false, true, false, false, kMinimum,
     kExtraComposite, LastStep, 0.0, false},
    // 16: as 11.
    {16, SumComposite, true, None, Opacity, false, false, true, false, kSum, kExtraComposite,
     LastStep, 255.0, false},
    // 17: extra composited; the grey compositor feeds only the depth-attenuated
    // composite; the ray ends when both are done.
    {17, CompositeAttenuated, true, Opacity, Opacity, false, false, false, true, kExtraComposite,
     kAttenuated, BothDone, 0.0, false},
}};

}  // namespace cartesian_traits

inline constexpr const std::array<CartesianModeTraits, 18>& kCartesianModeTraits =
    cartesian_traits::kRows;

// The row of a render mode; empty outside 0..17.
constexpr std::optional<size_t> CartesianTraitsRow(int16_t mode)
{
    for (size_t row = 0; row < kCartesianModeTraits.size(); ++row) {
        if (kCartesianModeTraits[row].mode == mode) {
            return row;
        }
    }
    return std::nullopt;
}

// The first row of a pass (the rows of a pass's modes agree but for the mode).
constexpr size_t CartesianPassRow(CartesianPass pass)
{
    for (size_t row = 0; row < kCartesianModeTraits.size(); ++row) {
        if (kCartesianModeTraits[row].pass == pass) {
            return row;
        }
    }
    return kCartesianModeTraits.size();
}

}  // namespace quadrel
