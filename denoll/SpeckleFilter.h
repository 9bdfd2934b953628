#pragma once
// The adaptive local-statistics speckle filter behind B_Image_Filter (the
// header include/denoll/denoll.h describes the method and its parameters).

#include <cstdint>
#include <span>
#include <vector>

namespace denoll {

struct SpeckleBand {
    float EdgeFall = 0.0f;         // s: the weight falls to 1 - s at an edge
    float SpeckleContrast = 0.0f;  // c: standard deviation over mean of speckle
    int HalfWidth = 1;             // window half-width in pixels
};

// Picks the band for an image and limits its values to their ranges.
[[nodiscard]] SpeckleBand SelectBand(const void* params15, int width, int height);

class SpeckleFilter {
public:
    SpeckleFilter(int width, int height, const SpeckleBand& band);

    // Reads width * height bytes of source and writes as many to target.
    void Run(std::span<const uint8_t> source, std::span<uint8_t> target);

private:
    void BuildIntegralImages(std::span<const uint8_t> source);
    [[nodiscard]] uint8_t FilterPixel(int x, int y, uint8_t centre) const;

    int width_;
    int height_;
    SpeckleBand band_;
    // (width + 1) x (height + 1) running sums of values and of squares.
    std::vector<int64_t> sum_;
    std::vector<int64_t> squares_;
};

}  // namespace denoll
