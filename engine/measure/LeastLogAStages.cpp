#include "engine/measure/LeastLogAStages.h"

#include <algorithm>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/PlaneRoutines.h"
#include "engine/measure/RegionRoutines.h"
#include "engine/measure/StructureMask.h"

namespace quadrel {

namespace {

constexpr uint8_t kMark = 255;

void RequireImage(const LogAStageInput& input, std::span<const uint8_t> image)
{
    if (input.width < 1 || input.height < 1 ||
        image.size() / static_cast<size_t>(input.width) < static_cast<size_t>(input.height)) {
        throw qex::qexInvalidArgument();
    }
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
    // No structure to find: the search fails, and the outline engine decides.
    if (!MarkStructure(input, image)) {
        throw qex::qexException();
    }
    const size_t size = static_cast<size_t>(input.width) * static_cast<size_t>(input.height);
    std::vector<float> structure(size);
    std::vector<float> frame(size);
    for (int32_t y = 0; y < input.height; ++y) {
        for (int32_t x = 0; x < input.width; ++x) {
            const size_t at =
                static_cast<size_t>(y) * static_cast<size_t>(input.width) + static_cast<size_t>(x);
            structure[at] = image[at];
            frame[at] = OnClearedLine(input, x, y) ? 0.0F : 255.0F;
        }
    }
    std::vector<float> combined(size);
    CombineMasks(structure, frame, combined, input.height, input.width);
    std::transform(combined.begin(), combined.end(), image.begin(),
                   [](float value) { return static_cast<uint8_t>(value); });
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
