#pragma once
// The contrast curve that turns a composited 8-bit value into an output byte:
// two power segments that meet with equal slope at a knee. Built once per
// renderer or per render pass, never per ray. A source of its own so that the
// virtual-scan library can build it in as well.

#include <cstdint>

namespace quadrel {

// Fills out[256] from the gamma g and the knee (kneeX, kneeY) given in percent.
// The exponent is g + 1 for g >= 0, else 1 / (1 - g); the knee lies at
// a = trunc(kneeX x 2.53 + 1.5), b likewise, each clamped to 2..253. The lower
// segment runs from (1, 1) to (a, b), the upper one from (a, b) to (254, 254);
// out[0] = 0 and out[255] = 255. Values that are not finite clamp into 0..255.
void GammaLut(double g, double kneeX, double kneeY, uint8_t* out);

}  // namespace quadrel
