/*
 * Draws white shapes into a packed byte buffer and copies it out with its rows reversed and
 * padded. Both fills work row by row, turning a shape into column ranges for SetRowSpan, while
 * outlines go through DrawSegment and SetPixel to the same function. SetRowSpan therefore does the
 * final clipping for all drawing, and its callers clip only to shorten their loops.
 */
#include "platform/SoftCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quadrel {

namespace {

constexpr uint8_t kWhite = 255;

}  // namespace

SoftCanvas::SoftCanvas(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0)
{
}

// The sides are checked before the constructor multiplies them; the largest surface takes 4096 x
// 4096 x 3 = 50,331,648 bytes.
std::optional<SoftCanvas> SoftCanvas::Make(int32_t width, int32_t height)
{
    if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide) {
        return std::nullopt;
    }
    return SoftCanvas(width, height);
}

void SoftCanvas::Clear()
{
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
}

void SoftCanvas::SetPixel(int64_t x, int64_t y)
{
    SetRowSpan(y, x, x);
}

// Both ends are inclusive. They are clipped as 64-bit values before the casts to size_t, so
// negative or far-off columns cannot wrap into the buffer.
void SoftCanvas::SetRowSpan(int64_t y, int64_t first, int64_t last)
{
    if (y < 0 || y >= height_) {
        return;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, width_ - 1);
    if (first > last) {
        return;
    }
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_) * 3;
    uint8_t* begin = pixels_.data() + row + static_cast<size_t>(first) * 3;
    std::memset(begin, kWhite, static_cast<size_t>(last - first + 1) * 3);
}

void SoftCanvas::DrawSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    // One pixel per whole step along the longer axis, the other coordinate rounded (halves
    // up); only the steps that can land on the surface are walked.
    const bool alongX = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    // From here x0 and x1 hold the longer axis, whichever it was; the loop swaps back when it sets
    // the pixel.
    if (!alongX) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    // Ordering the ends makes a segment cover the same pixels in either direction, as the rounding
    // then starts from the same end.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int64_t limit = alongX ? width_ : height_;
    const int64_t first = std::max<int64_t>(x0, 0);
    const int64_t last = std::min<int64_t>(x1, limit - 1);
    // Equal ends on the longer axis mean a single point, where the division would be 0 / 0. From
    // (0, 0) to (4, 1) the slope is 0.25, so columns 0 and 1 fall in row 0 and columns 2 to 4 in
    // row 1.
    const double slope =
        x1 == x0 ? 0.0 : static_cast<double>(y1 - y0) / static_cast<double>(x1 - x0);
    for (int64_t step = first; step <= last; ++step) {
        // Measured from x0 and not from the clipped start, so clipping does not shift the line.
        const double across = static_cast<double>(y0) + static_cast<double>(step - x0) * slope;
        const auto pixel = static_cast<int64_t>(std::floor(across + 0.5));
        if (alongX) {
            SetPixel(step, pixel);
        } else {
            SetPixel(pixel, step);
        }
    }
}

void SoftCanvas::FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    if (left == right || top == bottom) {
        DrawSegment(left, top, right, bottom);
        return;
    }
    const double centreX = (static_cast<double>(left) + right) / 2.0;
    const double centreY = (static_cast<double>(top) + bottom) / 2.0;
    const double halfWidth = (static_cast<double>(right) - left) / 2.0 + 0.5;
    const double halfHeight = (static_cast<double>(bottom) - top) / 2.0 + 0.5;
    const int64_t firstRow =
        std::max<int64_t>(0, static_cast<int64_t>(std::floor(centreY - halfHeight)));
    const int64_t lastRow =
        std::min<int64_t>(height_ - 1, static_cast<int64_t>(std::ceil(centreY + halfHeight)));
    // Strictly inside, so a pixel centre on the grown ellipse stays out and the shape
    // never leaves its box's pixels.
    for (int64_t y = firstRow; y <= lastRow; ++y) {
        const double dy = (static_cast<double>(y) + 0.5 - centreY) / halfHeight;
        // Also keeps the square root below from getting a negative argument.
        if (dy * dy >= 1.0) {
            continue;
        }
        const double reach = halfWidth * std::sqrt(1.0 - dy * dy);
        // Floor plus one and ceil minus one leave out a column whose centre is exactly at the
        // reach. For the box 0..4 on both axes, row 0 has dy = -0.6 and reach 2, which gives
        // columns 0 to 3.
        SetRowSpan(y, static_cast<int64_t>(std::floor(centreX - reach - 0.5)) + 1,
                   static_cast<int64_t>(std::ceil(centreX + reach - 0.5)) - 1);
    }
}

void SoftCanvas::FillPolygon(std::span<const CanvasPoint> corners)
{
    if (corners.empty()) {
        return;
    }
    const auto [lowest, highest] = std::minmax_element(
        corners.begin(), corners.end(),
        [](const CanvasPoint& a, const CanvasPoint& b) { return a.y < b.y; });
    const int64_t firstRow = std::max<int64_t>(0, lowest->y);
    const int64_t lastRow = std::min<int64_t>(height_ - 1, highest->y);
    std::vector<double> crossings;
    for (int64_t y = firstRow; y <= lastRow; ++y) {
        // The centre line lies half-way between whole rows, so it never meets a corner.
        const double centreY = static_cast<double>(y) + 0.5;
        crossings.clear();
        for (size_t i = 0; i < corners.size(); ++i) {
            const CanvasPoint& a = corners[i];
            const CanvasPoint& b = corners[(i + 1) % corners.size()];
            // Only edges with ends on opposite sides of the centre line count. This skips
            // horizontal edges, so the division below has a non-zero divisor, and a closed outline
            // yields an even number of crossings.
            if ((a.y < centreY) == (b.y < centreY)) {
                continue;
            }
            const double t = (centreY - a.y) / (static_cast<double>(b.y) - a.y);
            crossings.push_back(a.x + t * (static_cast<double>(b.x) - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        // Centres in [left, right): a centre on an edge belongs to the span on its right.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Crossings at 1.5 and 3.5 give columns 1 and 2: the centre 1.5 is in, the centre 3.5
            // is out.
            SetRowSpan(y, static_cast<int64_t>(std::ceil(crossings[i] - 0.5)),
                       static_cast<int64_t>(std::ceil(crossings[i + 1] - 0.5)) - 1);
        }
    }
    // The modulo closes the outline. A single corner becomes a segment to itself, which is one
    // pixel.
    for (size_t i = 0; i < corners.size(); ++i) {
        const CanvasPoint& a = corners[i];
        const CanvasPoint& b = corners[(i + 1) % corners.size()];
        DrawSegment(a.x, a.y, b.x, b.y);
    }
}

size_t SoftCanvas::DibStride() const
{
    // A width of 5 has 15 bytes and is padded to 16; a width of 4 has 12 and needs no padding.
    return (static_cast<size_t>(width_) * 3 + 3) / 4 * 4;
}

bool SoftCanvas::ReadDib24(std::span<uint8_t> out) const
{
    const size_t stride = DibStride();
    const size_t rows = static_cast<size_t>(height_);
    // Dividing avoids a product of stride and rows; the stride is at least 4 because a width is at
    // least 1.
    if (out.size() / stride < rows) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width_) * 3;
    for (size_t line = 0; line < rows; ++line) {
        const uint8_t* source = pixels_.data() + (rows - 1 - line) * rowBytes;
        uint8_t* target = out.data() + line * stride;
        std::memcpy(target, source, rowBytes);
        std::memset(target + rowBytes, 0, stride - rowBytes);
    }
    return true;
}

}  // namespace quadrel
