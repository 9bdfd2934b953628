#pragma once
// A plane of floats (width x height, row 0 on top): the box mean of a grey image,
// the smoothing every estimate of the contour search is taken on, so that
// speckle averages out before a level or an edge is read.

#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

struct GreyPlane {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> values;

    // The mean of the (2 half + 1)^2 pixels about each pixel of the first width x height bytes
    // of the image, rows then columns, the image reflected at its ends (MirrorIndexEven); a
    // running sum in doubles, so that it drifts by nothing. qexInvalidArgument for a side below
    // 1 or an image shorter than that.
    [[nodiscard]] static GreyPlane BoxMean(std::span<const uint8_t> image, int32_t width,
                                           int32_t height, int32_t half);

    [[nodiscard]] float Value(int64_t x, int64_t y) const
    {
        return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    // The value of the pixel nearest (x, y), the point first clamped into the plane.
    [[nodiscard]] float NearestValue(double x, double y) const;
};

// The median of the values (the upper one of an even count); the values are reordered.
// qexEmpty when there are none.
[[nodiscard]] double Median(std::vector<float>& values);
// The robust spread of the values about their median: 1.4826 times the median absolute
// deviation, which estimates a normal spread. The values are overwritten.
[[nodiscard]] double RobustSpread(std::vector<float>& values, double median);

}  // namespace quadrel
