#pragma once
// Plain scalar reference of the plane-image post-processing, written
// for clarity and sharing no code with production: one function per step over a row-by-row
// image, and the pipeline in its fixed order.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sweepcast::reference {

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // row by row, stride Width

    [[nodiscard]] uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
    uint8_t& At(int x, int y) { return Pixels[static_cast<size_t>(y * Width + x)]; }
};

Image Sharpen(const Image& in, int32_t level);
Image Threshold(const Image& in, int32_t low, int32_t high);
std::vector<int> CurveTable(int32_t value);
Image Curve(const Image& in, int32_t value);
Image AutoContrast(const Image& in);
Image FlipLeftRight(const Image& in);
Image FlipTopBottom(const Image& in);
Image GradientMask(const Image& in, int32_t selector, int32_t value);

struct Steps {
    bool Sharpen = false;
    int32_t SharpenLevel = 256;
    bool Threshold = false;
    int32_t ThresholdLow = 0;
    int32_t ThresholdHigh = 255;
    bool Curve = false;
    int32_t CurveValue = 0;
    bool AutoContrast = false;
    bool FlipLR = false;
    bool FlipTB = false;
    int32_t GradientSelector = 0;
    int32_t GradientValue = 0;
};

Image Pipeline(const Image& in, const Steps& steps);

}  // namespace sweepcast::reference
