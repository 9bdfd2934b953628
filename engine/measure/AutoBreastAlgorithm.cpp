#include "engine/measure/AutoBreastAlgorithm.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/measure/AutoBreastWork.h"
#include "engine/measure/LeastBreastStages.h"
#include "engine/measure/MeasureAxis.h"

namespace quadrel {

void AutoBreastAlgorithm::Setup(const MeasureSetup& setup)
{
    setup_ = setup;
}

void AutoBreastAlgorithm::Run(const MeasureImage& image, std::span<Point2D> points)
{
    if (image.Pixels == nullptr || image.Width < 1 || image.Height < 1) {
        throw qex::qexNullPoint();
    }
    const char axis = MeasureAxis(setup_.Orientation);
    const std::optional<int32_t> start = TruncToInt32(axis == 'X' ? setup_.BoxX0 : setup_.BoxY0);
    const std::optional<int32_t> end = TruncToInt32(axis == 'X' ? setup_.BoxX1 : setup_.BoxY1);
    const std::optional<int32_t> count = TruncToInt32(static_cast<double>(points.size()));
    if (!start || !end || !count) {
        throw qex::qexInvalidArgument();
    }
    BreastParams params;
    params.axis = axis;
    params.rangeStart = *start;
    params.rangeEnd = *end;
    params.width = image.Width;
    params.height = image.Height;
    params.source = std::span<const uint8_t>(
        image.Pixels, static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height));
    params.spacing = *count > 0 ? setup_.KeyStep / *count : 0;
    params.points = *count;
    LeastBreastStages stages;
    AutoBreastWork work(stages);
    std::vector<Point2D> outline;
    work.Detect(params, outline);
    std::copy(outline.begin(), outline.end(), points.begin());
}

}  // namespace quadrel
