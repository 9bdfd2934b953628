#pragma once
// The adaptive local-statistics speckle filter behind B_Image_Filter (the
// header include/denoll/denoll.h describes the method and its parameters).

#include <cstdint>
#include <span>
#include <vector>

namespace denoll {

struct NoiseFilterBand {
    float EdgeFall = 0.0f;         // s: the weight falls to 1 - s at an edge
    float SpeckleContrast = 0.0f;  // c: standard deviation over mean of speckle
    int HalfWidth = 1;             // window half-width in pixels
};

// Picks the band for an image and limits its values to their ranges.
[[nodiscard]] NoiseFilterBand SelectBand(const void* params15, int width, int height);

// The integral images (running sums of values and of squares over the rows
// above and the columns to the left) are kept only for the rows the window
// spans: a ring of 2 x half-width + 2 rows of width + 1 entries, so the
// memory stays small whatever the image height.
class AdaptiveNoiseFilter {
public:
    AdaptiveNoiseFilter(int width, int height, const NoiseFilterBand& band);

    // Reads width * height bytes of source and writes as many to target.
    void Run(std::span<const uint8_t> source, std::span<uint8_t> target);

private:
    // Makes integral rows up to `row` (0..height) available.
    void AdvanceTo(int row, std::span<const uint8_t> source);
    [[nodiscard]] size_t RingOffset(int row) const;
    [[nodiscard]] uint8_t FilterPixel(int x, int y, uint8_t centre) const;

    int width_;
    int height_;
    NoiseFilterBand band_;
    int ringRows_;
    int lastRow_ = 0;
    std::vector<int64_t> sum_;
    std::vector<int64_t> squares_;
};

}  // namespace denoll
