#pragma once
// A 24-bit drawing surface in memory, standing in for a memory device context
// with its bitmap: cleared to black, white filled ellipses and polygons with a
// one-pixel outline, read back as a bottom-up DIB. Pixel (x, y) is the square
// [x, x + 1) x [y, y + 1), y down, so an integer point names its own pixel.
//
// Drawing rules (white on the surface, clipped to it; coordinates may lie anywhere
// in int32):
// - polygon: every pixel whose centre (x + 0.5, y + 0.5) lies inside it (even-odd;
//   a centre on an edge belongs to the span on its right, so polygons sharing an
//   edge meet without gap or overlap), and the one-pixel pen along each edge:
//   for every whole step along the edge's longer axis the pixel nearest the edge
//   (halves rounded up); a degenerate polygon draws its segments alone.
// - ellipse: every pixel whose centre lies strictly within the ellipse inscribed in the box
//   grown by half a pixel on each axis (the shape and the outer half of the pen), so
//   a circle of radius r covers 2r columns, symmetric about its centre, and nothing
//   leaves the box's pixels; a box of no
//   width or height draws its line as the pen does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quadrel {

struct CanvasPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class SoftCanvas {
public:
    static constexpr int32_t kLargestSide = 4096;

    // A black surface; none when a side lies outside 1..4096.
    [[nodiscard]] static std::optional<SoftCanvas> Make(int32_t width, int32_t height);

    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }

    // Every pixel black.
    void Clear();
    // The ellipse inscribed in the box whose right and bottom edges lie just outside it
    // (columns left .. right - 1, rows top .. bottom - 1), with its outline, in white.
    void FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The closed polygon through the corners (even-odd fill) with its outline, in white.
    void FillPolygon(std::span<const CanvasPoint> corners);

    // Bytes of one DIB row: 3 x width rounded up to a multiple of 4.
    [[nodiscard]] size_t DibStride() const;
    // Copies the surface as a 24-bit DIB: rows bottom-up, blue, green, red, each row padded
    // with zero bytes to DibStride(). False, writing nothing, when out is shorter than
    // DibStride() x height.
    [[nodiscard]] bool ReadDib24(std::span<uint8_t> out) const;

private:
    SoftCanvas(int32_t width, int32_t height);

    void SetPixel(int64_t x, int64_t y);
    void SetRowSpan(int64_t y, int64_t first, int64_t last);
    // The pen along the segment: one pixel per whole step along its longer axis, the other
    // coordinate rounded to the nearest pixel.
    void DrawSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

    int32_t width_;
    int32_t height_;
    // Top row first, three bytes (blue, green, red) per pixel, no padding.
    std::vector<uint8_t> pixels_;
};

}  // namespace quadrel
