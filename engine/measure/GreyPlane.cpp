/*
 * Smooths a byte image into floats with a box mean split into two passes, and takes robust
 * statistics from lists of floats. BoxMean averages along the rows into the result, then down the
 * columns of that result. Both passes slide a running sum in LineMeans over index lists made once
 * per axis, so the cost per pixel does not grow with the window. RobustSpread reuses Median on
 * deviations, so the caller must have the median first.
 */
#include "engine/measure/GreyPlane.h"

#include <algorithm>
#include <cmath>

#include "engine/exceptions/qexException.h"
#include "engine/measure/CheckDivisor.h"
#include "engine/measure/PlaneRoutines.h"

namespace quadrel {

namespace {

// The median absolute deviation times this estimates a normal spread.
constexpr double kMadToSpread = 1.4826;

// Index i - half of 0..count - 1 reflected into it (MirrorIndexEven), for i from 0 to
// count + 2 half - 1.
std::vector<int32_t> MirroredIndexes(int32_t count, int32_t half)
{
    std::vector<int32_t> indexes;
    indexes.reserve(static_cast<size_t>(count) + 2 * static_cast<size_t>(half));
    for (int64_t i = -static_cast<int64_t>(half); i < static_cast<int64_t>(count) + half; ++i) {
        indexes.push_back(MirrorIndexEven(i, count));
    }
    return indexes;
}

// The mean of each window of 2 half + 1 values of a line, the line reflected at its ends
// (indexes from MirroredIndexes).
template <typename Read, typename Write>
void LineMeans(size_t count, const std::vector<int32_t>& indexes, size_t window, double divisor,
               Read read, Write write)
{
    // The first window takes list entries 0 to window - 1, which stand for positions -half to
    // half, so output 0 is centred on pixel 0.
    double sum = 0.0;
    for (size_t k = 0; k < window; ++k) {
        sum += read(indexes[k]);
    }
    for (size_t i = 0; i < count; ++i) {
        write(i, static_cast<float>(sum / divisor));
        // The last output needs no further step, and taking one would read past the list: 4 values
        // with half 1 give 6 entries, and the step after i = 3 would want entry 6.
        if (i + 1 < count) {
            sum += read(indexes[i + window]) - read(indexes[i]);
        }
    }
}

}  // namespace

float GreyPlane::NearestValue(double x, double y) const
{
    // Clamping while still a double sends a far-off point to the edge pixel instead of overflowing
    // the cast. The plane must have at least one pixel a side, or the upper bound drops below 0.
    const auto clamped = [](double at, int32_t count) {
        return static_cast<int64_t>(std::clamp(std::round(at), 0.0, count - 1.0));
    };
    return Value(clamped(x, width), clamped(y, height));
}

GreyPlane GreyPlane::BoxMean(std::span<const uint8_t> image, int32_t width, int32_t height,
                             int32_t half)
{
    // The quotient stands in for width x height without multiplying: 11 bytes at width 4 give 2
    // full rows, too few for height 3. Testing width first keeps it from dividing by zero.
    if (width < 1 || height < 1 ||
        image.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        throw qex::qexInvalidArgument();
    }
    const double count = CheckDivisor(2.0 * half + 1.0);
    const std::vector<int32_t> across = MirroredIndexes(width, half);
    const std::vector<int32_t> down = MirroredIndexes(height, half);
    const auto window = static_cast<size_t>(2 * half + 1);
    const auto columns = static_cast<size_t>(width);
    const auto rows = static_cast<size_t>(height);
    GreyPlane result{width, height, std::vector<float>(columns * rows)};
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* line = image.data() + y * columns;
        float* out = result.values.data() + y * columns;
        LineMeans(
            columns, across, window, count,
            [line](int32_t x) { return static_cast<double>(line[x]); },
            [out](size_t x, float mean) { out[x] = mean; });
    }
    // The columns of the row means, each read aside before its means overwrite it.
    std::vector<float> column(rows);
    // This pass averages means already divided by the window length, so each pixel ends up divided
    // by its square.
    for (size_t x = 0; x < columns; ++x) {
        float* out = result.values.data() + x;
        for (size_t y = 0; y < rows; ++y) {
            column[y] = out[y * columns];
        }
        LineMeans(
            rows, down, window, count,
            [&column](int32_t y) { return double{column[static_cast<size_t>(y)]}; },
            [out, columns](size_t y, float mean) { out[y * columns] = mean; });
    }
    return result;
}

double Median(std::vector<float>& values)
{
    if (values.empty()) {
        throw qex::qexEmpty();
    }
    // A partial ordering is enough to put the middle value in place: 1, 2, 3, 10 gives index 2,
    // the value 3.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double RobustSpread(std::vector<float>& values, double median)
{
    // The order of the values does not matter, so a list already reordered by Median will do. For
    // 1, 2, 3, 4, 10 about 3 the deviations are 2, 1, 0, 1, 7; their median is 1 and the spread
    // 1.4826, hardly moved by the 10.
    for (float& value : values) {
        value = static_cast<float>(std::abs(value - median));
    }
    return kMadToSpread * Median(values);
}

}  // namespace quadrel
