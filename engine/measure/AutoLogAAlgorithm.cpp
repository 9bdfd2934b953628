#include "engine/measure/AutoLogAAlgorithm.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/measure/AutoLogAWork.h"
#include "engine/measure/LeastLogAStages.h"
#include "engine/measure/MeasureAxis.h"

namespace quadrel {

namespace {

// The scale word of the stages: the key step over this.
constexpr int32_t kScaleDivisor = 6;

}  // namespace

void AutoLogAAlgorithm::Setup(const MeasureSetup& setup)
{
    setup_ = setup;
    fallback_.Setup(setup);
}

void AutoLogAAlgorithm::Run(const MeasureImage& image, std::span<Point2D> points)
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
    const size_t size = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
    std::vector<uint8_t> copy(image.Pixels, image.Pixels + size);
    AutoLogAInput input;
    input.axis = axis;
    input.start = *start;
    input.end = *end;
    input.width = image.Width;
    input.height = image.Height;
    input.image = copy;
    input.scale = setup_.KeyStep / kScaleDivisor;
    input.points = *count;
    LeastLogAStages stages;
    AutoLogAWork work(stages);
    std::vector<Point2D> outline;
    if (RunAutoLogA(work, input, outline)) {
        std::copy(outline.begin(), outline.end(), points.begin());
        return;
    }
    // The search overwrote its copy: the outline engine gets the caller's image afresh.
    std::copy(image.Pixels, image.Pixels + size, copy.begin());
    fallback_.Run(MeasureImage{image.Angle, image.Width, image.Height, copy.data()}, points);
}

}  // namespace quadrel
