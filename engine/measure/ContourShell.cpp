/*
 * Draws a contour as a thick band on a canvas, turns the picture into a byte image and reads one
 * edge of the band back as a resampled outline. Run drives the steps: the contour goes through
 * DrawShell, the image through Close, FillContourCorners and FindEnds, and the traced pixels
 * through SplitAndResample. The image is local to a run and changed in place, so the order of the
 * steps matters; the canvas and the tracer are kept between runs.
 */
#include "engine/measure/ContourShell.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/document/ImageRoutines.h"
#include "engine/exceptions/qexException.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/measure/MeasureLog.h"

namespace quadrel {

namespace {

// The trace points' fixed numbers in the debug log.
constexpr int kSetupTrace = 69;
constexpr int kToSurfaceTrace = 47;
constexpr int kReadBackTrace = 102;
constexpr int kDrawShellTrace = 136;

constexpr int32_t kSmallestOutput = 8;
constexpr size_t kShortestHalf = 4;
constexpr uint8_t kBand = 255;

// Tests the radius alone; the sides are left to SoftCanvas::Make.
bool ValidSetup(const ShellSetup& setup)
{
    return setup.radius >= 0 && setup.radius <= ContourShell::kLargestRadius;
}

// One pass of a 3 x 3 window over the inner pixels: a pixel becomes `whole` when all nine
// pixels of its window in the image as it was equal `whole`, else the other value. The
// window is taken in two runs of three: across each row, then down the columns.
void WindowPass(std::span<uint8_t> grey, int32_t width, int32_t height, uint8_t whole)
{
    const size_t columns = static_cast<size_t>(width);
    const size_t rows = static_cast<size_t>(height);
    // Below three columns or rows there is no inner pixel, so the image stays as it is.
    if (columns < 3 || rows < 3) {
        return;
    }
    // across[i] = 1 when the pixel and its left and right neighbours all equal `whole`.
    std::vector<uint8_t> across(columns * rows, 0);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* line = grey.data() + y * columns;
        uint8_t* run = across.data() + y * columns;
        for (size_t x = 1; x + 1 < columns; ++x) {
            run[x] = line[x - 1] == whole && line[x] == whole && line[x + 1] == whole ? 1 : 0;
        }
    }
    // 0 gives 255 and 255 gives 0, so `whole` has to be one of these two.
    const uint8_t other = static_cast<uint8_t>(kBand - whole);
    for (size_t y = 1; y + 1 < rows; ++y) {
        const uint8_t* above = across.data() + (y - 1) * columns;
        const uint8_t* here = above + columns;
        const uint8_t* below = here + columns;
        uint8_t* line = grey.data() + y * columns;
        for (size_t x = 1; x + 1 < columns; ++x) {
            // The runs were finished before the first write to grey, so pixels already changed
            // here do not influence their neighbours.
            line[x] = (above[x] & here[x] & below[x]) != 0 ? whole : other;
        }
    }
}

// The first position whose pixel is 0, stepping from `from` by +1 while below `stop` or
// by -1 while at or above `stop`.
template <typename Pixel>
std::optional<int32_t> FirstZero(int32_t from, int32_t step, int32_t stop, Pixel pixel)
{
    for (int32_t at = from; step > 0 ? at < stop : at >= stop; at += step) {
        if (pixel(at) == 0) {
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace

ContourShell::ContourShell(const ShellSetup& setup) : setup_(setup)
{
    static_cast<void>(MEASURE_LOG_RECORD_AT(kSetupTrace));
    if (ValidSetup(setup_)) {
        canvas_ = SoftCanvas::Make(setup_.width, setup_.height);
    }
}

IntPoint2D ContourShell::Truncate(double x, double y)
{
    const std::optional<int32_t> column = TruncToInt32(x);
    const std::optional<int32_t> row = TruncToInt32(y);
    if (!column || !row) {
        throw qex::qexEmpty();
    }
    return {*column, *row};
}

void ContourShell::ToSurface(std::span<IntPoint2D> points) const
{
    static_cast<void>(MEASURE_LOG_RECORD_AT(kToSurfaceTrace));
    // 64-bit halves keep the sums from overflowing before Truncate checks their range. At 640 x
    // 480 the point (10, 20) becomes (330, 220).
    const int64_t halfWidth = setup_.width / 2;
    const int64_t halfHeight = setup_.height / 2;
    for (IntPoint2D& point : points) {
        point = Truncate(static_cast<double>(point.x + halfWidth),
                         static_cast<double>(halfHeight - point.y));
    }
}

// Undoes ToSurface with the same truncated halves, so an odd side adds no half-pixel shift: at 640
// x 480, (330, 220) goes back to (10, 20).
Point2D ContourShell::FromSurface(const Point2D& surface) const
{
    return {surface.x - static_cast<double>(setup_.width / 2),
            static_cast<double>(setup_.height / 2) - surface.y};
}

std::vector<uint8_t> ContourShell::DrawShell(std::span<const Point2D> contour)
{
    static_cast<void>(MEASURE_LOG_RECORD_AT(kDrawShellTrace));
    if (!canvas_) {
        return {};
    }
    std::vector<IntPoint2D> points;
    points.reserve(contour.size());
    // Truncating before the shift matters for negative values: at width 640, x = -0.5 becomes 0
    // and then 320, while shifting first would give 319.5 and then 319.
    for (const Point2D& point : contour) {
        points.push_back(Truncate(point.x, point.y));
    }
    ToSurface(points);
    canvas_->Clear();
    const double radius = setup_.radius;
    // A disc at each point and a quad along the edge to the next one make up the band; the discs
    // cover the wedges left between quads at a bend. The modulo joins the last point to the first,
    // so the band is closed.
    for (size_t i = 0; i < points.size(); ++i) {
        const IntPoint2D& p = points[i];
        const IntPoint2D& q = points[(i + 1) % points.size()];
        const IntPoint2D low = Truncate(p.x - radius, p.y - radius);
        const IntPoint2D high = Truncate(p.x + radius, p.y + radius);
        canvas_->FillEllipse(low.x, low.y, high.x, high.y);
        const double dx = static_cast<double>(q.x) - p.x;
        const double dy = static_cast<double>(q.y) - p.y;
        // The unit normal (-dy, dx); a zero step leaves it at (0, 0).
        const double length = std::hypot(dx, dy);
        // Repeated neighbours and a one-point contour have length 0, where a division would give
        // NaN; the zero normal shrinks the quad and leaves the disc to cover the point.
        const double nx = length != 0.0 ? -dy / length : 0.0;
        const double ny = length != 0.0 ? dx / length : 0.0;
        // The corners go round the quad, so its sides do not cross. From (330, 220) to (340, 220)
        // with radius 5 the normal is (0, 1) and the corners are (330, 225), (330, 215), (340,
        // 215) and (340, 225).
        const std::array<IntPoint2D, 4> quad = {
            Truncate(p.x + radius * nx, p.y + radius * ny),
            Truncate(p.x - radius * nx, p.y - radius * ny),
            Truncate(q.x - radius * nx, q.y - radius * ny),
            Truncate(q.x + radius * nx, q.y + radius * ny),
        };
        const std::array<CanvasPoint, 4> corners = {{
            {quad[0].x, quad[0].y},
            {quad[1].x, quad[1].y},
            {quad[2].x, quad[2].y},
            {quad[3].x, quad[3].y},
        }};
        canvas_->FillPolygon(corners);
    }
    std::vector<uint8_t> dib(canvas_->DibStride() * static_cast<size_t>(setup_.height));
    static_cast<void>(canvas_->ReadDib24(dib));
    std::vector<uint8_t> grey(static_cast<size_t>(setup_.width) *
                              static_cast<size_t>(setup_.height));
    ReadBack(dib, grey);
    return grey;
}

void ContourShell::ReadBack(std::span<const uint8_t> dib, std::span<uint8_t> grey) const
{
    static_cast<void>(MEASURE_LOG_RECORD_AT(kReadBackTrace));
    const size_t width = static_cast<size_t>(setup_.width);
    const size_t height = static_cast<size_t>(setup_.height);
    const size_t stride = canvas_->DibStride();
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* line = dib.data() + (height - 1 - y) * stride;
        for (size_t x = 0; x < width; ++x) {
            grey[y * width + x] = line[3 * x];
        }
    }
}

void ContourShell::Close(std::span<uint8_t> grey) const
{
    // The first pass widens the band by one pixel, the second takes that pixel off again, and a
    // one-pixel gap filled in between stays filled. In the reverse order thin parts of the band
    // would vanish.
    WindowPass(grey, setup_.width, setup_.height, 0);
    WindowPass(grey, setup_.width, setup_.height, kBand);
}

// Suppose the ends lie at 100 and 300 and the band covers 90 to 110 and 290 to 310. The inner
// state searches between the ends and finds the zeros 111 and 289; the outer state searches away
// from them, meets zeros at 89 and 311 and steps back onto the band at 90 and 310.
std::optional<ShellEnds> ContourShell::FindEnds(std::span<const uint8_t> grey,
                                                const ShellEnds& contourEnds,
                                                int32_t state) const
{
    const int32_t width = setup_.width;
    const int32_t height = setup_.height;
    const size_t stride = static_cast<size_t>(width);
    ShellEnds found{};
    const bool alongRow = setup_.orientation == kRowOrientation;
    // The searches run along the centre column (or row) from the contour's end points,
    // each start clamped into the surface.
    const int32_t centre = alongRow ? height / 2 : width / 2;
    const int32_t extent = alongRow ? width : height;
    const auto pixel = [&](int32_t along) {
        const size_t x = static_cast<size_t>(alongRow ? along : centre);
        const size_t y = static_cast<size_t>(alongRow ? centre : along);
        return grey[y * stride + x];
    };
    const auto clamp = [extent](int32_t value) { return std::clamp(value, 0, extent - 1); };
    const int32_t first = clamp(alongRow ? contourEnds.a.x : contourEnds.a.y);
    const int32_t middle = clamp(alongRow ? contourEnds.b.x : contourEnds.b.y);
    int32_t foundFirst = 0;
    int32_t foundSecond = 0;
    if (state == kInnerState) {
        if (const auto at = FirstZero(first, 1, extent, pixel)) {
            foundFirst = *at;
        }
        // The first zero lies past the middle point, so band fills the whole stretch between the
        // two ends.
        if (foundFirst > middle) {
            return std::nullopt;
        }
        if (const auto at = FirstZero(middle, -1, 1, pixel)) {
            foundSecond = *at;
        }
    } else if (state == kOuterState) {
        if (const auto at = FirstZero(first, -1, 1, pixel)) {
            foundFirst = *at + 1;
        }
        if (const auto at = FirstZero(middle, 1, extent, pixel)) {
            foundSecond = *at - 1;
        }
    } else {
        // An unknown state gets zero ends rather than none; Run then traces nothing and fails on
        // the empty outline in SplitAndResample.
        return found;
    }
    found.a = alongRow ? IntPoint2D{foundFirst, centre} : IntPoint2D{centre, foundFirst};
    found.b = alongRow ? IntPoint2D{foundSecond, centre} : IntPoint2D{centre, foundSecond};
    return found;
}

bool ContourShell::SplitAndResample(IntPoint2D split, std::span<const IntPoint2D> outline,
                                    std::span<Point2D> output) const
{
    const auto at = std::find_if(outline.begin(), outline.end(), [split](const IntPoint2D& p) {
        return p.x == split.x && p.y == split.y;
    });
    // A split that is not found gives k = outline.size(), so the second half is empty and the
    // length test rejects it before output is touched. With 1000 points, a split at 480 and 256
    // entries, 480 points fill the first 128 and 520 the rest.
    const size_t k = static_cast<size_t>(at - outline.begin());
    if (k < kShortestHalf || outline.size() - k < kShortestHalf) {
        return false;
    }
    const size_t half = output.size() / 2;
    ResamplePolyline(outline.first(k), output.first(half));
    ResamplePolyline(outline.subspan(k), output.subspan(half, half));
    for (Point2D& point : output) {
        point = FromSurface(point);
    }
    return true;
}

bool ContourShell::Run(std::span<const Point2D> contour, std::span<Point2D> output,
                       int32_t state)
{
    if (contour.empty() || output.size() % 2 != 0 ||
        output.size() < static_cast<size_t>(kSmallestOutput)) {
        throw qex::qexEmpty();
    }
    std::array<IntPoint2D, 2> ends = {Truncate(contour.front().x, contour.front().y),
                                      Truncate(contour[contour.size() / 2].x,
                                               contour[contour.size() / 2].y)};
    // The ends take the same truncation and shift as the points in DrawShell, so they fall on
    // drawn positions.
    ToSurface(ends);
    std::vector<uint8_t> grey = DrawShell(contour);
    // DrawShell returns an empty image without a canvas, and FindEnds would index into it.
    if (!canvas_) {
        throw qex::qexEmpty();
    }
    Close(grey);
    FillContourCorners(grey, setup_.width, setup_.height, kBand);
    const std::optional<ShellEnds> found = FindEnds(grey, ShellEnds{ends[0], ends[1]}, state);
    if (!found) {
        throw qex::qexEmpty();
    }
    std::vector<IntPoint2D> outline;
    if (state == kInnerState || state == kOuterState) {
        // Up or left points from the start back to the pixel before it on the centre line, which
        // for a search that has moved does not belong to the traced region, so the walk begins at
        // the region's edge.
        const int32_t direction =
            setup_.orientation == kRowOrientation ? ContourTracer::kLeft : ContourTracer::kUp;
        const uint8_t traced = state == kInnerState ? 0 : kBand;
        // An outer search that meets a zero at once on the last row, 479 of 480, yields 480; Trace
        // returns nothing for a start outside the image.
        const IntPoint2D start = {std::clamp(found->a.x, 0, setup_.width - 1),
                                  std::clamp(found->a.y, 0, setup_.height - 1)};
        outline = tracer_.Trace(grey, setup_.width, setup_.height, start, direction, traced);
    }
    if (!SplitAndResample(found->b, outline, output)) {
        throw qex::qexEmpty();
    }
    return true;
}

}  // namespace quadrel
