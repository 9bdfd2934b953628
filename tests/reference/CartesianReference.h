#pragma once
// The scalar reference of the Cartesian ray caster: the 3D view of grey render
// modes 0-17 computed step by step as the kernel steps K1 (pixel order and ray
// set-up), K2 (trilinear sample), K3/K4 (compositing), K5 (ray statistics), K6
// (sum normalisation) and K6b (depth attenuation) state them, followed by the
// preview fill. Written for clarity, not speed; it shares no code with
// production, its curves and attenuation table included. Tests and benchmarks
// compare the production kernel against it.

#include <array>
#include <cstdint>
#include <vector>

#include "tests/reference/AxisCutReference.h"

namespace quadrel::reference {

struct CartesianScene {
    const uint8_t* grey = nullptr;
    // The extra volume; pass the grey volume when there is none.
    const uint8_t* extra = nullptr;
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    int32_t sliceSize = 0;
    int32_t voxelCount = 0;
    // Row-major view transform, voxel coordinates per view unit.
    std::array<double, 16> transform{};
    // Inclusive render box: columns, view rows, ray steps.
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t z0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t z1 = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The grey opacity ramp the renderer was given.
    std::array<int32_t, 256> opacity{};
    double opacityCurveWeight = 0.0;
    int16_t mode = 0;
    // Set: the axis-walk grey loops with this cut (the volumes it erases are the
    // scene's grey and extra volumes).
    const AxisCutScene* axis = nullptr;
};

// Renders the scene's 3D view with flags (low 16 bits: 0 preview, 1 full quality)
// into primary and companion (width x height bytes each; pixels a pass leaves
// alone keep their values). 1, or 1109 for a mode outside 0..17 or another low
// word (images untouched).
uint32_t RenderCartesianView(const CartesianScene& scene, uint32_t flags,
                             std::vector<uint8_t>& primary, std::vector<uint8_t>& companion);

// FillSkippedPixelsReverse on one width x height image: rendered rows height - 1,
// height - 3, ...; the last column of each and the first row take `empty`.
void FillFromBottom(std::vector<uint8_t>& image, int32_t width, int32_t height, uint8_t empty);

}  // namespace quadrel::reference
