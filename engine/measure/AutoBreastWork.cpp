/*
 * Finds an outline in a small 8-bit image by centring it on 256 x 256 working images, passing
 * those through the borrowed stages, and tracing the resulting mask once it is cut back to the
 * source size. Detect moves the caller's range into working coordinates for the stages and moves
 * it back before tracing, so TraceOutline sees image pixels only. The level returned by Combine
 * links the edge and smoothing stages to the rim detection. Stage failures leave as exceptions,
 * while a qexException during tracing becomes a false result that Detect turns into
 * qexInvalidArgument.
 */
#include "engine/measure/AutoBreastWork.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>

#include "engine/document/ImageRoutines.h"
#include "engine/exceptions/qexException.h"
#include "engine/measure/ContourRoutines.h"
#include "engine/measure/MeasureLog.h"

namespace quadrel {

namespace {

constexpr size_t kWorkingPixels =
    static_cast<size_t>(AutoBreastWork::kSide) * static_cast<size_t>(AutoBreastWork::kSide);
constexpr uint8_t kRegion = 255;
constexpr size_t kSmoothingWindow = 3;
// Range ends farther than this from the image are refused, so that shifting them cannot
// overflow.
constexpr int64_t kFarthestRange = 1 << 20;

// The offset step 2 adds to the range along the axis; 0 for another letter.
int32_t RangeOffset(char axis, int32_t rowOffset, int32_t columnOffset)
{
    return axis == 'Y' ? rowOffset : axis == 'X' ? columnOffset : 0;
}

}  // namespace

AutoBreastWork::AutoBreastWork(BreastStages& stages) : stages_(stages) {}

void AutoBreastWork::CopyCentred256(int32_t width, int32_t height,
                                    std::span<const uint8_t> source, int32_t columns,
                                    int32_t rows, std::span<uint8_t> destination)
{
    // The side tests come first so that the divisions below never divide by zero; dividing the
    // sizes instead of multiplying the sides avoids overflow.
    if (width < 1 || height < 1 || columns < 1 || rows < 1 ||
        source.size() / static_cast<size_t>(width) < static_cast<size_t>(height) ||
        destination.size() / static_cast<size_t>(columns) < static_cast<size_t>(rows)) {
        return;
    }
    // A source larger than the destination gets a negative origin and is cropped on both sides:
    // 300 columns into 256 start at -22, so source columns 0 to 21 are dropped on the left.
    const int32_t left = (columns - width) / 2;
    const int32_t top = (rows - height) / 2;
    for (int32_t r = 0; r < height; ++r) {
        const int32_t row = top + r;
        if (row < 0 || row >= rows) {
            continue;
        }
        for (int32_t c = 0; c < width; ++c) {
            const int32_t column = left + c;
            if (column >= 0 && column < columns) {
                destination[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                            static_cast<size_t>(column)] =
                    source[static_cast<size_t>(r) * static_cast<size_t>(width) +
                           static_cast<size_t>(c)];
            }
        }
    }
}

void AutoBreastWork::Detect(BreastParams& params, std::vector<Point2D>& points)
{
    const int32_t width = params.width;
    const int32_t height = params.height;
    // A source larger than the working images (or a count or range the run cannot hold) is
    // refused as every other outline the algorithm cannot find is: with its record.
    if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide ||
        params.points < 8 || params.points % 8 != 0 ||
        std::abs(static_cast<int64_t>(params.rangeStart)) > kFarthestRange ||
        std::abs(static_cast<int64_t>(params.rangeEnd)) > kFarthestRange) {
        throw qex::qexInvalidArgument(MEASURE_LOG_RECORD());
    }
    if (params.source.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        throw qex::qexNullPoint();
    }
    std::vector<uint8_t> mask(kWorkingPixels, 0);
    // One less than the copy's origin: a height of 100 is copied to row 78 and gives 77 here. At
    // side 254 the offset is 0, the smallest the read-back can index, hence kLargestSide.
    const int32_t rowOffset = (kSide - height) / 2 - 1;
    const int32_t columnOffset = (kSide - width) / 2 - 1;
    const int32_t shift = RangeOffset(params.axis, rowOffset, columnOffset);
    params.rangeStart += shift;
    params.rangeEnd += shift;
    // params belongs to the caller, so the shift is undone before the throws that follow a failed
    // stage, and also before tracing, which works in source pixels.
    const auto shiftBack = [&params, shift] {
        params.rangeStart -= shift;
        params.rangeEnd -= shift;
    };
    CopyCentred256(width, height, params.source, kSide, kSide, mask);
    // The stages before the rim detection get these copies, so mask holds the plain centred image
    // until its zeros are replaced.
    std::vector<uint8_t> smooth = mask;
    std::vector<uint8_t> edge = mask;

