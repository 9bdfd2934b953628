/*
 * Resizes and mixes 8-bit images in integer arithmetic, one pixel at a time. The two resizing
 * functions hand a pixel getter to one shared loop, which turns a destination pixel into a
 * fixed-point source position and weighs the four pixels around it. The getters differ only in
 * that one reads a single source and the other mixes two sources first. Rows are packed, with no
 * padding after the width.
 */
#include "tests/reference/ResampleReference.h"

#include <cmath>
#include <cstddef>

#include "tests/reference/ReferenceTables.h"

namespace quadrel::reference {

namespace {

// A weight of 0.3 becomes 307; one that is not finite becomes 0, which keeps the first image
// alone.
int32_t FixedWeight(double weight)
{
    return TruncOr(weight * 1024.0, 0);
}

// One pass over the destination; pick(i, j) gives the source value at row i, column j.
template <typename Pick>
void Resample(uint8_t* destination, int32_t sw, int32_t sh, int32_t dw, int32_t dh, Pick pick)
{
    const float rx = static_cast<float>(dw) / static_cast<float>(sw);
    const float ry = static_cast<float>(dh) / static_cast<float>(sh);
    // The margins are the ratios rounded to nearest. As mx + 1 exceeds rx, column j + 1 stays
    // inside the source: 100 columns stretched to 250 give rx = 2.5 and mx = 3, so the last
    // sampled x is 246, at 98.4, between columns 98 and 99.
    const auto mx = static_cast<int32_t>(rx + 0.5f);
    const auto my = static_cast<int32_t>(ry + 0.5f);
    for (int32_t y = 0; y < dh; ++y) {
        for (int32_t x = 0; x < dw; ++x) {
            uint8_t& out = destination[static_cast<size_t>(y) * static_cast<size_t>(dw) +
                                       static_cast<size_t>(x)];
            if (y >= dh - my || x >= dw - mx) {
                out = 0;
                continue;
            }
            const auto fy = static_cast<int32_t>(static_cast<float>(y) / ry * 4096.0f);
            // Columns multiply by the reciprocal while rows divide; the two forms can round
            // differently, so they are not interchangeable.
            const auto fx = static_cast<int32_t>(static_cast<float>(x) * (1.0f / rx) * 4096.0f);
            const int32_t i = fy >> 12;
            const int32_t j = fx >> 12;
            const uint32_t u = static_cast<uint32_t>(fx & 4095);
            const uint32_t v = static_cast<uint32_t>(fy & 4095);
            const uint32_t a = pick(i, j);
            const uint32_t b = pick(i, j + 1);
            const uint32_t c = pick(i + 1, j);
            const uint32_t e = pick(i + 1, j + 1);
            // The four weights sum to 2^24, so the largest sum, 255 x 2^24, fits only in unsigned
            // 32 bits.
            out = static_cast<uint8_t>(
                ((a * (4096 - u) + b * u) * (4096 - v) + (c * (4096 - u) + e * u) * v) >> 24);
        }
    }
}

}  // namespace

void BlendSameSize(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t count, double weight)
{
    const int32_t w = FixedWeight(weight);
    for (int32_t i = 0; i < count; ++i) {
        // With a = 100, b = 200 and W = 256 this is (76800 + 51200) >> 10 = 125.
        out[i] = static_cast<uint8_t>((a[i] * (1024 - w) + b[i] * w) >> 10);
    }
}

void ResampleBilinear(const uint8_t* source, uint8_t* destination, int32_t sourceWidth,
                      int32_t sourceHeight, int32_t destinationWidth, int32_t destinationHeight)
{
    Resample(destination, sourceWidth, sourceHeight, destinationWidth, destinationHeight,
             [&](int32_t i, int32_t j) {
                 return static_cast<uint32_t>(
                     source[static_cast<size_t>(i) * static_cast<size_t>(sourceWidth) +
                            static_cast<size_t>(j)]);
             });
}

void BlendResampled(const uint8_t* a, const uint8_t* b, uint8_t* destination, int32_t sourceWidth,
                    int32_t sourceHeight, int32_t destinationWidth, int32_t destinationHeight,
                    double weight)
{
    const int32_t w = FixedWeight(weight);
    Resample(destination, sourceWidth, sourceHeight, destinationWidth, destinationHeight,
             [&](int32_t i, int32_t j) {
                 const size_t at = static_cast<size_t>(i) * static_cast<size_t>(sourceWidth) +
                                   static_cast<size_t>(j);
                 // The mix is cut to whole grey levels before interpolation; interpolating each
                 // image first would round differently.
                 return static_cast<uint32_t>((a[at] * (1024 - w) + b[at] * w) >> 10);
             });
}

}  // namespace quadrel::reference
