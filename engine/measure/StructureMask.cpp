#include "engine/measure/StructureMask.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/CheckDivisor.h"
#include "engine/measure/PlaneRoutines.h"

namespace quadrel {

namespace {

constexpr uint8_t kMark = 255;
// The half-width of the box mean the mask is cut from: a gap of three pixels or more between
// two structures stays below the level.
constexpr int32_t kSplitHalfWidth = 2;
// The ground's ring around the reference box: a box drawn a few pixels short of the structure
// keeps the ring off it.
constexpr int64_t kRingInner = 4;
constexpr int64_t kRingOuter = 12;
constexpr double kLeastContrast = 8.0;
constexpr double kSpreadFactor = 2.0;
// The median absolute deviation times this estimates a normal spread.
constexpr double kMadToSpread = 1.4826;

struct Plane {
    int32_t width;
    int32_t height;
    std::vector<float> values;

    [[nodiscard]] float Value(int64_t x, int64_t y) const
    {
        return values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

int32_t HalfWidth(char axis, int64_t span)
{
    if (axis == 'X') {
        return span <= 25 ? 3 : span <= 50 ? 5 : 9;
    }
    return span <= 20 ? 2 : span <= 40 ? 3 : 7;
}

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
// (indexes from MirroredIndexes): a running sum, in doubles so that it drifts by nothing.
template <typename Read, typename Write>
void LineMeans(size_t count, const std::vector<int32_t>& indexes, size_t window, double divisor,
               Read read, Write write)
{
    double sum = 0.0;
    for (size_t k = 0; k < window; ++k) {
        sum += read(indexes[k]);
    }
    for (size_t i = 0; i < count; ++i) {
        write(i, static_cast<float>(sum / divisor));
        if (i + 1 < count) {
            sum += read(indexes[i + window]) - read(indexes[i]);
        }
    }
}

// The box mean of (2 half + 1)^2 pixels, rows then columns, reflected at the ends.
Plane BoxMean(const Plane& source, int32_t half)
{
    const double count = CheckDivisor(2.0 * half + 1.0);
    const std::vector<int32_t> across = MirroredIndexes(source.width, half);
    const std::vector<int32_t> down = MirroredIndexes(source.height, half);
    const auto window = static_cast<size_t>(2 * half + 1);
    const auto width = static_cast<size_t>(source.width);
    const auto height = static_cast<size_t>(source.height);
    Plane rows{source.width, source.height, std::vector<float>(source.values.size())};
    for (size_t y = 0; y < height; ++y) {
        const float* line = source.values.data() + y * width;
        float* out = rows.values.data() + y * width;
        LineMeans(
            width, across, window, count, [line](int32_t x) { return double{line[x]}; },
            [out](size_t x, float mean) { out[x] = mean; });
    }
    Plane result{source.width, source.height, std::vector<float>(source.values.size())};
    for (size_t x = 0; x < width; ++x) {
        const float* column = rows.values.data() + x;
        float* out = result.values.data() + x;
        LineMeans(
            height, down, window, count,
            [column, width](int32_t y) { return double{column[static_cast<size_t>(y) * width]}; },
            [out, width](size_t y, float mean) { out[y * width] = mean; });
    }
    return result;
}

// The median of the values (the upper one of an even count); the values are reordered.
double Median(std::vector<float>& values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The smoothed values on the centre line over the middle half of the range.
std::vector<float> InsideSamples(const LogAStageInput& input, const Plane& smooth)
{
    const bool alongX = input.axis == 'X';
    const int64_t first = std::min(input.start, input.end);
    const int64_t last = std::max(input.start, input.end);
    const int64_t quarter = (last - first) / 4;
    const int64_t lines = alongX ? input.width : input.height;
    std::vector<float> samples;
    for (int64_t along = std::max<int64_t>(first + quarter, 0);
         along <= std::min(last - quarter, lines - 1); ++along) {
        samples.push_back(alongX ? smooth.Value(along, input.height / 2)
                                 : smooth.Value(input.width / 2, along));
    }
    return samples;
}

// The smoothed values in the ring around the reference box.
std::vector<float> GroundSamples(const LogAStageInput& input, const Plane& smooth)
{
    const ReferenceBox box = input.Box();
    const ReferenceBox inner = box.Grown(kRingInner);
    const ReferenceBox outer = box.Grown(kRingOuter);
    std::vector<float> samples;
    for (int64_t y = std::max<int64_t>(outer.top, 0);
         y <= std::min<int64_t>(outer.bottom, input.height - 1); ++y) {
        for (int64_t x = std::max<int64_t>(outer.left, 0);
             x <= std::min<int64_t>(outer.right, input.width - 1); ++x) {
            if (!inner.Holds(x, y)) {
                samples.push_back(smooth.Value(x, y));
            }
        }
    }
    return samples;
}

}  // namespace

bool MarkStructure(const LogAStageInput& input, std::span<uint8_t> image)
{
    const int32_t width = input.width;
    const int32_t height = input.height;
    if (width < 1 || height < 1 ||
        image.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        throw qex::qexInvalidArgument();
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    const Plane grey{width, height, std::vector<float>(image.begin(), image.begin() + size)};
    // The estimates come from the image smoothed by the axis and span, where speckle has
    // averaged out.
    const Plane smooth =
        BoxMean(grey, HalfWidth(input.axis, static_cast<int64_t>(input.end) - input.start));
    std::vector<float> inside = InsideSamples(input, smooth);
    std::vector<float> ground = GroundSamples(input, smooth);
    if (inside.empty() || ground.empty()) {
        return false;
    }
    const double insideLevel = Median(inside);
    const double groundLevel = Median(ground);
    for (float& value : ground) {
        value = static_cast<float>(std::abs(value - groundLevel));
    }
    const double spread = kMadToSpread * Median(ground);
    const double contrast = std::abs(insideLevel - groundLevel);
    if (!(contrast >= kLeastContrast && contrast >= kSpreadFactor * spread)) {
        return false;
    }
    const double level = (insideLevel + groundLevel) / 2.0;
    const bool darker = insideLevel < groundLevel;
    const Plane split = BoxMean(grey, kSplitHalfWidth);
    for (size_t i = 0; i < size; ++i) {
        const bool onInsideSide = darker ? split.values[i] < level : split.values[i] > level;
        image[i] = onInsideSide ? kMark : 0;
    }
    return true;
}

}  // namespace quadrel