    int32_t level = 0;
    try {
        int32_t start = params.rangeStart;
        int32_t end = params.rangeEnd;
        if (params.axis == 'X' || params.axis == 'Y') {
            const auto refined = stages_.SearchRange(params.axis, edge, start, end);
            // A refined range shorter than 6 is ignored and the shifted reference range stays: 100
            // to 105 is refused, 100 to 106 is taken. Only the local start and end change, so the
            // outline's end points still come from the reference range.
            if (refined.second - refined.first >= 6) {
                start = refined.first;
                end = refined.second;
            }
        }
        stages_.Edge(edge, start, end);
        stages_.Smooth(smooth, start, end);
        level = stages_.Combine(params.axis, edge, smooth, start, end);
        // Every zero pixel turns into 255, the padding around the copy as well as black pixels
        // inside the image; other values stay as they are for DetectRim.
        std::replace(mask.begin(), mask.end(), uint8_t{0}, kRegion);
    } catch (const std::exception&) {
        shiftBack();
        throw qex::qexException();
    }
    try {
        stages_.DetectRim(mask, edge, level);
    } catch (const std::exception&) {
        shiftBack();
        throw qex::qexException();
    }
    // The read-back starts one row and one column before the copy's origin (kept as the
    // outline has always been placed): the result is the mask shifted down and right.
    std::vector<uint8_t> result(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            result[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)] =
                mask[static_cast<size_t>(r + rowOffset) * kSide +
                     static_cast<size_t>(c + columnOffset)];
        }
    }
    shiftBack();
    if (!TraceOutline(result, params, points)) {
        throw qex::qexInvalidArgument();
    }
}

bool AutoBreastWork::TraceOutline(std::span<uint8_t> image, const BreastParams& params,
                                  std::vector<Point2D>& points)
{
    const int32_t width = params.width;
    const int32_t height = params.height;
    try {
        if (width < 3 || height < 3 || params.points < 8 || params.points % 2 != 0 ||
            image.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
            throw qex::qexException(MEASURE_LOG_RECORD());
        }
        FillContourCorners(image, width, height, kRegion);
        PaintImageBorder(image, width, height, kRegion);
        const bool alongRow = params.axis == 'X';
        const int32_t centreColumn = width / 2;
        const int32_t centreRow = height / 2;
        const int32_t extent = alongRow ? width : height;
        // The first region pixel on the centre line from the range start, border skipped.
        std::optional<IntPoint2D> start;
        // The image edge has just been painted with the region value, so the scan keeps to 1
        // through extent - 2; a range start of 0 would otherwise hit the painted edge at once. The
        // range end does not stop the scan.
        for (int32_t at = std::max(params.rangeStart, 1); at < extent - 1 && !start; ++at) {
            const IntPoint2D p = alongRow ? IntPoint2D{at, centreRow} : IntPoint2D{centreColumn, at};
            if (image[static_cast<size_t>(p.y) * static_cast<size_t>(width) +
                      static_cast<size_t>(p.x)] == kRegion) {
                start = p;
            }
        }
        if (!start) {
            throw qex::qexException(MEASURE_LOG_RECORD());
        }
        // The walk begins facing back against the scan, left along a row and up along a column.
        const std::vector<IntPoint2D> outline =
            tracer_.Trace(image, width, height, *start,
                          alongRow ? ContourTracer::kLeft : ContourTracer::kUp, kRegion);
        const IntPoint2D endTarget = alongRow ? IntPoint2D{params.rangeEnd, centreRow}
                                              : IntPoint2D{centreColumn, params.rangeEnd};
        std::vector<Point2D> assembled(static_cast<size_t>(params.points));
        if (!AssembleOutline(outline, endTarget, assembled)) {
            throw qex::qexException(MEASURE_LOG_RECORD());
        }
        // With 40 points, entries 0 and 20 are the two ends, moved here onto the exact reference
        // coordinates. This precedes the smoothing so that it works on the moved ends.
        const size_t half = assembled.size() / 2;
        if (alongRow) {
            assembled[0] = {static_cast<double>(params.rangeStart), static_cast<double>(centreRow)};
            assembled[half] = {static_cast<double>(params.rangeEnd), static_cast<double>(centreRow)};
        } else {
            assembled[0] = {static_cast<double>(centreColumn), static_cast<double>(params.rangeStart)};
            assembled[half] = {static_cast<double>(centreColumn), static_cast<double>(params.rangeEnd)};
        }
        SmoothContourPoints(assembled, kSmoothingWindow);
        // points is replaced only once every step has succeeded, so a false return leaves the
        // caller's vector untouched, though image may already be painted.
        points = std::move(assembled);
        return true;
    } catch (const qex::qexException&) {
        return false;
    }
}

}  // namespace quadrel
