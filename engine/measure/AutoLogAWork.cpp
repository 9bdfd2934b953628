#include "engine/measure/AutoLogAWork.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/document/ImageRoutines.h"
#include "engine/exceptions/qexException.h"
#include "engine/measure/ContourRoutines.h"
#include "engine/measure/MeasureLog.h"
#include "engine/measure/OutlineContrast.h"

namespace quadrel {

namespace {

constexpr uint8_t kMark = 255;
constexpr int32_t kContentPixels = 20;
constexpr int32_t kSmallestSide = 4;
constexpr size_t kSmoothingWindow = 3;
// How far a traced outline may pass from a reference coordinate: step 5 moves its end points
// there, and a longer move would no longer follow the structure.
constexpr double kReach = 7.0;
// The least area a traced outline encloses, as a share of the range's square: a trace that
// runs up and down a thin leak encloses next to nothing.
constexpr double kLeastAreaShare = 0.1;

size_t Index(int64_t x, int64_t y, int32_t width)
{
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

// First and last line (rows, or columns) holding at least 20 non-zero pixels; the first
// is the last line and the last is 0 when none does.
std::pair<int32_t, int32_t> ContentSpan(std::span<const uint8_t> image, int32_t width,
                                        int32_t height, bool rows)
{
    const int32_t lines = rows ? height : width;
    const int32_t length = rows ? width : height;
    const auto holds = [&](int32_t line) {
        int32_t count = 0;
        for (int32_t i = 0; i < length; ++i) {
            const size_t at = rows ? Index(i, line, width) : Index(line, i, width);
            count += image[at] != 0 ? 1 : 0;
        }
        return count >= kContentPixels;
    };
    int32_t first = lines - 1;
    for (int32_t line = 0; line < lines; ++line) {
        if (holds(line)) {
            first = line;
            break;
        }
    }
    int32_t last = 0;
    for (int32_t line = lines - 1; line >= 0; --line) {
        if (holds(line)) {
            last = line;
            break;
        }
    }
    return {first, last};
}

}  // namespace

AutoLogAWork::AutoLogAWork(LogAStages& stages) : stages_(stages) {}

void AutoLogAWork::MarkFlatPixels(std::span<const float> values, std::span<float> marks,
                                  int32_t width, int32_t height)
{
    if (width < 1 || height < 1) {
        throw qex::qexInvalidArgument();
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (values.size() < size || marks.size() < size) {
        throw qex::qexInvalidArgument();
    }
    for (int32_t y = 1; y + 1 < height; ++y) {
        for (int32_t x = 1; x + 1 < width; ++x) {
            const size_t at = Index(x, y, width);
            if (values[at] != values[at + 1] || values[at] != values[Index(x, y + 1, width)]) {
                marks[at] = 0.0F;
            }
        }
    }
}

void AutoLogAWork::MarkBoundaries(std::span<uint8_t> image, int32_t width, int32_t height)
{
    if (width < 1 || height < 1 ||
        image.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        throw qex::qexInvalidArgument();
    }
    const size_t size = Index(0, height, width);
    const std::vector<float> values(image.begin(),
                                    image.begin() + static_cast<std::ptrdiff_t>(size));
    std::vector<float> marks(size, 255.0F);
    MarkFlatPixels(values, marks, width, height);
    std::transform(marks.begin(), marks.end(), image.begin(),
                   [](float mark) { return static_cast<uint8_t>(mark); });
}

void AutoLogAWork::InvertImage(std::span<uint8_t> image)
{
    for (uint8_t& pixel : image) {
        pixel = static_cast<uint8_t>(kMark - pixel);
    }
}

bool AutoLogAWork::TraceLogAContour(std::span<const uint8_t> image, std::span<const uint8_t> source,
                                    const AutoLogAInput& input, std::vector<Point2D>& out)
{
    const int32_t width = input.width;
    const int32_t height = input.height;
    if (width < 3 || height < 3 || input.points < 8 || input.points % 8 != 0 ||
        image.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        return false;
    }
    std::vector<uint8_t> copy(image.begin(),
                              image.begin() + static_cast<std::ptrdiff_t>(Index(0, height, width)));
    FillContourCorners(copy, width, height, kMark);
    PaintImageBorder(copy, width, height, kMark);
    const bool alongRow = input.axis == 'X';
    const IntPoint2D first = alongRow ? IntPoint2D{input.start, height / 2}
                                      : IntPoint2D{width / 2, input.start};
    const IntPoint2D second = alongRow ? IntPoint2D{input.end, height / 2}
                                       : IntPoint2D{width / 2, input.end};
    // The boundary points: the marked pixels off the painted border.
    std::vector<IntPoint2D> boundary;
    try {
        for (int32_t y = 1; y + 1 < height; ++y) {
            for (int32_t x = 1; x + 1 < width; ++x) {
                if (copy[Index(x, y, width)] == kMark) {
                    boundary.push_back({x, y});
                }
            }
        }
        if (boundary.empty()) {
            throw qex::qexException(MEASURE_LOG_RECORD());
        }
    } catch (const qex::qexException&) {
        return false;
    }
    const IntPoint2D start = boundary[NearestPointIndex(boundary, first)];
    // Where the boundary runs diagonally, three of its pixels can close a small loop through
    // the start, and a walk that takes it first ends there: of the walks from the start in
    // each first direction (the axis's own first), the longest is the outline.
    const int32_t firstDirection = alongRow ? ContourTracer::kLeft : ContourTracer::kUp;
    std::vector<IntPoint2D> outline;
    for (int32_t turn = 0; turn < ContourTracer::kDirections; ++turn) {
        std::vector<IntPoint2D> walk =
            tracer_.Trace(copy, width, height, start, firstDirection + turn, kMark);
        if (walk.size() > outline.size()) {
            outline = std::move(walk);
        }
    }
    // An outline that is not closed, runs off the image, encloses next to nothing, misses a
    // reference coordinate or along which the image does not change does not follow the
    // structure: rather than answer it, the search fails here with its record.
    const double span = static_cast<double>(input.end) - input.start;
    if (!TracedOutlineHolds(outline, width, height, first, second, kLeastAreaShare * span * span,
                            kReach)) {
        throw qex::qexInvalidArgument(MEASURE_LOG_RECORD());
    }
    const OutlineContrast contrast = OutlineContrast::Of(source, input.StageInput(), outline);
    if (contrast.changing < kLeastChangingShare || contrast.bridged > kMostBridgedShare) {
        throw qex::qexInvalidArgument(MEASURE_LOG_RECORD());
    }
    std::vector<Point2D> points(static_cast<size_t>(input.points));
    if (!AssembleOutline(outline, second, points)) {
        return false;
    }
    const size_t half = points.size() / 2;
    points[0] = {static_cast<double>(first.x), static_cast<double>(first.y)};
    points[half] = {static_cast<double>(second.x), static_cast<double>(second.y)};
    SmoothContourPoints(points, kSmoothingWindow);
    // The first half with its end point, then the second half closed by point 0; of that
    // walk the first half-count entries go back.
    OrderHalfContour(std::span<Point2D>(points).first(half + 1));
    std::vector<Point2D> back(points.begin() + static_cast<std::ptrdiff_t>(half), points.end());
    back.push_back(points[0]);
    OrderHalfContour(back);
    std::copy_n(back.begin(), half, points.begin() + static_cast<std::ptrdiff_t>(half));
    out = std::move(points);
    return true;
}

bool RunAutoLogA(AutoLogAWork& work, AutoLogAInput& input, std::vector<Point2D>& out)
{
    const int32_t width = input.width;
    const int32_t height = input.height;
    if (width <= AutoLogAWork::kCentre || height <= AutoLogAWork::kCentre || input.points < 8 ||
        input.points % 8 != 0 ||
        input.image.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        return false;
    }
    // The image as the caller gave it: the content test and the driver's check read it.
    std::vector<uint8_t> inputCopy;
    try {
        const size_t size = Index(0, height, width);
        const std::span<uint8_t> image = input.image.first(size);
        inputCopy.assign(image.begin(), image.end());
        const LogAStageInput stageInput = input.StageInput();
        work.stages_.Edge(stageInput, image);
        work.stages_.BoundaryLines(stageInput, image);
        work.stages_.Region(stageInput, image);
        const auto bright = std::count(image.begin(), image.end(), kMark);
        AutoLogAWork::MarkBoundaries(image, width, height);
        // Fallback test: no boundary in column 100 above the end (rows below min(end, height)),
        // or fewer bright pixels than 0.3 (start - end)^2.
        const double span = static_cast<double>(input.start) - input.end;
        const double limit = std::trunc(0.3 * span * span);
        int64_t crossings = 0;
        for (int32_t y = 0; y < std::min(input.end, height); ++y) {
            crossings += image[Index(AutoLogAWork::kCentre, y, width)] == 0 ? 1 : 0;
        }
        // A default circle about (100, 100) here would ignore the image and answer a shape the
        // image does not hold: the search answers false, and the outline engine then traces
        // the image or refuses it.
        if (crossings == 0 || static_cast<double>(bright) < limit) {
            return false;
        }
        AutoLogAWork::InvertImage(image);
        const auto [firstRow, lastRow] = ContentSpan(inputCopy, width, height, true);
        const auto [firstColumn, lastColumn] = ContentSpan(inputCopy, width, height, false);
        if (firstRow >= lastRow || firstColumn >= lastColumn || width < kSmallestSide ||
            height < kSmallestSide) {
            throw qex::qexException();
        }
    } catch (...) {
        // Any failure inside the search (a stage's qexZeroDivide included) ends it with false.
        return false;
    }
    // The driver runs past that handler: an outline it refuses leaves as its exception, so the
    // algorithm fails instead of answering another shape.
    return work.TraceLogAContour(input.image, inputCopy, input, out);
}

}  // namespace quadrel
