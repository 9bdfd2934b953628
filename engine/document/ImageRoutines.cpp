/*
 * Works directly on buffers the caller owns and allocates nothing. ResamplePolyline writes evenly
 * stepped points along a polyline, while the other two functions change a byte image in place once
 * DescribesImage has confirmed that the stated size fits the span. Unsuitable input makes them
 * return with the buffer untouched and without any signal, so a caller that needs to know must
 * check beforehand.
 */
#include "engine/document/ImageRoutines.h"

#include <cstddef>

namespace quadrel {

namespace {

// True when the image holds at least width x height bytes and both sizes are at least 1.
bool DescribesImage(std::span<const uint8_t> image, int32_t width, int32_t height)
{
    if (width < 1 || height < 1) {
        return false;
    }
    // Dividing avoids an overflowing width x height, and the test above rules out a zero divisor.
    // For 12 bytes and width 5, 12 / 5 = 2, so height 2 passes and 3 does not. Surplus bytes are
    // allowed.
    return image.size() / static_cast<size_t>(width) >= static_cast<size_t>(height);
}

}  // namespace

void ResamplePolyline(std::span<const IntPoint2D> points, std::span<Point2D> out)
{
    if (points.size() < 2 || out.empty()) {
        return;
    }
    const size_t stepsPerSegment = out.size();
    const size_t segmentCount = points.size() - 1;
    // With 3 points and 4 outputs, k = 3 gives dense 6, segment 1 and step 2, halfway along the
    // second segment. Since k stays below out.size(), segment + 1 remains a valid index; the first
    // input point is written exactly and the last one is approached but not reached. Segments get
    // equal shares of the steps whatever their length.
    for (size_t k = 0; k < out.size(); ++k) {
        // Dense point k x (n - 1) is step j of segment i.
        const size_t dense = k * segmentCount;
        const size_t segment = dense / stepsPerSegment;
        const size_t step = dense % stepsPerSegment;
        const IntPoint2D& from = points[segment];
        const IntPoint2D& to = points[segment + 1];
        // The differences are taken in double, so extreme coordinates cannot overflow; for
        // every int32 pair they equal the integer differences exactly.
        const double steps = static_cast<double>(stepsPerSegment);
        const double dx = (static_cast<double>(to.x) - static_cast<double>(from.x)) / steps;
        const double dy = (static_cast<double>(to.y) - static_cast<double>(from.y)) / steps;
        out[k] = {from.x + static_cast<double>(step) * dx, from.y + static_cast<double>(step) * dy};
    }
}

// Sets a pixel to value when two adjoining edge neighbours have that value and the diagonal
// neighbour between them is exactly 255 - value. For value 255 the diagonal must be 0; a diagonal
// of 100 does not count.
void FillContourCorners(std::span<uint8_t> image, int32_t width, int32_t height, uint8_t value)
{
    if (!DescribesImage(image, width, height)) {
        return;
    }
    const uint8_t background = static_cast<uint8_t>(255 - value);
    const size_t stride = static_cast<size_t>(width);
    // The outermost pixels lack some neighbours and are left alone, so an image under 3 pixels
    // wide or high stays unchanged. Pixels filled here count as neighbours for those visited
    // later, so the scan order affects the result.
    for (size_t row = 1; row + 1 < static_cast<size_t>(height); ++row) {
        for (size_t column = 1; column + 1 < stride; ++column) {
            const auto at = [&image, stride](size_t r, size_t c) { return image[r * stride + c]; };
            const bool up = at(row - 1, column) == value;
            const bool down = at(row + 1, column) == value;
            const bool left = at(row, column - 1) == value;
            const bool right = at(row, column + 1) == value;
            const bool corner = (at(row - 1, column - 1) == background && up && left) ||
                                (at(row + 1, column - 1) == background && left && down) ||
                                (at(row + 1, column + 1) == background && down && right) ||
                                (at(row - 1, column + 1) == background && right && up);
            if (corner) {
                image[row * stride + column] = value;
            }
        }
    }
}

void PaintImageBorder(std::span<uint8_t> image, int32_t width, int32_t height, uint8_t value)
{
    if (!DescribesImage(image, width, height)) {
        return;
    }
    const size_t columns = static_cast<size_t>(width);
    const size_t rows = static_cast<size_t>(height);
    // Both sizes are at least 1 here, so rows - 1 cannot wrap. In an image of one row the two
    // writes hit the same pixel, and corners are written again by the second loop with the same
    // value.
    for (size_t column = 0; column < columns; ++column) {
        image[column] = value;
        image[(rows - 1) * columns + column] = value;
    }
    for (size_t row = 0; row < rows; ++row) {
        image[row * columns] = value;
        image[row * columns + columns - 1] = value;
    }
}

}  // namespace quadrel
