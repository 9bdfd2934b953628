#pragma once
// Bilinear resampling of an 8-bit image from the size a renderer drew it at to
// the size the engine shows it at, alone or joined with a companion image.
// Ratios are single precision (destination / source, divided as floats), source
// positions 20.12 fixed point; the last round(ratio) columns and rows of the
// destination are 0.

#include <cstddef>
#include <cstdint>

#include "engine/document/ParallelRows.h"

namespace quadrel {

// Largest side either resampler accepts (1111 above it); renderer images stay far
// below it.
inline constexpr int32_t kMaxResampleSide = 8192;

// Resamples source (sourceWidth x sourceHeight) into destination
// (destinationWidth x destinationHeight). 1; 1108 for a null image or when memory runs out;
// 1110 for a source side below 1 while the destination has pixels; 1111 for a side
// above kMaxResampleSide. The lines are shared out by `rows`.
[[nodiscard]] uint32_t ResampleBilinear(
    const uint8_t* source, uint8_t* destination, int32_t sourceWidth, int32_t sourceHeight,
    int32_t destinationWidth, int32_t destinationHeight,
    const ParallelRows& rows = ParallelRows::CallingThreadOnly());

// The same scheme, blending each of the four neighbours of the two sources first:
// g = (a x (1024 - W) + b x W) >> 10 with W = trunc(weight x 1024). 1; 1108 for a
// null image; 1110 as above; 1111 for a weight that is not within 0..1.
[[nodiscard]] uint32_t BlendResampledImages(
    const uint8_t* first, const uint8_t* second, uint8_t* destination, int32_t sourceWidth,
    int32_t sourceHeight, int32_t destinationWidth, int32_t destinationHeight, double weight,
    const ParallelRows& rows = ParallelRows::CallingThreadOnly());

// out = (a x (1024 - weight) + b x weight) >> 10 over count pixels, weight 0..1024,
// in pieces shared out by `rows`.
void BlendImages(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t count, int32_t weight,
                 const ParallelRows& rows = ParallelRows::CallingThreadOnly());

// The fixed-point weight of a blend: trunc(weight x 1024), empty for a weight that
// is NaN or outside 0..1.
[[nodiscard]] bool BlendWeight(double weight, int32_t* fixedWeight);

}  // namespace quadrel
