#include "engine/measure/LeastLogAStages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/CheckDivisor.h"
#include "engine/measure/PlaneRoutines.h"

namespace quadrel {

namespace {

constexpr int32_t kCentre = 100;
constexpr uint8_t kMark = 255;

struct Plane {
    int32_t width;
    int32_t height;
    std::vector<float> values;

    Plane(int32_t w, int32_t h)
        : width(w), height(h), values(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0F)
    {
    }
    float& at(int32_t x, int32_t y)
    {
        return values[static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
    // The value with both indexes reflected into the plane.
    float Mirrored(int64_t x, int64_t y)
    {
        return at(MirrorIndexEven(x, width), MirrorIndexEven(y, height));
    }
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

// The box mean of (2 half + 1)^2 pixels, rows then columns, reflected at the ends.
Plane BoxMean(const Plane& source, int32_t half)
{
    Plane across(source.width, source.height);
    CopyFloatPlane(source.values, across.values, source.width, source.height);
    Plane rows(source.width, source.height);
    const double count = 2.0 * half + 1.0;
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            double sum = 0.0;
            for (int32_t k = -half; k <= half; ++k) {
                sum += across.Mirrored(static_cast<int64_t>(x) + k, y);
            }
            rows.at(x, y) = static_cast<float>(sum / CheckDivisor(count));
        }
    }
    Plane result(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            double sum = 0.0;
            for (int32_t k = -half; k <= half; ++k) {
                sum += rows.Mirrored(x, static_cast<int64_t>(y) + k);
            }
            result.at(x, y) = static_cast<float>(sum / CheckDivisor(count));
        }
    }
    return result;
}

// True when the pixel lies in the band start..end - 1 along the axis.
bool InBand(char axis, int32_t x, int32_t y, int32_t start, int32_t end)
{
    const int32_t along = axis == 'X' ? x : y;
    return along >= std::min(start, end) && along < std::max(start, end);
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
    Plane smooth = BoxMean(grey, HalfWidth(input.axis, static_cast<int64_t>(input.end) -
                                                           input.start));
    double bandSum = 0.0;
    double bandCount = 0.0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (InBand(input.axis, x, y, input.start, input.end)) {
                bandSum += smooth.at(x, y);
                bandCount += 1.0;
            }
        }
    }
    const double threshold = bandSum / CheckDivisor(bandCount);
    Plane bright(width, height);
    for (size_t i = 0; i < bright.values.size(); ++i) {
        bright.values[i] = smooth.values[i] >= threshold ? 255.0F : 0.0F;
    }
    Plane gradient(width, height);
    double gradientSum = 0.0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double gx = 0.5 * (static_cast<double>(grey.Mirrored(x + 1, y)) -
                                     grey.Mirrored(static_cast<int64_t>(x) - 1, y));
            const double gy = 0.5 * (static_cast<double>(grey.Mirrored(x, y + 1)) -
                                     grey.Mirrored(x, static_cast<int64_t>(y) - 1));
            gradient.at(x, y) = static_cast<float>(std::sqrt(gx * gx + gy * gy));
            gradientSum += gradient.at(x, y);
        }
    }
    const double gradientMean =
        gradientSum / CheckDivisor(static_cast<double>(gradient.values.size()));
    Plane calm(width, height);
    for (size_t i = 0; i < calm.values.size(); ++i) {
        calm.values[i] = gradient.values[i] < gradientMean ? 255.0F : 0.0F;
    }
    Plane combined(width, height);
    CombineMasks(bright.values, calm.values, combined.values, height, width);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t along = input.axis == 'X' ? x : y;
            const bool frame = along == std::min(input.start, input.end) - 1 ||
                               along == std::max(input.start, input.end);
            image[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                frame ? 0 : static_cast<uint8_t>(combined.at(x, y));
        }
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
            if (inner && before[at] == 0 && before[at - step] == kMark &&
                before[at + step] == kMark) {
                image[at] = kMark;
            }
        }
    }
}

void LeastLogAStages::Region(const LogAStageInput& input, std::span<uint8_t> image)
{
    RequireImage(input, image);
    const size_t width = static_cast<size_t>(input.width);
    const size_t height = static_cast<size_t>(input.height);
    if (input.width <= kCentre || input.height <= kCentre) {
        throw qex::qexInvalidArgument();
    }
    const size_t seed = static_cast<size_t>(kCentre) * width + kCentre;
    const uint8_t value = image[seed];
    std::vector<uint8_t> region(width * height, 0);
    std::vector<size_t> open = {seed};
    region[seed] = 1;
    while (!open.empty()) {
        const size_t at = open.back();
        open.pop_back();
        const size_t x = at % width;
        const size_t y = at / width;
        const auto visit = [&](size_t next) {
            if (region[next] == 0 && image[next] == value) {
                region[next] = 1;
                open.push_back(next);
            }
        };
        if (x > 0) {
            visit(at - 1);
        }
        if (x + 1 < width) {
            visit(at + 1);
        }
        if (y > 0) {
            visit(at - width);
        }
        if (y + 1 < height) {
            visit(at + width);
        }
    }
    for (size_t i = 0; i < width * height; ++i) {
        image[i] = region[i] != 0 ? kMark : 0;
    }
}

}  // namespace quadrel
