#include "virtualscan/ImagePostProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace sweepcast {

namespace {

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

namespace {

// Levels whose products stay inside 32 bits: |8 x (64 L + 8192) x 255| and
// |2040 x 64 L| below 2^31.
constexpr int32_t kNarrowSharpenLevel = 16000;

// One row of the sharpen step in integer type T (int32_t for narrow levels,
// int64_t otherwise); both give the same bytes.
template <typename T>
void SharpenRow(uint8_t* row, const uint8_t* current, const int32_t* columns, size_t width,
                int32_t level)
{
    const T l64 = static_cast<T>(level) * 64;
    const T centreWeight = 8 * (l64 + 8192);
    for (size_t x = 1; x + 1 < width; ++x) {
        const T c = current[x];
        const T neighbours = static_cast<T>(columns[x - 1] + columns[x] + columns[x + 1]) - c;
        const T t = c * centreWeight - neighbours * l64;
        const T shifted = t >> 16;
        row[x] = static_cast<uint8_t>(shifted < 0 ? 0 : (shifted > 255 ? 255 : shifted));
    }
}

}  // namespace

void ImagePostProcessor::Sharpen(std::span<uint8_t> image, int width, int height, int32_t level)
{
    if (width < 3 || height < 3) {
        return;
    }
    const auto w = static_cast<size_t>(width);
    const bool narrow = level >= -kNarrowSharpenLevel && level <= kNarrowSharpenLevel;
    // The unsharpened rows above and at the row being written; the row below
    // is still unchanged in the image.
    std::vector<uint8_t> above(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(w));
    std::vector<uint8_t> current(w);
    std::vector<int32_t> columns(w);
    for (int y = 1; y < height - 1; ++y) {
        uint8_t* row = image.data() + static_cast<size_t>(y) * w;
        const uint8_t* below = row + w;
        std::copy_n(row, w, current.begin());
        for (size_t x = 0; x < w; ++x) {
            columns[x] = static_cast<int32_t>(above[x]) + current[x] + below[x];
        }
        if (narrow) {
            SharpenRow<int32_t>(row, current.data(), columns.data(), w, level);
        } else {
            SharpenRow<int64_t>(row, current.data(), columns.data(), w, level);
        }
        above.swap(current);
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
    // Four partial histograms, so that runs of equal pixels do not wait on
    // one counter.
    std::array<std::array<int64_t, 256>, 4> partial{};
    size_t at = 0;
    for (; at + 4 <= image.size(); at += 4) {
        ++partial[0][image[at]];
        ++partial[1][image[at + 1]];
        ++partial[2][image[at + 2]];
        ++partial[3][image[at + 3]];
    }
    for (; at < image.size(); ++at) {
        ++partial[0][image[at]];
    }
    std::array<int64_t, 256> bins{};
    for (size_t bin = 0; bin < bins.size(); ++bin) {
        bins[bin] = partial[0][bin] + partial[1][bin] + partial[2][bin] + partial[3][bin];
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
