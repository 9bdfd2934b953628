// The boundary tracer on small drawn images: a square's border in the order the
// direction rule gives, a lone start, a spur it backs out of, a larger image
// after a smaller one, and starts it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/measure/ContourTracer.h"

namespace quadrel {
namespace {

struct Image {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;

    Image(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w * h), 0) {}
    void Set(int32_t x, int32_t y, uint8_t value = 255)
    {
        pixels[static_cast<size_t>(y * width + x)] = value;
    }
    void FillSquare(int32_t x0, int32_t y0, int32_t side)
    {
        for (int32_t y = y0; y < y0 + side; ++y) {
            for (int32_t x = x0; x < x0 + side; ++x) {
                Set(x, y);
            }
        }
    }
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

Pairs AsPairs(const std::vector<IntPoint2D>& points)
{
    Pairs pairs;
    for (const IntPoint2D& p : points) {
        pairs.emplace_back(p.x, p.y);
    }
    return pairs;
}

// The border of the square from its top-left pixel with the search starting upwards:
// down the left side, right along the bottom, up the right side, left along the top.
Pairs SquareBorder(int32_t x0, int32_t y0, int32_t side)
{
    const int32_t last = side - 1;
    Pairs border;
    for (int32_t i = 0; i < last; ++i) {
        border.emplace_back(x0, y0 + i);
    }
    for (int32_t i = 0; i < last; ++i) {
        border.emplace_back(x0 + i, y0 + last);
    }
    for (int32_t i = 0; i < last; ++i) {
        border.emplace_back(x0 + last, y0 + last - i);
    }
    for (int32_t i = 0; i < last; ++i) {
        border.emplace_back(x0 + last - i, y0);
    }
    return border;
}

TEST(ContourTracer, FollowsASquaresBorderOnceInDirectionOrder)
{
    Image image(9, 9);
    image.FillSquare(2, 2, 5);
    ContourTracer tracer;
    const std::vector<IntPoint2D> outline =
        tracer.Trace(image.pixels, 9, 9, {2, 2}, ContourTracer::kUp, 255);
    EXPECT_EQ(outline.size(), 16u);
    EXPECT_EQ(AsPairs(outline), SquareBorder(2, 2, 5));
}

TEST(ContourTracer, TracesTheBackgroundValueAsWell)
{
    // The opening of a frame, traced on its 0 pixels: the 3 x 3 hole's border.
    Image image(7, 7);
    image.FillSquare(0, 0, 7);
    for (int32_t y = 2; y < 5; ++y) {
        for (int32_t x = 2; x < 5; ++x) {
            image.Set(x, y, 0);
        }
    }
    ContourTracer tracer;
    const std::vector<IntPoint2D> outline =
        tracer.Trace(image.pixels, 7, 7, {2, 2}, ContourTracer::kUp, 0);
    EXPECT_EQ(AsPairs(outline), SquareBorder(2, 2, 3));
}

TEST(ContourTracer, ALoneStartEndsAloneALineBacksOutToTheStart)
{
    struct Case {
        const char* name;
        std::vector<IntPoint2D> drawn;
        Pairs expected;
    };
    // The line: out to its end, backed out to (5, 4), whose search then meets the start.
    const Case cases[] = {
        {"lone pixel", {{4, 4}}, {{4, 4}}},
        {"line from its end", {{4, 4}, {5, 4}, {6, 4}, {7, 4}}, {{4, 4}, {5, 4}}},
        {"nothing drawn at all", {}, {{4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(10, 10);
        for (const IntPoint2D& p : c.drawn) {
            image.Set(p.x, p.y);
        }
        ContourTracer tracer;
        const std::vector<IntPoint2D> outline =
            tracer.Trace(image.pixels, 10, 10, {4, 4}, ContourTracer::kUp, 255);
        EXPECT_EQ(AsPairs(outline), c.expected);
    }
}

TEST(ContourTracer, BacksOutOfASpurAndCloses)
{
    // A two-pixel spur off the right side, met diagonally from (6, 5): the walk steps out to
    // its tip, drops the tip, and from the spur's root (7, 4) finds (6, 3), passing (6, 4) by.
    Image image(12, 9);
    image.FillSquare(2, 2, 5);
    image.Set(7, 4);
    image.Set(8, 4);
    ContourTracer tracer;
    const Pairs expected = {{2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 6}, {4, 6}, {5, 6},
                            {6, 6}, {6, 5}, {7, 4}, {6, 3}, {6, 2}, {5, 2}, {4, 2}, {3, 2}};
    EXPECT_EQ(AsPairs(tracer.Trace(image.pixels, 12, 9, {2, 2}, ContourTracer::kUp, 255)),
              expected);
}

TEST(ContourTracer, ALargerSecondImageGetsARegrownCopy)
{
    ContourTracer tracer;
    Image small(5, 5);
    small.FillSquare(1, 1, 3);
    EXPECT_EQ(AsPairs(tracer.Trace(small.pixels, 5, 5, {1, 1}, ContourTracer::kUp, 255)),
              SquareBorder(1, 1, 3));
    Image large(40, 30);
    large.FillSquare(10, 5, 20);
    EXPECT_EQ(AsPairs(tracer.Trace(large.pixels, 40, 30, {10, 5}, ContourTracer::kUp, 255)),
              SquareBorder(10, 5, 20));
    // And back to the small one: nothing of the large image is left in the copy.
    EXPECT_EQ(AsPairs(tracer.Trace(small.pixels, 5, 5, {1, 1}, ContourTracer::kUp, 255)),
              SquareBorder(1, 1, 3));
}

TEST(ContourTracer, RefusesStartsOutsideAndShortImages)
{
    Image image(6, 6);
    image.FillSquare(1, 1, 4);
    struct Case {
        const char* name;
        size_t bytes;
        int32_t width;
        int32_t height;
        IntPoint2D start;
    };
    const Case cases[] = {
        {"left of the image", 36, 6, 6, {-1, 2}},
        {"below the image", 36, 6, 6, {2, 6}},
        {"far away", 36, 6, 6, {1 << 30, -(1 << 30)}},
        {"image shorter than its sides", 35, 6, 6, {2, 2}},
        {"no width", 36, 0, 6, {0, 0}},
        {"negative height", 36, 6, -6, {0, 0}},
    };
    ContourTracer tracer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::span<const uint8_t> bytes(image.pixels.data(), c.bytes);
        EXPECT_TRUE(tracer.Trace(bytes, c.width, c.height, c.start, 0, 255).empty());
    }
}

}  // namespace
}  // namespace quadrel
