#pragma once
// The grey modes 0-17 of the sample-map views as data: what each 3D image shows,
// which volume the extra composite and the attenuated sum read, and when a ray
// may end early. Every composite is transmittance compositing; the pairs 5/14,
// 6/9, 7/12, 8/15, 10/13 and 11/16 render alike and differ only in how the 3D
// image is fetched.

#include <array>
#include <cstdint>
#include <optional>

namespace quadrel {

// What one 3D image of a mapped view shows.
enum class MappedQuantity : uint8_t {
    GreyComposite,       // the grey composite through the companion curve
    GreyCompositeFirst,  // the grey composite through the primary curve (mode 17)
    ExtraComposite,      // the extra composite through the primary curve
    Maximum,             // the maximum table
    Minimum,             // the minimum table
    Total,               // the total table over the pass's largest total
    GreyAttenuated,      // the attenuation curve of the grey attenuated sum
    ExtraAttenuated,     // the attenuation curve of the extra attenuated sum
};

// When the march of a ray may stop before the box's far side.
enum class MappedRayEnd : uint8_t {
    Never,
    GreySpent,  // the grey transmittance is 0
    BothSpent,  // the grey and the extra transmittances are 0
};

struct MappedViewMode {
    MappedQuantity primary;
    MappedQuantity companion;
    MappedRayEnd end;
};

inline constexpr std::array<MappedViewMode, 18> kMappedViewModes = {{
    {MappedQuantity::GreyComposite, MappedQuantity::ExtraComposite, MappedRayEnd::BothSpent},
    {MappedQuantity::GreyComposite, MappedQuantity::Maximum, MappedRayEnd::Never},
    {MappedQuantity::GreyComposite, MappedQuantity::Minimum, MappedRayEnd::Never},
    {MappedQuantity::GreyComposite, MappedQuantity::Total, MappedRayEnd::Never},
    {MappedQuantity::GreyComposite, MappedQuantity::GreyAttenuated, MappedRayEnd::GreySpent},
    {MappedQuantity::Maximum, MappedQuantity::ExtraComposite, MappedRayEnd::Never},
    {MappedQuantity::Maximum, MappedQuantity::Minimum, MappedRayEnd::Never},
    {MappedQuantity::Maximum, MappedQuantity::Total, MappedRayEnd::Never},
    {MappedQuantity::Minimum, MappedQuantity::ExtraComposite, MappedRayEnd::Never},
    {MappedQuantity::Maximum, MappedQuantity::Minimum, MappedRayEnd::Never},
    {MappedQuantity::Minimum, MappedQuantity::Total, MappedRayEnd::Never},
    {MappedQuantity::Total, MappedQuantity::ExtraComposite, MappedRayEnd::Never},
    {MappedQuantity::Maximum, MappedQuantity::Total, MappedRayEnd::Never},
    {MappedQuantity::Minimum, MappedQuantity::Total, MappedRayEnd::Never},
    {MappedQuantity::Maximum, MappedQuantity::ExtraComposite, MappedRayEnd::Never},
    {MappedQuantity::Minimum, MappedQuantity::ExtraComposite, MappedRayEnd::Never},
    {MappedQuantity::Total, MappedQuantity::ExtraComposite, MappedRayEnd::Never},
    {MappedQuantity::GreyCompositeFirst, MappedQuantity::ExtraAttenuated, MappedRayEnd::BothSpent},
}};

// The row of render mode `mode`; none outside 0..17.
[[nodiscard]] inline std::optional<MappedViewMode> FindMappedViewMode(int32_t mode)
{
    if (mode < 0 || mode >= static_cast<int32_t>(kMappedViewModes.size())) {
        return std::nullopt;
    }
    return kMappedViewModes[static_cast<size_t>(mode)];
}

[[nodiscard]] constexpr bool ShowsQuantity(const MappedViewMode& mode, MappedQuantity quantity)
{
    return mode.primary == quantity || mode.companion == quantity;
}

}  // namespace quadrel
