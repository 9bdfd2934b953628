/*
 * Moves each pixel towards the mean of its neighbours, and less so where their variance is higher
 * than speckle alone explains. SelectBand turns the raw parameter words into limited settings. Run
 * then goes down the rows: AdvanceTo adds the integral rows that the window needs, and FilterPixel
 * reads box sums from them in constant time. Rows must be handled from top to bottom, because the
 * ring overwrites the oldest ones.
 */
#include "denoll/AdaptiveNoiseFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "denoll/denoll.h"

namespace denoll {

namespace {

int32_t WordAsInt(const void* params, int index)
{
    int32_t value = 0;
    // The bytes are copied because the parameter block may not be aligned for a 32-bit read.
    std::memcpy(&value, static_cast<const uint8_t*>(params) + 4 * index, sizeof value);
    return value;
}

float WordAsFloat(const void* params, int index)
{
    float value = 0.0f;
    std::memcpy(&value, static_cast<const uint8_t*>(params) + 4 * index, sizeof value);
    return value;
}

// NaN becomes the low end.
float Limit(float value, float low, float high)
{
    if (!(value >= low)) {
        return low;
    }
    return std::min(value, high);
}

}  // namespace

NoiseFilterBand SelectBand(const void* params15, int width, int height)
{
    const int32_t side = std::max(width, height);
    // Bands are tried in order and the first whose size word reaches the longer side wins; an
    // image larger than all of them gets the last band.
    int band = DENOLL_BAND_COUNT - 1;
    for (int i = 0; i < DENOLL_BAND_COUNT; ++i) {
        if (WordAsInt(params15, i * DENOLL_BAND_WORDS) >= side) {
            band = i;
            break;
        }
    }
    const int first = band * DENOLL_BAND_WORDS;
    NoiseFilterBand result;
    result.EdgeFall = Limit(WordAsFloat(params15, first + 1), 0.0f, 1.0f);
    result.SpeckleContrast = Limit(WordAsFloat(params15, first + 2), 0.0f, 16.0f);
    // The word holds tenths of the half-width: 0.3 gives 3 pixels. Limiting before rounding keeps
    // the result at 1 or more, and the ring size relies on that.
    const float halfWidth = Limit(WordAsFloat(params15, first + 3) * 10.0f, 1.0f,
                                  static_cast<float>(DENOLL_MAX_HALF_WIDTH));
    result.HalfWidth = static_cast<int>(std::lround(halfWidth));
    return result;
}

AdaptiveNoiseFilter::AdaptiveNoiseFilter(int width, int height, const NoiseFilterBand& band)
    : width_(width),
      height_(height),
      band_(band),
      ringRows_(2 * band.HalfWidth + 2),
      sum_(static_cast<size_t>(width + 1) * static_cast<size_t>(ringRows_), 0),
      squares_(sum_.size(), 0)
{
}

size_t AdaptiveNoiseFilter::RingOffset(int row) const
{
    // The window's top and bottom integral rows are at most 2r + 1 apart, so they never share a
    // slot in a ring of 2r + 2. With r = 1 and width 5, row 5 lands in slot 1, at offset 6.
    return static_cast<size_t>(row % ringRows_) * (static_cast<size_t>(width_) + 1);
}

void AdaptiveNoiseFilter::AdvanceTo(int row, std::span<const uint8_t> source)
{
    while (lastRow_ < row) {
        // Integral row k covers source rows 0 to k - 1, so source row lastRow_ produces integral
        // row lastRow_ + 1.
        const size_t above = RingOffset(lastRow_);
        const size_t here = RingOffset(lastRow_ + 1);
        const auto pixels =
            source.subspan(static_cast<size_t>(lastRow_) * static_cast<size_t>(width_),
                           static_cast<size_t>(width_));
        int64_t rowSum = 0;
        int64_t rowSquares = 0;
        sum_[here] = 0;
        squares_[here] = 0;
        for (size_t x = 0; x < pixels.size(); ++x) {
            const int64_t value = pixels[x];
            rowSum += value;
            rowSquares += value * value;
            sum_[here + x + 1] = sum_[above + x + 1] + rowSum;
            squares_[here + x + 1] = squares_[above + x + 1] + rowSquares;
        }
        ++lastRow_;
    }
}

uint8_t AdaptiveNoiseFilter::FilterPixel(int x, int y, uint8_t centre) const
{
    const int r = band_.HalfWidth;
    const size_t x0 = static_cast<size_t>(std::max(x - r, 0));
    const size_t x1 = static_cast<size_t>(std::min(x + r + 1, width_));
    const int y0 = std::max(y - r, 0);
    const int y1 = std::min(y + r + 1, height_);
    const size_t top = RingOffset(y0);
    const size_t bottom = RingOffset(y1);
    const auto boxSum = [&](const std::vector<int64_t>& table) {
        return table[bottom + x1] - table[top + x1] - table[bottom + x0] + table[top + x0];
    };
    // The centre is left out of the statistics. A corner pixel with r = 1 has 4 - 1 = 3
    // neighbours; a 1 x 1 image has none and returns its pixel, which avoids a division by zero.
    const int64_t count = static_cast<int64_t>(x1 - x0) * (y1 - y0) - 1;
    if (count < 1) {
        return centre;
    }
    const int64_t sum = boxSum(sum_) - centre;
    const int64_t squares = boxSum(squares_) - static_cast<int64_t>(centre) * centre;
    // count^2 * variance, exact in 64 bits.
    const int64_t spread = squares * count - sum * sum;
    const double n = static_cast<double>(count);
    const double mean = static_cast<double>(sum) / n;
    const double variance = static_cast<double>(spread) / (n * n);
    const double speckle = static_cast<double>(band_.SpeckleContrast) * mean;
    const double speckleVariance = speckle * speckle;
    double edge = 0.0;
    if (variance > speckleVariance) {
        // The share of the variance that speckle does not explain. Variance 400 against 100 gives
        // 0.75; with EdgeFall 0.8 the weight is 0.4, so centre 100 and mean 50 give 80.
        edge = (variance - speckleVariance) / variance;
    }
    const double weight = 1.0 - static_cast<double>(band_.EdgeFall) * edge;
    const double value =
        static_cast<double>(centre) + weight * (mean - static_cast<double>(centre));
    const double rounded = std::floor(value + 0.5);
    return static_cast<uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

void AdaptiveNoiseFilter::Run(std::span<const uint8_t> source, std::span<uint8_t> target)
{
    lastRow_ = 0;
    // Integral row 0 must be zero, and an earlier run may have left other sums in its slot.
    std::fill(sum_.begin(), sum_.begin() + width_ + 1, 0);
    std::fill(squares_.begin(), squares_.begin() + width_ + 1, 0);
    for (int y = 0; y < height_; ++y) {
        // The window's end row is exclusive, hence the + 1. Source rows down to y + r are in the
        // sums before row y of the target is written.
        AdvanceTo(std::min(y + band_.HalfWidth + 1, height_), source);
        for (int x = 0; x < width_; ++x) {
            const size_t at =
                static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
            target[at] = FilterPixel(x, y, source[at]);
        }
    }
}

}  // namespace denoll
