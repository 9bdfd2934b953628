/*
 * Turns the stored set-up and one image into the input of an automatic outline run and copies the
 * resulting points to the caller. Setup must come before Run, which reads the range and key step
 * from it.
 */
#include "engine/measure/AutoBreastAlgorithm.h"

#include <algorithm>
#include <vector>

#include "engine/measure/AutoBreastWork.h"
#include "engine/measure/AutoOutlineRange.h"
#include "engine/measure/LeastBreastStages.h"

namespace quadrel {

void AutoBreastAlgorithm::Setup(const MeasureSetup& setup)
{
    setup_ = setup;
}

void AutoBreastAlgorithm::Run(const MeasureImage& image, std::span<Point2D> points)
{
    const AutoOutlineRange range = ReadAutoOutlineRange(setup_, image, points.size());
    BreastParams params;
    params.axis = range.axis;
    params.rangeStart = range.start;
    params.rangeEnd = range.end;
    params.width = image.Width;
    params.height = image.Height;
    params.source = std::span<const uint8_t>(image.Pixels, range.imageBytes);
    // The test keeps an empty point span from dividing by zero.
    params.spacing = range.points > 0 ? setup_.KeyStep / range.points : 0;
    params.points = range.points;
    LeastBreastStages stages;
    AutoBreastWork work(stages);
    std::vector<Point2D> outline;
    work.Detect(params, outline);
    // Detect throws when it finds no outline, so the caller's points are written only after
    // success.
    std::copy(outline.begin(), outline.end(), points.begin());
}

}  // namespace quadrel
