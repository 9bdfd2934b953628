#pragma once
// The fixed-point ray caster of the two-channel Cartesian renderers: one ray per
// output pixel through the grey and colour volumes, in 32-bit integer arithmetic,
// driven by a mode's traits row. It shares the ray set-up, the inside clip and the
// trilinear sample with the grey caster, and differs from it in these points:
//  - a ray takes the steps z0 .. z1 - 1 (z1 itself is not sampled), every step one
//    sample, with no coarse phase;
//  - every composited channel uses a transmittance T from the cap (1024, or 983 in
//    preview) down; a ray ends once every transmittance of its loop is 0 (modes 21
//    and 22 of the grey-and-colour family march the whole depth);
//  - modes 20-22 write 0 (signed family: 128) outside the render box, modes 25-29
//    clear their four images first (signed family: colour pair 128) and skip the
//    pixels outside the box.
// Grey-and-colour family: a colour sample counts only above the sample threshold.
// Signed family: a step is coloured when the gate voxel at its cell's first corner
// is above kColorGateLimit; its signed sample becomes 128 within the threshold of
// neutral, and the split tables decode it into the two sides of the signed sums.

#include <cstdint>

#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/CartesianRayCaster.h"
#include "engine/render/ray_accumulators.h"

namespace quadrel {

struct CartesianColorCastInputs {
    // Grey volume, grid, transform, box, the primary and companion images, the
    // renderer's opacity table, cap and preview flag. The extra volume, byte curves,
    // threshold and preview code of the grey caster are not read.
    CartesianRayCastInputs ray;
    // Grey-and-colour family: the colour volume; signed family: the gate volume.
    const uint8_t* color = nullptr;
    // Signed family: the signed colour volume.
    const uint8_t* signedColor = nullptr;
    // Modes 25-29.
    uint8_t* colorPrimary = nullptr;
    uint8_t* colorCompanion = nullptr;
    int32_t sampleThreshold = 0;
    // Opacity tables of the pass, 256 entries x1024: modes 20-22 read color1 only,
    // modes 25-29 all four.
    const int32_t* grey1 = nullptr;
    const int32_t* grey2 = nullptr;
    const int32_t* color1 = nullptr;
    const int32_t* color2 = nullptr;
    // Signed family.
    SignedSplit split;
};

class CartesianColorCaster {
public:
    // Runs the loop of `traits` for `family`, its view rows shared out by `rows`,
    // with the path's sample. 1; 1108 when the depth table cannot be allocated
    // (nothing written). The caller has checked the inputs the loop reads and run
    // CartesianRayCaster::CheckRanges.
    [[nodiscard]] static uint32_t Run(const CartesianColorModeTraits& traits, ColorFamily family,
                                      const CartesianColorCastInputs& inputs,
                                      const ParallelRows& rows, CartesianKernelPath path);

    // The axis-walk variant of the loop with `cut`: every row and column cast (only
    // the box's depth range applies), the depth table one step deeper, and the
    // sampling, ray range, coarse start and stop level of the axis-walk colour
    // loops (see CartesianColorSteps in the source). One thread whenever the cut
    // erases. Results as Run; the caller has run CartesianRayCaster::CheckAxisRanges.
    [[nodiscard]] static uint32_t RunAxis(const CartesianColorModeTraits& traits,
                                          ColorFamily family,
                                          const CartesianColorCastInputs& inputs,
                                          const AxisCut& cut, const ParallelRows& rows,
                                          CartesianKernelPath path);
};

}  // namespace quadrel
