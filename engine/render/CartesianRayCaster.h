#pragma once
// The fixed-point ray caster of the Cartesian renderers: one ray per output
// pixel through a byte volume on a Cartesian grid, in 32-bit integer arithmetic,
// writing the primary and companion 3D images of one render pass. One loop
// skeleton serves every grey mode 0-17, driven by the mode's traits row.
//
// Positions are voxel coordinates x1024. Pixel (column c, view row r) at ray step
// k lies at X = m0 c + m1 r + m2 k + m3 (Y, Z with m4-m7 and m8-m11); a step is
// inside when 0 <= X >> 10 < nx - 1 (and so on), and only inside steps sample.
// View row r is written to image line height - 1 - r. Preview renders every
// second row and column and leaves the rest for the preview fill.
//
// Results do not depend on the thread count: rows are independent, and the pass
// maximum of the ray sums is a reduction over all rows.

#include <array>
#include <cstdint>

#include "engine/document/ParallelRows.h"
#include "engine/render/CartesianModeTraits.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

struct AxisCut;

// Most ray steps a render box may span (z1 - z0 + 1).
inline constexpr int64_t kMaxRaySteps = 65536;
// Largest magnitude of a render box's step bound z0 or z1.
inline constexpr int64_t kMaxStepBound = int64_t{1} << 20;

// Everything one pass reads and writes. The volumes hold at least
// (nz - 1) x sliceSize + nx x ny bytes; the images width x height bytes each.
struct CartesianRayCastInputs {
    const uint8_t* grey = nullptr;
    // The extra volume; the caller passes the grey volume when there is none.
    const uint8_t* extra = nullptr;
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    // Voxels per slice, at least nx x ny.
    int32_t sliceSize = 0;
    // Voxel count of the volume header, read only by mode 0's preview skip test.
    int32_t voxelCount = 0;
    // The transform x1024, truncated: m0..m11 (rows 0-2, translation last).
    std::array<int32_t, 12> m{};
    RenderBox box{};
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* primary = nullptr;
    uint8_t* companion = nullptr;
    const int32_t* opacity = nullptr;
    const uint8_t* firstByteCurve = nullptr;
    const uint8_t* secondByteCurve = nullptr;
    // trunc(OpacityCurveWeight x 1024): opacities must exceed it to composite.
    int32_t threshold = 0;
    // trunc(RenderScale x 1024): 983 in preview, 1024 in full quality.
    int32_t cap = 1024;
    // Mode 0 ends a ray once both transmittances are at or below it (50 preview, 0
    // full; the axis-walk loops 100 in preview).
    int32_t previewCode = 0;
    bool preview = false;
};

// How the trilinear sample is computed; both give the same bits.
enum class CartesianKernelPath : uint8_t {
    // Seven scalar interpolation steps.
    Scalar,
    // The interpolation steps on four 16-bit lanes; rays of the grey volume alone that
    // run to their last step sample eight steps at once, one per lane, and keep their
    // statistics on lanes (SSE2; the scalar steps elsewhere).
    Lanes,
};

class CartesianRayCaster {
public:
    // 1; 1111 when the box spans more than kMaxRaySteps steps, a step bound lies
    // beyond kMaxStepBound, or a position of a cast ray (or one step past its end)
    // could leave the int32 range. Nothing is written.
    [[nodiscard]] static uint32_t CheckRanges(const CartesianRayCastInputs& inputs);

    // Runs the pass of the traits row `row` (0..17), its view rows shared out by
    // `rows`, with the path's sample. 1; 1109 for a
    // row outside the table; 1108 when the pass buffers cannot be allocated (nothing
    // written). The caller has run CheckRanges.
    [[nodiscard]] static uint32_t Run(size_t row, const CartesianRayCastInputs& inputs,
                                      const ParallelRows& rows, CartesianKernelPath path);

    // CheckRanges over every row and column of the 3D image (the axis-walk loops
    // cast outside the render box's rows and columns).
    [[nodiscard]] static uint32_t CheckAxisRanges(const CartesianRayCastInputs& inputs);

    // Runs the axis-walk variant of the row's pass (CartesianAxisTraits.h) with
    // `cut`: one thread whenever the cut erases, else as `rows` shares them out
    // (the same bytes either way). Results as Run; the caller has run
    // CheckAxisRanges.
    [[nodiscard]] static uint32_t RunAxis(size_t row, const CartesianRayCastInputs& inputs,
                                          const AxisCut& cut, const ParallelRows& rows,
                                          CartesianKernelPath path);
};

}  // namespace quadrel
