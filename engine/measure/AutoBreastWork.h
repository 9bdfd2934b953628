#pragma once
// The automatic outline of algorithm type 5: finds the outline of the organ in
// one 8-bit section image (width x height bytes, row 0 on top, sides 1 to 254)
// around a reference range along the axis, on 256 x 256 working images, and
// returns it as p contour points in image pixels. One object per run; its
// working images are owned vectors.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/Point2D.h"
#include "engine/measure/BreastStages.h"
#include "engine/measure/ContourTracer.h"

namespace quadrel {

struct BreastParams {
    // 'X' (along the middle row) or 'Y' (along the middle column); any other letter skips
    // the range search and the range shift.
    char axis = 'Y';
    // The reference range along the axis, in image pixels.
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    int32_t width = 0;
    int32_t height = 0;
    // width x height bytes, row 0 on top.
    std::span<const uint8_t> source;
    // Key step / points per contour; kept for the stages, unused by their least forms.
    int32_t spacing = 0;
    // Points per contour: a positive multiple of 8.
    int32_t points = 40;
};

class AutoBreastWork {
public:
    static constexpr int32_t kSide = 256;
    // The largest source side: the read-back starts one row and column before the copy.
    static constexpr int32_t kLargestSide = 254;

    // The stages are borrowed for the run.
    explicit AutoBreastWork(BreastStages& stages);

    // Replaces points with the outline (params.points entries). Throws qexInvalidArgument,
    // after a debug-log record, for sides outside 1..254, a point count that is not a positive
    // multiple of 8, a range end farther than 2^20 pixels, or no outline; qexNullPoint for a
    // source shorter than its sides;
    // qexException (empty message) when a stage or the rim detector fails. params keeps its
    // range on every path.
    void Detect(BreastParams& params, std::vector<Point2D>& points);

    // Copies the width x height source into the columns x rows destination so that its top
    // left pixel lands at ((columns - width) / 2, (rows - height) / 2); pixels that fall
    // outside the destination are dropped; a side below 1 copies nothing.
    static void CopyCentred256(int32_t width, int32_t height, std::span<const uint8_t> source,
                               int32_t columns, int32_t rows, std::span<uint8_t> destination);

    // Turns the result image (the source's size, 255 region) into params.points contour
    // points: corners filled, border painted 255, traced from the first region pixel on the
    // centre line from the range start (border skipped), split at the traced point nearest
    // the range end on the centre line, halves resampled, end points set on the centre line,
    // smoothed. False, after a debug-log record, when no outline is found.
    [[nodiscard]] bool TraceOutline(std::span<uint8_t> image, const BreastParams& params,
                                    std::vector<Point2D>& points);

private:
    BreastStages& stages_;
    ContourTracer tracer_;
};

}  // namespace quadrel
