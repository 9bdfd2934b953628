#pragma once
// The automatic contour search behind algorithm type 4: on one 8-bit section
// image it finds the outline of the structure that spans the reference range
// and returns p contour points in image pixels, answers false (the algorithm
// then falls back to its outline engine) or refuses an outline that misses the
// structure. Only the range along the axis bounds the answer: it is the one part
// of the reference box that holds at every key angle. The stages are borrowed;
// the work buffers are vectors of each run.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/maths/Point2D.h"
#include "engine/measure/ContourTracer.h"
#include "engine/measure/LogAStages.h"

namespace quadrel {

struct AutoLogAInput {
    // 'X' or 'Y'; selects the reference coordinates and how the stages scan.
    char axis = 'Y';
    // The reference range along the axis (the box's x pair for 'X', its y pair for 'Y').
    int32_t start = 0;
    int32_t end = 0;
    int32_t width = 0;
    int32_t height = 0;
    // width x height bytes, row 0 on top: the caller's copy, overwritten by the run.
    std::span<uint8_t> image;
    // Key step / 6, for the stages.
    int32_t scale = 0;
    // Points per contour: a positive multiple of 8.
    int32_t points = 40;

    // What the stages get of it.
    [[nodiscard]] LogAStageInput StageInput() const
    {
        return {axis, start, end, width, height, scale};
    }
};

class AutoLogAWork {
public:
    static constexpr int32_t kCentre = 100;
    // The least share of an outline across which the image must change (OutlineContrast): a
    // structure's own outline changes nearly all along it; one that wanders through speckle
    // does along far less.
    static constexpr double kLeastChangingShare = 0.8;
    // The largest share of an outline beyond which the structure may return past a gap: a
    // neighbour a few pixels away faces a little of it; a stripe through the structure, or a
    // trough that cut a piece off, takes a long stretch.
    static constexpr double kMostBridgedShare = 0.2;

    explicit AutoLogAWork(LogAStages& stages);

    // marks = 0 at every inner pixel whose value differs from its right or lower neighbour;
    // other marks stay. Both planes hold width x height floats (else qexInvalidArgument).
    static void MarkFlatPixels(std::span<const float> values, std::span<float> marks,
                               int32_t width, int32_t height);

    // Steps 4 and 5 on a grey image of width x height bytes: 0 on every inner pixel whose
    // value differs from its right or lower neighbour, 255 elsewhere (qexInvalidArgument when
    // the sizes do not describe the image).
    static void MarkBoundaries(std::span<uint8_t> image, int32_t width, int32_t height);
    // Step 7: every byte becomes 255 minus itself.
    static void InvertImage(std::span<uint8_t> image);

    // The driver on the finished boundary image (255 on boundaries): traces from the
    // boundary pixel nearest the first end point; checks the traced outline (closed, off the
    // image's border, enclosing at least a tenth of the range's square, passing within 7
    // pixels of both end points: TracedOutlineHolds; and on the source, the image as the
    // caller gave it, changing across it along at least kLeastChangingShare of its length and
    // bridged along at most kMostBridgedShare: OutlineContrast) and raises qexInvalidArgument
    // after a debug-log record when it fails; splits at the pixel nearest the second end
    // point, resamples each half to points / 2, sets the end points on the centre line,
    // smooths (window 3) and orders each half as a nearest-neighbour walk. False when no inner
    // boundary pixel exists (after a debug-log record) or the outline is too short.
    [[nodiscard]] bool TraceLogAContour(std::span<const uint8_t> image,
                                        std::span<const uint8_t> source, const AutoLogAInput& input,
                                        std::vector<Point2D>& out);

private:
    friend bool RunAutoLogA(AutoLogAWork& work, AutoLogAInput& input, std::vector<Point2D>& out);

    LogAStages& stages_;
    ContourTracer tracer_;
};

// The whole search; true when out holds input.points contour points. False before any stage
// for sides of 100 or less, an image shorter than its sides or a point count that is not a
// positive multiple of 8; false when any stage fails (the least stages' when the box holds
// no structure), when the stages' region has no boundary in column 100 above the end or
// fewer pixels than 0.3 (start - end)^2, or when the image has too little content (fewer
// than 20 non-zero pixels in every row or column). An outline the driver refuses raises its
// qexInvalidArgument through. The image is overwritten.
[[nodiscard]] bool RunAutoLogA(AutoLogAWork& work, AutoLogAInput& input, std::vector<Point2D>& out);

}  // namespace quadrel
