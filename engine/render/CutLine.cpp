/*
 * Builds the pixel list of a cut line between a press and a release. Begin stores the start point
 * and opens the line, Extend adds free-hand segments, and Finish adds the straight segment or the
 * free-hand end point and then works out the first output row. DrawSegment hands its pixels to
 * Plot, which skips repeats and derives each flag from the point before. Extend and Finish change
 * nothing unless a Begin has opened the line.
 */
#include "engine/render/CutLine.h"

#include <cstdint>
#include <cstdlib>

#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// Extents beyond this are long; exactly this is neither long nor short.
constexpr int32_t kDirectionThreshold = 20;

// The sign of b - a: 1, -1 or 0.
int32_t StepFrom(int32_t a, int32_t b)
{
    return (b > a) - (b < a);
}

}  // namespace

void CutLine::Begin(int32_t x, int32_t y, uint16_t mode)
{
    mode_ = mode;
    startX_ = lastX_ = x;
    startY_ = lastY_ = y;
    firstRow_ = 0;
    ready_ = 0;
    offsetX_ = 0;
    offsetY_ = 0;
    points_.clear();
    points_.push_back(CutPoint{x, y, 0});
    started_ = true;
}

uint32_t CutLine::Extend(int32_t x, int32_t y, int32_t imageHeight)
{
    if (!started_ || mode_ != kFreeHand) {
        return ERR_OK;
    }
    DrawSegment(lastX_, lastY_, x, y);
    if (points_.size() > static_cast<size_t>(imageHeight)) {
        return ERR_OUT_OF_RANGE;
    }
    lastX_ = x;
    lastY_ = y;
    return ERR_OK;
}

void CutLine::Finish(int32_t x, int32_t y, int32_t imageHeight)
{
    if (!started_) {
        return;
    }
    endX_ = x;
    endY_ = y;
    if (mode_ == kStraight) {
        const int32_t ax = std::abs(x - startX_);
        const int32_t ay = std::abs(y - startY_);
        if (ax > kDirectionThreshold && ay > kDirectionThreshold) {
            directionClass_ = 0;
        } else if (ax < kDirectionThreshold && ay > kDirectionThreshold) {
            directionClass_ = 1;
        } else if (ax > kDirectionThreshold && ay < kDirectionThreshold) {
            directionClass_ = 2;
        } else {
            directionClass_ = 3;
        }
        DrawSegment(startX_, startY_, endX_, endY_);
    } else if (mode_ == kFreeHand) {
        points_.push_back(CutPoint{x, y, 1});
    }
    ready_ = 1;
    // Each point takes one output row: 101 points in 512 rows start at 256 - 50 = 206 and end at
    // 306. A list longer than the image starts at row 0.
    const auto count = static_cast<int64_t>(points_.size());
    const int64_t first = count <= imageHeight ? imageHeight / 2 - count / 2 : 0;
    firstRow_ = static_cast<int32_t>(first < 0 ? 0 : first);
    started_ = false;
}

uint8_t CutLine::ContinuationAfter(const CutPoint& last, int32_t x, int32_t y) const
{
    if (mode_ == kFreeHand) {
        return 1;
    }
    // Class 0 flags diagonal steps; classes 1 and 2 flag the steps on which the short axis moves.
    switch (directionClass_) {
    case 0:
        return (x == last.X || y == last.Y) ? 0 : 1;
    case 1:
        return x != last.X ? 1 : 0;
    case 2:
        return y != last.Y ? 1 : 0;
    default:
        // Short lines in both directions join no rows.
        return 0;
    }
}

void CutLine::Plot(int32_t x, int32_t y)
{
    if (points_.empty()) {
        points_.push_back(CutPoint{x, y, 0});
        return;
    }
    const CutPoint& last = points_.back();
    // A segment starting where the last one ended plots the shared pixel again; storing it twice
    // would give it two rows.
    if (last.X == x && last.Y == y) {
        return;
    }
    points_.push_back(CutPoint{x, y, ContinuationAfter(last, x, y)});
}

void CutLine::DrawSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // 64-bit error sums: the caller bounds the points, the sums stay exact.
    const int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0);
    const int64_t dy = std::llabs(static_cast<int64_t>(y1) - y0);
    int32_t x = x0;
    int32_t y = y0;
    // One step along the major axis each time; the minor axis follows when
    // the error is not negative. A tie (|dx| = |dy|) walks along y.
    const auto walk = [this, &x, &y](int32_t& major, int32_t& minor, int32_t majorEnd,
                                     int32_t majorStep, int32_t minorStep, int64_t majorDelta,
                                     int64_t minorDelta) {
        // From (0, 0) to (5, 2) the error starts at 4 - 5 = -1 and y moves after x = 1 and x = 3,
        // giving (0,0) (1,0) (2,1) (3,1) (4,2) (5,2). A zero-length segment plots its one pixel
        // and returns.
        int64_t err = 2 * minorDelta - majorDelta;
        while (true) {
            Plot(x, y);
            if (major == majorEnd) {
                return;
            }
            if (err >= 0) {
                minor += minorStep;
                err -= 2 * majorDelta;
            }
            major += majorStep;
            err += 2 * minorDelta;
        }
    };
    if (dx <= dy) {
        walk(y, x, y1, StepFrom(y0, y1), StepFrom(x0, x1), dy, dx);
    } else {
        walk(x, y, x1, StepFrom(x0, x1), StepFrom(y0, y1), dx, dy);
    }
}

void CutLine::GetRange(int32_t& first, int32_t& last) const
{
    first = firstRow_;
    // An empty line gives last = first - 1.
    last = static_cast<int32_t>(firstRow_ + static_cast<int64_t>(points_.size()) - 1);
}

uint32_t CutLine::Shift(int32_t& offset, int32_t delta) const
{
    const int64_t shifted = static_cast<int64_t>(offset) + delta;
    if (points_.empty() || shifted < INT32_MIN || shifted > INT32_MAX) {
        return ERR_OUT_OF_RANGE;
    }
    offset = static_cast<int32_t>(shifted);
    return ERR_OK;
}

uint32_t CutLine::ShiftX(int32_t dx)
{
    return Shift(offsetX_, dx);
}

uint32_t CutLine::ShiftY(int32_t dy)
{
    return Shift(offsetY_, dy);
}

void CutLine::Clear()
{
    points_.clear();
    points_.shrink_to_fit();
    mode_ = kStraight;
    started_ = false;
}

}  // namespace quadrel
