#pragma once
// The contour shell: turns one measured contour into the inner (state 161) or
// the outer (state 162) outline of a band of half-width `radius` drawn round it.
// It draws the band on its own canvas (owned: made with the shell, freed with
// it), reads it back, closes small gaps, finds the outline's two end points on
// the surface's centre line, traces the outline and resamples each half.
//
// Contours and outlines are in the shell's centred frame: origin at the surface
// centre, y up. The surface frame has x right, y down, origin top left:
// surface = (x + width / 2, height / 2 - y), halves truncated, the point truncated
// first. Every run appends four trace records to the measurement debug log (the
// fixed trace numbers 47 twice, 136 and 102); making the shell appends one (69).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/maths/IntPoint2D.h"
#include "engine/maths/Point2D.h"
#include "engine/measure/ContourTracer.h"
#include "platform/SoftCanvas.h"

namespace quadrel {

struct ShellSetup {
    // Half-width of the band in pixels, 0 to 4096.
    int32_t radius = 0;
    // Surface sides in pixels, 1 to 4096 (the manager uses 640 x 480).
    int32_t width = 640;
    int32_t height = 480;
    // 131074 scans along the middle row, any other code along the middle column.
    int32_t orientation = 0;
};

// The outline's two end points on the centre line, in surface pixels.
struct ShellEnds {
    IntPoint2D a;
    IntPoint2D b;
};

class ContourShell {
public:
    static constexpr int32_t kInnerState = 161;
    static constexpr int32_t kOuterState = 162;
    static constexpr int32_t kRowOrientation = 131074;
    static constexpr int32_t kLargestRadius = 4096;

    // Without a canvas (a side outside 1..4096, a radius outside 0..4096) every Run
    // fails as on an empty surface.
    explicit ContourShell(const ShellSetup& setup);

    // Fills every entry of output with the outline of the band round contour: the first
    // half runs from the end point found from the contour's first point to the one found
    // from its middle point (index size / 2), the second half from there back. Throws
    // qexEmpty ("It is empty parameter!") for an empty contour, an output of odd length or
    // below 8, a point that does not fit the surface frame, no canvas, no inner opening on
    // the centre line (161), a state other than 161 and 162, or a half shorter than 4
    // points; output then holds no outline and is not to be read.
    bool Run(std::span<const Point2D> contour, std::span<Point2D> output, int32_t state);

    // The steps of Run, public for their tests.

    // Each point to the surface frame in place; throws qexEmpty when one leaves int32.
    void ToSurface(std::span<IntPoint2D> points) const;
    [[nodiscard]] Point2D FromSurface(const Point2D& surface) const;
    // The band, read back as width x height bytes, row 0 on top: 255 band, 0 elsewhere;
    // empty without a canvas.
    [[nodiscard]] std::vector<uint8_t> DrawShell(std::span<const Point2D> contour);
    // A 3 x 3 closing of the inner pixels (border rows and columns keep their values).
    void Close(std::span<uint8_t> grey) const;
    // The start and split points of the wanted outline from the contour's end points
    // (surface frame, clamped into the surface); none when state 161 has no opening.
    [[nodiscard]] std::optional<ShellEnds> FindEnds(std::span<const uint8_t> grey,
                                                    const ShellEnds& contourEnds,
                                                    int32_t state) const;
    // Splits the outline at the first point equal to split and resamples each half to half
    // of output's length, back in the centred frame; false when a half has fewer than 4
    // points (split not on the outline included).
    [[nodiscard]] bool SplitAndResample(IntPoint2D split, std::span<const IntPoint2D> outline,
                                        std::span<Point2D> output) const;

private:
    // The point truncated toward zero; throws qexEmpty when a coordinate leaves int32.
    [[nodiscard]] static IntPoint2D Truncate(double x, double y);
    void ReadBack(std::span<const uint8_t> dib, std::span<uint8_t> grey) const;

    ShellSetup setup_;
    std::optional<SoftCanvas> canvas_;
    ContourTracer tracer_;
};

}  // namespace quadrel
