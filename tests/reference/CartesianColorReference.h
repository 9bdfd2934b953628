#pragma once
// The scalar reference of the two-channel Cartesian renderers: the 3D view of
// render modes 20-22 and 25-29 for a grey-plus-colour volume and for a
// grey-plus-signed-colour volume with its colour gate, computed step by step:
// every step of z0 .. z1 - 1 with its own
// position, inside test and trilinear samples, the opacity ramps, split tables and
// the signed output rule written out here, then the preview fills. Written for
// clarity, not speed; it shares no code with production, its curves, ramps and
// depth table included.

#include <array>
#include <cstdint>
#include <vector>

#include "tests/reference/AxisCutReference.h"

namespace quadrel::reference {

struct ColorScene {
    // False: grey plus colour; true: grey, gate and signed colour.
    bool signedFamily = false;
    const uint8_t* grey = nullptr;
    // The colour volume, or the gate volume of the signed family.
    const uint8_t* color = nullptr;
    const uint8_t* signedColor = nullptr;
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    int32_t sliceSize = 0;
    std::array<double, 16> transform{};
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t z0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t z1 = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The renderer's opacity table (modes 20-22 of the grey-plus-colour family).
    std::array<int32_t, 256> opacity{};
    int32_t threshold = 0;
    int32_t colorStart = 0;
    int32_t colorEnd = 255;
    double colorExponent = 1.0;
    int16_t mode = 20;
    // Set: the axis-walk colour loops with this cut. They also read the extra
    // volume and the voxel count (the preview empty-space test of modes 25-29).
    const AxisCutScene* axis = nullptr;
    const uint8_t* extra = nullptr;
    int32_t voxelCount = 0;
};

struct ColorImages {
    std::vector<uint8_t> primary;
    std::vector<uint8_t> companion;
    std::vector<uint8_t> colorPrimary;
    std::vector<uint8_t> colorCompanion;
};

// Renders the scene with flags (low 16 bits 0 preview, 1 full quality) into the
// images (width x height each; pixels the mode leaves alone keep their values).
// 1; 1109 for a mode without a loop or another low word (images untouched).
uint32_t RenderColorView(const ColorScene& scene, uint32_t flags, ColorImages& images);

// The signed output byte of a pair of side sums: high (bytes above 128) and low.
uint8_t SignedOutput(int32_t highSum, int32_t lowSum);

}  // namespace quadrel::reference
