#pragma once
// What every ray of one two-channel pass (modes 20-22 and 25-29) reads, whichever
// family's caster steps it: the four output images with their byte curves, the
// opacity tables and signed split tables, the transmittance cap and, for mode 20,
// the depth attenuation table. The caster fills it once per pass; the rays borrow
// it for the whole pass and never write it.

#include <cstdint>

#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorCompositions.h"

namespace quadrel {

struct ColorRayPass {
    // Primary, companion, colour primary, colour companion (the colour pair only in
    // modes 25-29).
    ColorImages images{};
    ColorCurves curves{};
    // Grey-and-colour family, modes 20-22: the renderer's own opacity table (x1024).
    const int32_t* opacity = nullptr;
    // The tables of the mode's compositions; modes 20-22 of the signed family read
    // color1 and the split tables only.
    ColorCompositionTables tables;
    // 1024 in full quality, 983 in a preview.
    int32_t cap = 1024;
    // Mode 20: the depth attenuation table, its entry count and the entry of a ray's
    // first inside step.
    const int32_t* depth = nullptr;
    int32_t depthCount = 0;
    int32_t depthStart = 0;

    // The byte curve of every image the mode of `traits` writes through a curve (the
    // signed images take the signed output rule instead).
    void BuildCurves(const CartesianColorModeTraits& traits);
};

}  // namespace quadrel
