#pragma once
// The opacity tables of one two-channel pass, built from a mode row's ramps and the
// renderer's colour opacity settings: grey ramps plain, colour ramps signed for the
// signed family. Modes 25-29 read all four; modes 20-22 read the first colour
// table unless they weigh colour by the renderer's own opacity table.

#include <array>
#include <cstdint>

#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

struct ColorModeTables {
    std::array<VolumeRendererBase::OpacityTable, 4> storage{};
    const int32_t* grey1 = nullptr;
    const int32_t* grey2 = nullptr;
    const int32_t* color1 = nullptr;
    const int32_t* color2 = nullptr;

    ColorModeTables(const VolumeRendererBase& renderer, const CartesianColorModeTraits& traits,
                    bool signedColor)
    {
        const auto build = [&renderer](const OpacityRamp& ramp, bool signedRamp,
                                       VolumeRendererBase::OpacityTable& out) {
            const int32_t start = ramp.user ? renderer.ColorOpacityStart() : ramp.start;
            const double slope = ramp.user ? renderer.ColorExponent() : ramp.slope;
            static_cast<void>(signedRamp
                                  ? renderer.BuildSignedColorOpacityTable(start, slope, out.data())
                                  : renderer.BuildColorOpacityTable(start, slope, out.data()));
            return out.data();
        };
        if (ClearsFourImages(traits.loop)) {
            grey1 = build(traits.grey1, false, storage[0]);
            grey2 = build(traits.grey2, false, storage[1]);
            color1 = build(traits.color1, signedColor, storage[2]);
            color2 = build(traits.color2, signedColor, storage[3]);
        } else if (!traits.objectOpacity) {
            color1 = build(traits.color1, signedColor, storage[2]);
        }
    }
};

}  // namespace quadrel
