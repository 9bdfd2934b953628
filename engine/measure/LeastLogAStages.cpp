#include "engine/measure/LeastLogAStages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/CheckDivisor.h"
#include "engine/measure/PlaneRoutines.h"
#include "engine/measure/RegionRoutines.h"

namespace quadrel {

namespace {

constexpr uint8_t kMark = 255;

struct Plane {
    int32_t width;
    int32_t height;
    std::vector<float> values;

    Plane(int32_t w, int32_t h)
        : width(w), height(h), values(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0F)
    {
    }
    [[nodiscard]] size_t Index(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }
    float& at(int32_t x, int32_t y) { return values[Index(x, y)]; }
    [[nodiscard]] float Value(int32_t x, int32_t y) const { return values[Index(x, y)]; }
};

void RequireImage(const LogAStageInput& input, std::span<const uint8_t> image)
{
    if (input.width < 1 || input.height < 1 ||
        image.size() / static_cast<size_t>(input.width) < static_cast<size_t>(input.height)) {
        throw qex::qexInvalidArgument();
    }
}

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

// The box mean of (2 half + 1)^2 pixels, rows then columns, reflected at the ends.
Plane BoxMean(const Plane& source, int32_t half)
{
    const double count = CheckDivisor(2.0 * half + 1.0);
    const std::vector<int32_t> across = MirroredIndexes(source.width, half);
    const std::vector<int32_t> down = MirroredIndexes(source.height, half);
    const auto window = static_cast<size_t>(2 * half + 1);
    Plane rows(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            double sum = 0.0;
            for (size_t k = 0; k < window; ++k) {
                sum += source.Value(across[static_cast<size_t>(x) + k], y);
            }
            rows.at(x, y) = static_cast<float>(sum / count);
        }
    }
    Plane result(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            double sum = 0.0;
            for (size_t k = 0; k < window; ++k) {
                sum += rows.Value(x, down[static_cast<size_t>(y) + k]);
            }
            result.at(x, y) = static_cast<float>(sum / count);
        }
    }
    return result;
}

// True on the two lines stage A clears: kBandMargin beyond each end of the band.
bool OnClearedLine(const LogAStageInput& input, int64_t x, int64_t y)
{
    const int64_t along = input.axis == 'X' ? x : y;
    return along == static_cast<int64_t>(std::min(input.start, input.end)) -
                        LeastLogAStages::kBandMargin - 1 ||
           along == static_cast<int64_t>(std::max(input.start, input.end)) +
                        LeastLogAStages::kBandMargin;
}

}  // namespace

void LeastLogAStages::Edge(const LogAStageInput& input, std::span<uint8_t> image)
{
    RequireImage(input, image);
    const int32_t width = input.width;
    const int32_t height = input.height;
    Plane grey(width, height);
    for (size_t i = 0; i < grey.values.size(); ++i) {
        grey.values[i] = image[i];
    }
    // Speckle averages out before the split, so the structure comes out solid.
    const Plane smooth =
        BoxMean(grey, HalfWidth(input.axis, static_cast<int64_t>(input.end) - input.start));
    const int32_t level =
        BandSplitLevel(smooth.values, width, height, AxisBand{input.axis, input.start, input.end});
    Plane bright(width, height);
    Plane frame(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bright.at(x, y) = std::round(smooth.Value(x, y)) > level ? 255.0F : 0.0F;
            frame.at(x, y) = OnClearedLine(input, x, y) ? 0.0F : 255.0F;
        }
    }
    Plane combined(width, height);
    CombineMasks(bright.values, frame.values, combined.values, height, width);
    for (size_t i = 0; i < combined.values.size(); ++i) {
        image[i] = static_cast<uint8_t>(combined.values[i]);
    }
}

void LeastLogAStages::BoundaryLines(const LogAStageInput& input, std::span<uint8_t> image)
{
    RequireImage(input, image);
    const size_t width = static_cast<size_t>(input.width);
    const size_t height = static_cast<size_t>(input.height);
    const std::vector<uint8_t> before(image.begin(), image.begin() + width * height);
    const size_t step = input.axis == 'X' ? 1 : width;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const size_t at = y * width + x;
            const bool inner = input.axis == 'X' ? x > 0 && x + 1 < width : y > 0 && y + 1 < height;
            // The lines stage A cleared stay cleared: closing them would join the structure
            // to whatever lies beyond the band.
            if (inner && before[at] == 0 && before[at - step] == kMark &&
                before[at + step] == kMark &&
                !OnClearedLine(input, static_cast<int64_t>(x), static_cast<int64_t>(y))) {
                image[at] = kMark;
            }
        }
    }
}

void LeastLogAStages::Region(const LogAStageInput& input, std::span<uint8_t> image)
{
    RequireImage(input, image);
    KeepRegionCrossingBand(image, input.width, input.height,
                           AxisBand{input.axis, input.start, input.end});
    FillMaskHoles(image, input.width, input.height);
}

}  // namespace quadrel
