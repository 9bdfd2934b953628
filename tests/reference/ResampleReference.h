#pragma once
// Scalar references of the image hand-out: the same-size blend of two images and
// the two bilinear resamplers, each pixel computed on its own from the stated
// formula (single-precision ratios, 12-bit fractions).

#include <cstdint>

namespace quadrel::reference {

// out = (a x (1024 - W) + b x W) >> 10, W = trunc(weight x 1024), over count pixels.
void BlendSameSize(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t count, double weight);

void ResampleBilinear(const uint8_t* source, uint8_t* destination, int32_t sourceWidth,
                      int32_t sourceHeight, int32_t destinationWidth, int32_t destinationHeight);

void BlendResampled(const uint8_t* a, const uint8_t* b, uint8_t* destination, int32_t sourceWidth,
                    int32_t sourceHeight, int32_t destinationWidth, int32_t destinationHeight,
                    double weight);

}  // namespace quadrel::reference
