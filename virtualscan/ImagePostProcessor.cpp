#include "virtualscan/ImagePostProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The sharpened value of a pixel c whose eight neighbours sum to s, with
// d = 8c - s: floor((c (8 (64 L + 8192)) - 64 L s) / 65536) equals
// c + floor(L d / 1024), since the term 65536 c leaves the floor whole.
// Limited to 0..255; |L d| < 2^42, so int64 holds every level.
uint8_t SharpenedPixel(int32_t centre, int32_t difference, int32_t level)
{
    const int64_t value = centre + ((int64_t{level} * difference) >> 10);
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
}

#if defined(__SSE2__)
// Eight pixels at a time for levels that fit 16 bits, from x = 1 while eight
// pixels and their right neighbours lie inside the row; returns the first
// column not written. Each lane computes SharpenedPixel exactly: d fits 16
// bits, L d is formed whole in 32 bits from its low and high halves and
// shifted arithmetically; packing to 16 bits saturates only values whose sum
// with c lies beyond 0..255 anyway, and the last pack limits to 0..255.
size_t SharpenLanes(uint8_t* row, const uint8_t* current, const int16_t* columns, size_t width,
                    int16_t level)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i levels = _mm_set1_epi16(level);
    const __m128i nine = _mm_set1_epi16(9);
    size_t x = 1;
    for (; x + 9 <= width; x += 8) {
        const __m128i centre =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(current + x)), zero);
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x - 1)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + x + 1)));
        const __m128i difference = _mm_sub_epi16(_mm_mullo_epi16(centre, nine), sum);
        const __m128i low = _mm_mullo_epi16(difference, levels);
        const __m128i high = _mm_mulhi_epi16(difference, levels);
        const __m128i shifted = _mm_packs_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(low, high), 10),
                                                _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 10));
        const __m128i sharpened = _mm_adds_epi16(shifted, centre);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x),
                         _mm_packus_epi16(sharpened, sharpened));
    }
    return x;
}
#endif

// One row from the unsharpened centre row and the column sums of the three
// unsharpened rows around it; the first and last pixels are kept.
void SharpenRow(uint8_t* row, const uint8_t* current, const int16_t* columns, size_t width,
                int32_t level)
{
    size_t x = 1;
#if defined(__SSE2__)
    if (level >= std::numeric_limits<int16_t>::min() &&
        level <= std::numeric_limits<int16_t>::max()) {
        x = SharpenLanes(row, current, columns, width, static_cast<int16_t>(level));
    }
#endif
    for (; x + 1 < width; ++x) {
        const int32_t c = current[x];
        const int32_t difference = 9 * c - (columns[x - 1] + columns[x] + columns[x + 1]);
        row[x] = SharpenedPixel(c, difference, level);
    }
}

}  // namespace

void ImagePostProcessor::Sharpen(std::span<uint8_t> image, int width, int height, int32_t level)
{
    if (width < 3 || height < 3) {
        return;
    }
    const auto w = static_cast<size_t>(width);
    // The unsharpened rows above and at the row being written; the row below
    // is still unchanged in the image.
    std::vector<uint8_t> above(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(w));
    std::vector<uint8_t> current(w);
    std::vector<int16_t> columns(w);
    for (int y = 1; y < height - 1; ++y) {
        uint8_t* row = image.data() + static_cast<size_t>(y) * w;
        const uint8_t* below = row + w;
        std::copy_n(row, w, current.begin());
        for (size_t x = 0; x < w; ++x) {
            columns[x] = static_cast<int16_t>(above[x] + current[x] + below[x]);
        }
        SharpenRow(row, current.data(), columns.data(), w, level);
        above.swap(current);
    }
}

void ImagePostProcessor::Threshold(std::span<uint8_t> image, int32_t low, int32_t high)
{
    // A pixel stays when low < pixel <= high: in bytes, from first to last.
    if (low >= 255 || high <= low || high < 0) {
        std::fill(image.begin(), image.end(), uint8_t{0});
        return;
    }
    const auto first = static_cast<uint8_t>(std::max(low + 1, 0));
    const auto last = static_cast<uint8_t>(std::min(high, 255));
    for (uint8_t& pixel : image) {
        pixel = pixel >= first && pixel <= last ? pixel : uint8_t{0};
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
    // The factor of each column of the current row: steps x g, the steps by
    // row for selectors 1 and 2, by column for 3 and 4.
    std::vector<float> factors(static_cast<size_t>(width));
    const auto fillRow = [&](int steps) {
        std::fill(factors.begin(), factors.end(), static_cast<float>(steps) * g);
    };
    if (selector >= 3) {
        for (int x = 0; x < width; ++x) {
            const int steps = selector == 3 ? width - x : x;
            factors[static_cast<size_t>(x)] = static_cast<float>(steps) * g;
        }
    }
    for (int y = 0; y < height; ++y) {
        if (selector == 1) {
            fillRow(y);
        } else if (selector == 2) {
            fillRow(height - y);
        }
        uint8_t* row = image.data() + At(0, y, width);
        for (size_t x = 0; x < factors.size(); ++x) {
            row[x] = TruncateToByte(static_cast<float>(row[x]) * factors[x]);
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
