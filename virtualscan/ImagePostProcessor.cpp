#include "virtualscan/ImagePostProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace sweepcast {

namespace {

uint8_t ClampToByte(int64_t value)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
}

// Truncates toward zero after limiting to 0..255 (NaN gives 0).
uint8_t TruncateToByte(double value)
{
    if (!(value > 0.0)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(value, 255.0));
}

uint8_t TruncateToByte(float value)
{
    if (!(value > 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(value, 255.0f));
}

size_t At(int x, int y, int width)
{
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

}  // namespace

void ImagePostProcessor::Sharpen(std::span<uint8_t> image, int width, int height, int32_t level)
{
    if (width < 3 || height < 3) {
        return;
    }
    const std::vector<uint8_t> copy(image.begin(), image.end());
    const int64_t l64 = static_cast<int64_t>(level) * 64;
    const int64_t centreWeight = 8 * (l64 + 8192);
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            int64_t neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx != 0 || dy != 0) {
                        neighbours += copy[At(x + dx, y + dy, width)];
                    }
                }
            }
            const int64_t t = copy[At(x, y, width)] * centreWeight - neighbours * l64;
            image[At(x, y, width)] = ClampToByte(t >> 16);
        }
    }
}

void ImagePostProcessor::Threshold(std::span<uint8_t> image, int32_t low, int32_t high)
{
    for (uint8_t& pixel : image) {
        if (pixel <= low || pixel > high) {
            pixel = 0;
        }
    }
}

std::array<uint8_t, 256> ImagePostProcessor::CurveTable(int32_t value)
{
    const double e = 0.04 * static_cast<double>(value);
    const double p = value >= 0 ? 1.0 + e : 1.0 / (1.0 - e);
    const double lowExponent = p * 0.9999999999999998;
    std::array<uint8_t, 256> table{};
    table[0] = 0;
    for (int i = 1; i <= 127; ++i) {
        const double base = static_cast<double>(i - 1) / 126.5;
        table[static_cast<size_t>(i)] =
            TruncateToByte(std::pow(base, lowExponent) * 124.50787401574804 + 1.5);
    }
    for (int j = 128; j <= 254; ++j) {
        const double base = static_cast<double>(255 - j) * 2.0 / 255.0;
        table[static_cast<size_t>(j)] =
            TruncateToByte(251.0 - std::pow(base, p) * 125.49212598425196 + 0.5);
    }
    table[255] = 255;
    return table;
}

std::array<uint8_t, 256> ImagePostProcessor::AutoContrastTable(std::span<const uint8_t> image)
{
    std::array<int64_t, 256> bins{};
    for (const uint8_t pixel : image) {
        ++bins[pixel];
    }
    const auto count = static_cast<int64_t>(image.size());
    int low = 1;
    int64_t sum = 0;
    for (int bin = 1; bin <= 254; ++bin) {
        sum += bins[static_cast<size_t>(bin)];
        if (200 * sum >= count) {
            low = bin;
            break;
        }
    }
    int high = 254;
    sum = 0;
    for (int bin = 254; bin >= 1; --bin) {
        sum += bins[static_cast<size_t>(bin)];
        if (1000 * sum >= count) {
            high = bin;
            break;
        }
    }
    const double span = high == low ? 1.0 : static_cast<double>(high - low);
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t entry = 0;
        if (i < low) {
            entry = 0;
        } else if (i > high) {
            entry = 255;
        } else {
            entry = TruncateToByte(static_cast<double>(i - low) * 255.0 / span + 0.5);
        }
        table[static_cast<size_t>(i)] = entry;
    }
    return table;
}

void ImagePostProcessor::ApplyTable(std::span<uint8_t> image, const std::array<uint8_t, 256>& table)
{
    for (uint8_t& pixel : image) {
        pixel = table[pixel];
    }
}

void ImagePostProcessor::FlipLeftRight(std::span<uint8_t> image, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const auto row = image.subspan(At(0, y, width), static_cast<size_t>(width));
        std::reverse(row.begin(), row.end());
    }
}

void ImagePostProcessor::FlipTopBottom(std::span<uint8_t> image, int width, int height)
{
    for (int y = 0; y < height / 2; ++y) {
        const auto top = image.subspan(At(0, y, width), static_cast<size_t>(width));
        const auto bottom = image.subspan(At(0, height - 1 - y, width), static_cast<size_t>(width));
        std::swap_ranges(top.begin(), top.end(), bottom.begin());
    }
}

void ImagePostProcessor::GradientMask(std::span<uint8_t> image, int width, int height,
                                      int32_t selector, int32_t value)
{
    if (selector < 1 || selector > 4) {
        return;
    }
    const float g = static_cast<float>(value) * 0.01f / static_cast<float>(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int steps = 0;
            switch (selector) {
            case 1:
                steps = y;
                break;
            case 2:
                steps = height - y;
                break;
            case 3:
                steps = width - x;
                break;
            default:
                steps = x;
                break;
            }
            const float factor = static_cast<float>(steps) * g;
            uint8_t& pixel = image[At(x, y, width)];
            pixel = TruncateToByte(static_cast<float>(pixel) * factor);
        }
    }
}

void ImagePostProcessor::RunPipeline(const PostProcessSettings& settings, std::span<uint8_t> image,
                                     int width, int height) const
{
    if (width < 1 || height < 1) {
        return;
    }
    const auto pixels = image.first(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (settings.SharpenOn) {
        Sharpen(pixels, width, height, settings.SharpenLevel);
    }
    if (settings.ThresholdOn) {
        Threshold(pixels, settings.ThresholdLow, settings.ThresholdHigh);
    }
    if (settings.CurveOn) {
        ApplyTable(pixels, CurveTable(settings.CurveValue));
    }
    if (settings.AutoContrastOn) {
        ApplyTable(pixels, AutoContrastTable(pixels));
    }
    if (settings.FlipLROn) {
        FlipLeftRight(pixels, width, height);
    }
    if (settings.FlipTBOn) {
        FlipTopBottom(pixels, width, height);
    }
    if (settings.GradientSelector != 0) {
        GradientMask(pixels, width, height, settings.GradientSelector, settings.GradientValue);
    }
}

}  // namespace sweepcast
