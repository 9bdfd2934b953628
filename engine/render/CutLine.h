#pragma once
// The cut line drawn on section image A: a straight line from a start point
// or a free-hand poly-line, kept as one pixel point per row of the cut image.
// The cut-plane renders read the points with their continuation flags, the
// first output row, the ready flag and the two offsets.
//
// Points are checked against the plane's image by the caller; the line itself
// only needs the image height to centre its rows and to bound a free-hand
// line.

#include <cstdint>
#include <vector>

#include "quadrel/msg3d.h"

namespace quadrel {

struct CutPoint {
    int32_t X = 0;
    int32_t Y = 0;
    // 1: the cut render averages this point's row with the previous one.
    uint8_t Continuation = 0;

    bool operator==(const CutPoint&) const = default;
};

class CutLine {
public:
    static constexpr uint16_t kStraight = CUT_LINE_STRAIGHT;
    static constexpr uint16_t kFreeHand = CUT_LINE_FREEHAND;

    // Press: a new line from (x, y) in the given mode; the old points go.
    void Begin(int32_t x, int32_t y, uint16_t mode);
    // Move: free-hand only, while started. ERR_OUT_OF_RANGE once the list
    // holds more points than imageHeight (the new points stay, the last
    // point does not move); else ERR_OK.
    [[nodiscard]] uint32_t Extend(int32_t x, int32_t y, int32_t imageHeight);
    // Release: the straight segment (or the free-hand end point), then ready,
    // with the rows centred in an image of imageHeight rows.
    void Finish(int32_t x, int32_t y, int32_t imageHeight);
    // Bresenham's line from (x0, y0) to (x1, y1), both ends included.
    void DrawSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // First and last output row of the points.
    void GetRange(int32_t& first, int32_t& last) const;
    // ERR_OUT_OF_RANGE on an empty line or an offset beyond int32.
    [[nodiscard]] uint32_t ShiftX(int32_t dx);
    [[nodiscard]] uint32_t ShiftY(int32_t dy);
    void Clear();

    [[nodiscard]] const std::vector<CutPoint>& Points() const { return points_; }
    [[nodiscard]] bool IsStarted() const { return started_; }
    [[nodiscard]] int32_t ReadyFlag() const { return ready_; }
    [[nodiscard]] int32_t FirstRow() const { return firstRow_; }
    [[nodiscard]] int32_t OffsetX() const { return offsetX_; }
    [[nodiscard]] int32_t OffsetY() const { return offsetY_; }
    [[nodiscard]] uint16_t DirectionClass() const { return directionClass_; }

private:
    void Plot(int32_t x, int32_t y);
    [[nodiscard]] uint32_t Shift(int32_t& offset, int32_t delta) const;
    [[nodiscard]] uint8_t ContinuationAfter(const CutPoint& last, int32_t x, int32_t y) const;

    std::vector<CutPoint> points_;
    uint16_t mode_ = kStraight;
    uint16_t directionClass_ = 0;
    bool started_ = false;
    int32_t startX_ = 0;
    int32_t startY_ = 0;
    int32_t lastX_ = 0;
    int32_t lastY_ = 0;
    int32_t endX_ = 0;
    int32_t endY_ = 0;
    int32_t firstRow_ = 0;
    int32_t ready_ = 0;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
};

}  // namespace quadrel
