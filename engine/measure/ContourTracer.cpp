/*
 * Walks along the edge of a region of equal pixels and returns the pixels passed. Trace works on
 * copy_, where visited pixels are overwritten, so the caller's image stays unchanged; the outline
 * doubles as the stack for backing out of dead ends.
 */
#include "engine/measure/ContourTracer.h"

#include <algorithm>
#include <array>

namespace quadrel {

namespace {

constexpr int32_t kDirections = ContourTracer::kDirections;
constexpr std::array<IntPoint2D, kDirections> kSteps = {{
    {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1},
}};

bool SamePoint(const IntPoint2D& a, const IntPoint2D& b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

std::vector<IntPoint2D> ContourTracer::Trace(std::span<const uint8_t> image, int32_t width,
                                             int32_t height, IntPoint2D start,
                                             int32_t startDirection, uint8_t value)
{
    // Dividing the image size by the width avoids a product that could overflow; the width test
    // before it rules out a division by zero.
    if (width < 1 || height < 1 ||
        image.size() / static_cast<size_t>(width) < static_cast<size_t>(height) || start.x < 0 ||
        start.y < 0 || start.x >= width || start.y >= height) {
        return {};
    }
    const size_t stride = static_cast<size_t>(width);
    const size_t size = stride * static_cast<size_t>(height);
    if (copy_.size() < size) {
        copy_.resize(size);
    }
    std::copy_n(image.begin(), size, copy_.begin());
    // A visited pixel takes a value the walk never looks for.
    const uint8_t visited = value == 128 ? 127 : 128;
    const auto at = [&](const IntPoint2D& p) -> uint8_t& {
        return copy_[static_cast<size_t>(p.y) * stride + static_cast<size_t>(p.x)];
    };

    std::vector<IntPoint2D> outline = {start};
    IntPoint2D current = start;
    int32_t direction = ((startDirection % kDirections) + kDirections) % kDirections;
    for (;;) {
        bool stepped = false;
        for (int32_t turn = 0; turn < kDirections && !stepped; ++turn) {
            const int32_t k = (direction + turn) % kDirections;
            const IntPoint2D next = {current.x + kSteps[static_cast<size_t>(k)].x,
                                     current.y + kSteps[static_cast<size_t>(k)].y};
            if (next.x < 0 || next.y < 0 || next.x >= width || next.y >= height ||
                at(next) != value) {
                continue;
            }
            stepped = true;
            current = next;
            // The way back is k + 4, so starting at k + 5 tries it last: after a step left (2) the
            // search begins at up-right (7) and ends at right (6).
            direction = (k + 5) % kDirections;
        }
        if (stepped) {
            // The start is left unmarked so that the walk can meet it again, and it is not
            // appended twice.
            if (SamePoint(current, start)) {
                break;
            }
            outline.push_back(current);
            at(current) = visited;
            continue;
        }
        if (outline.size() <= 1) {
            break;
        }
        // The dropped pixel stays marked, so the walk cannot enter the same dead end again.
        outline.pop_back();
        current = outline.back();
        direction = (direction + 5) % kDirections;
        if (SamePoint(current, start)) {
            break;
        }
    }
    return outline;
}

}  // namespace quadrel
