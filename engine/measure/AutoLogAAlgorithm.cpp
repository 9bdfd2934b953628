/*
 * Runs the automatic contour search on a private copy of the image and falls back to threshold
 * tracing when the search returns false. Setup has to be called first, since Run takes the range
 * and key step from the stored set-up.
 */
#include "engine/measure/AutoLogAAlgorithm.h"

#include <algorithm>
#include <vector>

#include "engine/measure/AutoLogAWork.h"
#include "engine/measure/AutoOutlineRange.h"
#include "engine/measure/LeastLogAStages.h"
#include "engine/measure/ThresholdOutline.h"

namespace quadrel {

namespace {

// The scale word of the stages: the key step over this.
constexpr int32_t kScaleDivisor = 6;

}  // namespace

void AutoLogAAlgorithm::Setup(const MeasureSetup& setup)
{
    setup_ = setup;
}

void AutoLogAAlgorithm::Run(const MeasureImage& image, std::span<Point2D> points)
{
    const AutoOutlineRange range = ReadAutoOutlineRange(setup_, image, points.size());
    std::vector<uint8_t> copy(image.Pixels, image.Pixels + range.imageBytes);
    AutoLogAInput input;
    input.axis = range.axis;
    input.start = range.start;
    input.end = range.end;
    input.width = image.Width;
    input.height = image.Height;
    input.image = copy;
    input.scale = setup_.KeyStep / kScaleDivisor;
    input.points = range.points;
    LeastLogAStages stages;
    AutoLogAWork work(stages);
    std::vector<Point2D> outline;
    // Only a false result leads to the fallback; an outline that the search traces and then
    // refuses leaves as an exception and ends Run.
    if (RunAutoLogA(work, input, outline)) {
        std::copy(outline.begin(), outline.end(), points.begin());
        return;
    }
    // The search overwrote its copy: the outline engine gets the caller's image afresh.
    std::copy(image.Pixels, image.Pixels + range.imageBytes, copy.begin());
    // Refilling copy in place keeps its buffer, so input.image still refers to valid pixels.
    TraceThresholdOutline(work, input, outline);
    std::copy(outline.begin(), outline.end(), points.begin());
}

}  // namespace quadrel
