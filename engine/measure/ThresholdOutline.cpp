#include "engine/measure/ThresholdOutline.h"

#include "engine/exceptions/qexException.h"
#include "engine/measure/MeasureLog.h"
#include "engine/measure/RegionRoutines.h"
#include "engine/measure/StructureMask.h"

namespace quadrel {

void TraceThresholdOutline(AutoLogAWork& work, const AutoLogAInput& input,
                           std::vector<Point2D>& out)
{
    const int32_t width = input.width;
    const int32_t height = input.height;
    if (width < 1 || height < 1 ||
        input.image.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        throw qex::qexInvalidArgument(MEASURE_LOG_RECORD());
    }
    const std::span<uint8_t> image =
        input.image.first(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The driver's check reads the image as it came.
    const std::vector<uint8_t> source(image.begin(), image.end());
    // An image without a structure on the range has no outline.
    if (!MarkStructure(input.StageInput(), image)) {
        throw qex::qexInvalidArgument(MEASURE_LOG_RECORD());
    }
    const AxisBand band{input.axis, input.start, input.end};
    const bool found = KeepStructureRegion(image, width, height, band) > 0;
    // A region cut by the image's edge has no outline of its own.
    if (!found || MaskTouchesBorder(image, width, height)) {
        throw qex::qexInvalidArgument(MEASURE_LOG_RECORD());
    }
    AutoLogAWork::MarkBoundaries(image, width, height);
    AutoLogAWork::InvertImage(image);
    if (!work.TraceLogAContour(image, source, input, out)) {
        throw qex::qexInvalidArgument(MEASURE_LOG_RECORD());
    }
}

}  // namespace quadrel
