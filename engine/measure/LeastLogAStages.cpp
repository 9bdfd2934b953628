/*
 * Takes a grey image to a two-valued mask and then to a single region, all in the caller's buffer.
 * The stages must run as Edge, BoundaryLines, Region: BoundaryLines looks for exactly 0 and 255,
 * values that plain grey levels seldom have.
 */
#include "engine/measure/LeastLogAStages.h"

#include <vector>

#include "engine/exceptions/qexException.h"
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

}  // namespace

void LeastLogAStages::Edge(const LogAStageInput& input, std::span<uint8_t> image)
{
    RequireImage(input, image);
    // No structure to find: the search fails, and the outline engine decides.
    if (!MarkStructure(input, image)) {
        throw qex::qexException();
    }
}

void LeastLogAStages::BoundaryLines(const LogAStageInput& input, std::span<uint8_t> image)
{
    RequireImage(input, image);
    const size_t width = static_cast<size_t>(input.width);
    const size_t height = static_cast<size_t>(input.height);
    const std::vector<uint8_t> before(image.begin(), image.begin() + width * height);
    // Neighbours along 'X' lie one byte apart, those along any other axis letter one row apart.
    const size_t step = input.axis == 'X' ? 1 : width;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const size_t at = y * width + x;
            // This is tested before the neighbours are read, because at - step would wrap below
            // zero in the first row or column.
            const bool inner = input.axis == 'X' ? x > 0 && x + 1 < width : y > 0 && y + 1 < height;
            // 255, 0, 255 is closed, while 255, 0, 0, 255 stays open because neither zero has
            // marks on both sides.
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
    // The result is dropped, so finding no region is not reported here, whereas Edge throws when
    // it finds no structure.
    static_cast<void>(KeepStructureRegion(image, input.width, input.height,
                                          AxisBand{input.axis, input.start, input.end}));
}

}  // namespace quadrel
