// The plane every estimate of the contour search is read on: the box mean
// against a direct sum over the window reflected at the image's ends, the
// nearest value clamped into the plane, the median (the upper of an even count)
// and the robust spread (1.4826 times the median absolute deviation).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/GreyPlane.h"

namespace quadrel {
namespace {

// Reflection about the end samples, which are not repeated: -1 -> 1, n -> n - 2.
int64_t Reflected(int64_t i, int64_t n)
{
    while (i < 0 || i >= n) {
        i = i < 0 ? -i : 2 * n - i - 2;
    }
    return i;
}

TEST(GreyPlane, BoxMeanIsTheMeanOfTheReflectedWindow)
{
    const std::vector<uint8_t> bytes = {0,  10,  20,  30,  40,  //
                                        50, 60,  70,  80,  90,  //
                                        5,  100, 200, 255, 7,   //
                                        1,  2,   3,   4,   250};
    for (const int32_t half : {1, 2, 4}) {
        SCOPED_TRACE(half);
        const GreyPlane mean = GreyPlane::BoxMean(bytes, 5, 4, half);
        for (int64_t y = 0; y < 4; ++y) {
            for (int64_t x = 0; x < 5; ++x) {
                double sum = 0.0;
                for (int64_t dy = -half; dy <= half; ++dy) {
                    for (int64_t dx = -half; dx <= half; ++dx) {
                        sum += bytes[static_cast<size_t>(Reflected(y + dy, 4) * 5 +
                                                         Reflected(x + dx, 5))];
                    }
                }
                EXPECT_NEAR(mean.Value(x, y), sum / ((2.0 * half + 1.0) * (2.0 * half + 1.0)), 1e-4)
                    << x << "," << y;
            }
        }
    }
    // The mean of 1 x 1 is the image itself.
    const GreyPlane plane = GreyPlane::BoxMean(bytes, 5, 4, 0);
    EXPECT_EQ(plane.NearestValue(-3.0, 1.4), 50.0F);
    EXPECT_EQ(plane.NearestValue(2.6, 9.0), 4.0F);
    const std::vector<uint8_t> shortBytes(19, 0);
    EXPECT_THROW(static_cast<void>(GreyPlane::BoxMean(shortBytes, 5, 4, 1)),
                 qex::qexInvalidArgument);
}

TEST(GreyPlane, MedianAndRobustSpread)
{
    std::vector<float> odd = {3.0F, 1.0F, 2.0F};
    EXPECT_EQ(Median(odd), 2.0);
    std::vector<float> even = {4.0F, 1.0F, 3.0F, 2.0F};
    EXPECT_EQ(Median(even), 3.0);
    std::vector<float> none;
    EXPECT_THROW(static_cast<void>(Median(none)), qex::qexEmpty);
    // Deviations from 3: 2, 1, 0, 1, 97; their median 1.
    std::vector<float> outlier = {1.0F, 2.0F, 3.0F, 4.0F, 100.0F};
    EXPECT_NEAR(RobustSpread(outlier, 3.0), 1.4826, 1e-12);
}

}  // namespace
}  // namespace quadrel
