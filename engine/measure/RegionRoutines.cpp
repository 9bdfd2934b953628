#include "engine/measure/RegionRoutines.h"

#include <algorithm>
#include <vector>

#include "engine/exceptions/qexException.h"

namespace quadrel {

namespace {

constexpr uint8_t kMark = 255;

size_t PixelCount(int32_t width, int32_t height)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

void RequirePlane(size_t size, int32_t width, int32_t height)
{
    if (width < 1 || height < 1 ||
        size / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        throw qex::qexInvalidArgument();
    }
}

// Gives label to every pixel 4-connected to seed through pixels for which joins(at) holds and
// that carry no label yet; answers how many pixels it labelled.
template <typename Joins>
int64_t FloodLabel(std::vector<int32_t>& labels, int32_t width, int32_t height, size_t seed,
                   int32_t label, Joins joins)
{
    const auto stride = static_cast<size_t>(width);
    const size_t size = PixelCount(width, height);
    std::vector<size_t> open = {seed};
    labels[seed] = label;
    int64_t count = 0;
    while (!open.empty()) {
        const size_t at = open.back();
        open.pop_back();
        ++count;
        const size_t x = at % stride;
        const auto visit = [&](size_t next) {
            if (labels[next] == 0 && joins(next)) {
                labels[next] = label;
                open.push_back(next);
            }
        };
        if (x > 0) {
            visit(at - 1);
        }
        if (x + 1 < stride) {
            visit(at + 1);
        }
        if (at >= stride) {
            visit(at - stride);
        }
        if (at + stride < size) {
            visit(at + stride);
        }
    }
    return count;
}

}  // namespace

void FillMaskHoles(std::span<uint8_t> mask, int32_t width, int32_t height)
{
    RequirePlane(mask.size(), width, height);
    const size_t size = PixelCount(width, height);
    std::vector<int32_t> ground(size, 0);
    const auto isGround = [&](size_t at) { return mask[at] != kMark; };
    const auto floodFrom = [&](int32_t x, int32_t y) {
        const size_t at =
            static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        if (ground[at] == 0 && isGround(at)) {
            FloodLabel(ground, width, height, at, 1, isGround);
        }
    };
    for (int32_t x = 0; x < width; ++x) {
        floodFrom(x, 0);
        floodFrom(x, height - 1);
    }
    for (int32_t y = 0; y < height; ++y) {
        floodFrom(0, y);
        floodFrom(width - 1, y);
    }
    for (size_t at = 0; at < size; ++at) {
        if (ground[at] == 0) {
            mask[at] = kMark;
        }
    }
}

int64_t KeepRegionCrossingBand(std::span<uint8_t> mask, int32_t width, int32_t height,
                               const AxisBand& band)
{
    RequirePlane(mask.size(), width, height);
    const size_t size = PixelCount(width, height);
    std::vector<int32_t> labels(size, 0);
    const auto isRegion = [&](size_t at) { return mask[at] == kMark; };
    const bool alongX = band.axis == 'X';
    const int32_t lines = alongX ? width : height;
    const int32_t first = std::max(std::min(band.start, band.end), 0);
    const int32_t last = std::min(std::max(band.start, band.end), lines - 1);
    int32_t label = 0;
    int32_t kept = 0;
    int64_t keptCount = 0;
    for (int32_t along = first; along <= last; ++along) {
        const int32_t x = alongX ? along : width / 2;
        const int32_t y = alongX ? height / 2 : along;
        const size_t at =
            static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        if (labels[at] != 0 || !isRegion(at)) {
            continue;
        }
        ++label;
        const int64_t count = FloodLabel(labels, width, height, at, label, isRegion);
        if (count > keptCount) {
            keptCount = count;
            kept = label;
        }
    }
    for (size_t at = 0; at < size; ++at) {
        mask[at] = kept != 0 && labels[at] == kept ? kMark : 0;
    }
    return keptCount;
}

bool MaskTouchesBorder(std::span<const uint8_t> mask, int32_t width, int32_t height)
{
    RequirePlane(mask.size(), width, height);
    const auto at = [&](int32_t x, int32_t y) {
        return mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] ==
               kMark;
    };
    for (int32_t x = 0; x < width; ++x) {
        if (at(x, 0) || at(x, height - 1)) {
            return true;
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        if (at(0, y) || at(width - 1, y)) {
            return true;
        }
    }
    return false;
}

}  // namespace quadrel
