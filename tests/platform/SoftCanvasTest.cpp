// The in-memory drawing surface: sides it accepts, the ellipse's symmetry and
// area, clipping at every edge (the visible part equals the same window of a
// drawing on a larger surface), polygons sharing an edge without a gap, a
// degenerate quad drawn as its segment (the pen's nearest pixel per step), and the bottom-up padded read-back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/SoftCanvas.h"

namespace quadrel {
namespace {

// The surface as width x height flags, row 0 on top, read through the DIB.
std::vector<std::vector<bool>> Pixels(const SoftCanvas& canvas)
{
    std::vector<uint8_t> dib(canvas.DibStride() * static_cast<size_t>(canvas.Height()));
    EXPECT_TRUE(canvas.ReadDib24(dib));
    std::vector<std::vector<bool>> set(static_cast<size_t>(canvas.Height()),
                                       std::vector<bool>(static_cast<size_t>(canvas.Width())));
    for (int32_t y = 0; y < canvas.Height(); ++y) {
        const size_t line = static_cast<size_t>(canvas.Height() - 1 - y) * canvas.DibStride();
        for (int32_t x = 0; x < canvas.Width(); ++x) {
            const uint8_t* bgr = &dib[line + 3 * static_cast<size_t>(x)];
            EXPECT_TRUE((bgr[0] == 0 && bgr[1] == 0 && bgr[2] == 0) ||
                        (bgr[0] == 255 && bgr[1] == 255 && bgr[2] == 255));
            set[static_cast<size_t>(y)][static_cast<size_t>(x)] = bgr[0] == 255;
        }
    }
    return set;
}

size_t Count(const std::vector<std::vector<bool>>& set)
{
    size_t count = 0;
    for (const auto& row : set) {
        for (const bool on : row) {
            count += on ? 1 : 0;
        }
    }
    return count;
}

SoftCanvas Make(int32_t width, int32_t height)
{
    std::optional<SoftCanvas> canvas = SoftCanvas::Make(width, height);
    EXPECT_TRUE(canvas.has_value());
    return std::move(*canvas);
}

TEST(SoftCanvas, SidesFromOneTo4096)
{
    struct Case {
        int32_t width, height;
        bool made;
    };
    const Case cases[] = {{1, 1, true},   {4096, 1, true},  {1, 4096, true}, {0, 10, false},
                          {10, 0, false}, {4097, 1, false}, {1, 4097, false}, {-5, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::optional<SoftCanvas> canvas = SoftCanvas::Make(c.width, c.height);
        EXPECT_EQ(canvas.has_value(), c.made);
        if (canvas) {
            EXPECT_EQ(Count(Pixels(*canvas)), 0u);
        }
    }
}

TEST(SoftCanvas, EllipseIsSymmetricWithTheAreaOfItsBox)
{
    struct Case {
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {{10, 10, 50, 50}, {5, 12, 56, 31}, {20, 3, 27, 58}, {30, 30, 31, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.right << ","
                                        << c.bottom);
        SoftCanvas canvas = Make(64, 64);
        canvas.FillEllipse(c.left, c.top, c.right, c.bottom);
        const auto set = Pixels(canvas);
        // Mirror images about the box's centre lines: column x with column
        // left + right - 1 - x, row y with row top + bottom - 1 - y.
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const int32_t mx = c.left + c.right - 1 - x;
                const int32_t my = c.top + c.bottom - 1 - y;
                const bool on = set[static_cast<size_t>(y)][static_cast<size_t>(x)];
                if (mx >= 0 && mx < 64) {
                    ASSERT_EQ(on, set[static_cast<size_t>(y)][static_cast<size_t>(mx)]);
                }
                if (my >= 0 && my < 64) {
                    ASSERT_EQ(on, set[static_cast<size_t>(my)][static_cast<size_t>(x)]);
                }
                // Nothing outside the box's pixels.
                if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) {
                    ASSERT_FALSE(on) << x << "," << y;
                }
            }
        }
        // Between the inscribed ellipse's area and that of the ellipse a pixel larger.
        const double a = (c.right - c.left) / 2.0;
        const double b = (c.bottom - c.top) / 2.0;
        const double area = static_cast<double>(Count(set));
        EXPECT_GE(area, std::numbers::pi * a * b);
        EXPECT_LE(area, std::numbers::pi * (a + 1.0) * (b + 1.0));
    }
}

TEST(SoftCanvas, ShapesAreClippedAtEveryEdge)
{
    // Each shape drawn on a 30 x 20 surface and on a 130 x 120 one moved by (50, 50):
    // the small surface shows exactly that window of the large one.
    struct Shape {
        const char* name;
        bool ellipse;
        std::vector<CanvasPoint> points;  // box corners for an ellipse
    };
    const std::vector<Shape> shapes = {
        {"ellipse over the left edge", true, {{-10, 2}, {8, 15}}},
        {"ellipse over the right edge", true, {{22, 4}, {41, 12}}},
        {"ellipse over the top edge", true, {{5, -9}, {20, 6}}},
        {"ellipse over the bottom edge", true, {{8, 14}, {24, 33}}},
        {"ellipse over the whole surface", true, {{-40, -40}, {70, 60}}},
        {"ellipse far outside", true, {{-49, -49}, {-35, -40}}},
        {"quad over two corners", false, {{-20, -5}, {45, 3}, {40, 30}, {-8, 25}}},
        {"thin quad across", false, {{-45, 9}, {70, 10}, {70, 12}, {-45, 11}}},
        {"segment out of the surface", false, {{-30, -30}, {-30, -30}, {60, 45}, {60, 45}}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        SoftCanvas small = Make(30, 20);
        SoftCanvas large = Make(130, 120);
        std::vector<CanvasPoint> moved = shape.points;
        for (CanvasPoint& p : moved) {
            p.x += 50;
            p.y += 50;
        }
        if (shape.ellipse) {
            small.FillEllipse(shape.points[0].x, shape.points[0].y, shape.points[1].x,
                              shape.points[1].y);
            large.FillEllipse(moved[0].x, moved[0].y, moved[1].x, moved[1].y);
        } else {
            small.FillPolygon(shape.points);
            large.FillPolygon(moved);
        }
        const auto seen = Pixels(small);
        const auto whole = Pixels(large);
        for (size_t y = 0; y < 20; ++y) {
            for (size_t x = 0; x < 30; ++x) {
                ASSERT_EQ(seen[y][x], whole[y + 50][x + 50]) << x << "," << y;
            }
        }
    }
}

// Reference: whether a point lies inside the polygon (even-odd, crossing count).
bool Inside(const std::vector<CanvasPoint>& polygon, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const CanvasPoint& a = polygon[i];
        const CanvasPoint& b = polygon[j];
        if ((a.y > y) != (b.y > y) &&
            x < (b.x - a.x) * (y - a.y) / static_cast<double>(b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

TEST(SoftCanvas, QuadsSharingAnEdgeLeaveNoGap)
{
    // Two quads sharing the slanted edge (12, 4)-(14, 20) cover every pixel whose centre
    // lies inside the hexagon they make.
    const std::vector<CanvasPoint> left = {{2, 2}, {12, 4}, {14, 20}, {3, 18}};
    const std::vector<CanvasPoint> right = {{12, 4}, {28, 6}, {26, 22}, {14, 20}};
    const std::vector<CanvasPoint> hexagon = {{2, 2},   {12, 4},  {28, 6},
                                              {26, 22}, {14, 20}, {3, 18}};
    SoftCanvas canvas = Make(32, 26);
    canvas.FillPolygon(left);
    canvas.FillPolygon(right);
    const auto set = Pixels(canvas);
    for (int32_t y = 0; y < 26; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            if (Inside(hexagon, x + 0.5, y + 0.5)) {
                EXPECT_TRUE(set[static_cast<size_t>(y)][static_cast<size_t>(x)])
                    << x << "," << y;
            }
        }
    }
}

TEST(SoftCanvas, ADegenerateQuadIsItsSegment)
{
    struct Case {
        const char* name;
        CanvasPoint from, to;
    };
    const Case cases[] = {
        {"slanted", {5, 5}, {20, 12}},
        {"steep backwards", {18, 2}, {11, 19}},
        {"horizontal", {3, 7}, {12, 7}},
        {"diagonal through corners", {2, 3}, {9, 10}},
        {"one point", {6, 6}, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftCanvas canvas = Make(24, 24);
        const std::vector<CanvasPoint> quad = {c.from, c.from, c.to, c.to};
        canvas.FillPolygon(quad);
        // Reference: for every whole step along the longer axis, the pixel nearest the
        // segment (halves up).
        std::vector<std::vector<bool>> expected(24, std::vector<bool>(24));
        const int32_t dx = c.to.x - c.from.x;
        const int32_t dy = c.to.y - c.from.y;
        const int32_t steps = std::max(std::abs(dx), std::abs(dy));
        for (int32_t i = 0; i <= steps; ++i) {
            const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
            const double x = c.from.x + t * dx;
            const double y = c.from.y + t * dy;
            expected[static_cast<size_t>(std::floor(y + 0.5))]
                    [static_cast<size_t>(std::floor(x + 0.5))] = true;
        }
        EXPECT_EQ(Pixels(canvas), expected);
    }
}

TEST(SoftCanvas, ReadBackIsBottomUpBgrPaddedToFourBytes)
{
    // Width 5: 15 bytes of pixels, one byte of padding per row.
    SoftCanvas canvas = Make(5, 3);
    EXPECT_EQ(canvas.DibStride(), 16u);
    canvas.FillEllipse(1, 0, 1, 0);  // the single pixel (1, 0) on the top row
    std::vector<uint8_t> dib(48, 0xAA);
    ASSERT_TRUE(canvas.ReadDib24(dib));
    std::vector<uint8_t> expected(48, 0);
    // The top row is the last line of the DIB.
    expected[2 * 16 + 3] = 255;
    expected[2 * 16 + 4] = 255;
    expected[2 * 16 + 5] = 255;
    EXPECT_EQ(dib, expected);

    std::vector<uint8_t> tooShort(47, 0xAA);
    EXPECT_FALSE(canvas.ReadDib24(tooShort));
    EXPECT_EQ(tooShort, std::vector<uint8_t>(47, 0xAA));

    canvas.Clear();
    ASSERT_TRUE(canvas.ReadDib24(dib));
    EXPECT_EQ(dib, std::vector<uint8_t>(48, 0));
}

}  // namespace
}  // namespace quadrel
