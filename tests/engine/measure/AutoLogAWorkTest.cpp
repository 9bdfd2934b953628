// The automatic contour search: the boundary marking by its rule, the pipeline's
// steps with scripted stages (the traced region, false where the description
// draws its default circle: column 100 meets no boundary or too few pixels are
// bright; the end points on the centre line of either axis), the outlines the
// driver refuses with one record (missing an end of the range, off the image,
// enclosing next to nothing, running well outside the reference box), the
// failures that answer false (too little content, small sides, a point count, a
// throwing stage, an empty boundary with its one record), and noisy ellipses,
// bright and dark, found by the least stages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/AutoLogAWork.h"
#include "engine/measure/LeastLogAStages.h"
#include "tests/engine/measure/MeasureLogCapture.h"
#include "tests/engine/measure/OutlineFixtures.h"

namespace quadrel {
namespace {

constexpr int32_t kSide = 201;

std::vector<uint8_t> Uniform(uint8_t value, int32_t side = kSide)
{
    return std::vector<uint8_t>(static_cast<size_t>(side * side), value);
}

void Disc(std::span<uint8_t> image, int32_t width, double cx, double cy, double r)
{
    const int32_t height = static_cast<int32_t>(image.size()) / width;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            image[static_cast<size_t>(y * width + x)] =
                std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r ? 255 : 0;
        }
    }
}

TEST(AutoLogAWork, MarkFlatPixelsMarksBoundariesOfInnerPixels)
{
    // 4 x 3 values; only the two inner pixels (1, 1) and (2, 1) can change.
    const std::vector<float> values = {1, 1, 1, 1,  //
                                       1, 1, 2, 2,  //
                                       1, 1, 2, 2};
    std::vector<float> marks(12, 255.0F);
    AutoLogAWork::MarkFlatPixels(values, marks, 4, 3);
    std::vector<float> expected(12, 255.0F);
    expected[5] = 0.0F;  // 1 beside the 2 on its right
    EXPECT_EQ(marks, expected);
    std::vector<float> shortMarks(11);
    EXPECT_THROW(AutoLogAWork::MarkFlatPixels(values, shortMarks, 4, 3), qex::qexInvalidArgument);
}

class ScriptedLogAStages final : public LogAStages {
public:
    std::function<void(std::span<uint8_t>)> region;
    bool throwInEdge = false;
    int calls = 0;

    void Edge(const LogAStageInput&, std::span<uint8_t>) override
    {
        ++calls;
        if (throwInEdge) {
            throw qex::qexZeroDivide();
        }
    }
    void BoundaryLines(const LogAStageInput&, std::span<uint8_t>) override { ++calls; }
    void Region(const LogAStageInput&, std::span<uint8_t> image) override
    {
        ++calls;
        if (region) {
            region(image);
        }
    }
};

AutoLogAInput Input(std::vector<uint8_t>& image, char axis = 'Y')
{
    AutoLogAInput input;
    input.axis = axis;
    input.start = 70;
    input.end = 130;
    input.width = kSide;
    input.height = kSide;
    input.image = image;
    input.points = 40;
    input.acrossStart = 60;
    input.acrossEnd = 140;
    return input;
}

// How many points lie within tolerance of the circle about (100, 100).
size_t OnCircle(const std::vector<Point2D>& points, double radius, double tolerance)
{
    return static_cast<size_t>(std::count_if(points.begin(), points.end(), [&](const Point2D& p) {
        return std::abs(std::hypot(p.x - 100.0, p.y - 100.0) - radius) <= tolerance;
    }));
}

TEST(AutoLogAWork, ScriptedRegionsAreTracedAndNoRegionAnswersFalse)
{
    struct Case {
        const char* name;
        std::function<void(std::span<uint8_t>)> region;
        int32_t start, end;
        bool traced;
    };
    // Where no region crosses the range, the description answers a circle about (100, 100)
    // that ignores the image; the search answers false instead, so that the outline engine
    // traces the image or refuses it.
    const Case cases[] = {
        {"the region's outline", [](std::span<uint8_t> im) { Disc(im, kSide, 100, 100, 40); }, 60,
         140, true},
        {"too few bright pixels", [](std::span<uint8_t> im) { Disc(im, kSide, 100, 100, 10); }, 70,
         130, false},
        {"no boundary in column 100", [](std::span<uint8_t> im) { Disc(im, kSide, 160, 100, 25); },
         70, 130, false},
        {"nothing at all", [](std::span<uint8_t> im) { std::fill(im.begin(), im.end(), 0); }, 70,
         130, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const measure_test::MeasureLogCapture log("loga-region-log");
        ScriptedLogAStages stages;
        stages.region = c.region;
        AutoLogAWork work(stages);
        std::vector<uint8_t> image = Uniform(50);
        AutoLogAInput input = Input(image);
        input.start = c.start;
        input.end = c.end;
        std::vector<Point2D> points;
        EXPECT_EQ(RunAutoLogA(work, input, points), c.traced);
        EXPECT_EQ(stages.calls, 3);
        EXPECT_EQ(log.Records(), 0u) << log.Text();
        if (!c.traced) {
            EXPECT_TRUE(points.empty());
            continue;
        }
        ASSERT_EQ(points.size(), 40u);
        // The end points sit on the vertical centre line at the range's ends.
        EXPECT_EQ(points[0].x, 100.0);
        EXPECT_EQ(points[0].y, c.start);
        EXPECT_EQ(points[20].x, 100.0);
        EXPECT_EQ(points[20].y, c.end);
        // Apart from the end points and up to three smoothed neighbours beside each, on the
        // outline: traced pixels lie up to a pixel inside it and are named by their top-left
        // corners, and the window-3 mean pulls each point in a little.
        EXPECT_GE(OnCircle(points, 40.0, 2.5), 28u);
    }
}

TEST(AutoLogAWork, TheDriverRefusesOutlinesThatMissTheRangeWithOneRecord)
{
    // Each region passes the fallback test (a boundary in column 100, enough bright pixels),
    // so the driver traces it; the range is 70..130 throughout.
    const auto fill = [](std::span<uint8_t> im, auto inside) {
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                im[static_cast<size_t>(y * kSide + x)] = inside(x, y) ? 255 : 0;
            }
        }
    };
    struct Case {
        const char* name;
        std::function<void(std::span<uint8_t>)> region;
    };
    const Case cases[] = {
        {"a disc 10 px past both ends",
         [](std::span<uint8_t> im) { Disc(im, kSide, 100, 100, 40); }},
        {"a disc whose top lies 15 px below the start",
         [](std::span<uint8_t> im) { Disc(im, kSide, 100, 115, 30); }},
        {"a band running off both sides of the image",
         [&](std::span<uint8_t> im) {
             fill(im, [](int32_t, int32_t y) { return y >= 70 && y < 130; });
         }},
        {"an ellipse running 15 px past both sides of the box (60..140)",
         [&](std::span<uint8_t> im) {
             fill(im, [](int32_t x, int32_t y) {
                 return std::hypot((x - 100.0) / 55.0, (y - 100.0) / 30.0) < 1.0;
             });
         }},
        {"a one-pixel line along the range beside a far blob",
         [&](std::span<uint8_t> im) {
             fill(im, [](int32_t x, int32_t y) {
                 return (x == 100 && y >= 70 && y < 130) || std::hypot(x - 160.0, y - 160.0) < 30;
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const measure_test::MeasureLogCapture log("loga-refusal-log");
        ScriptedLogAStages stages;
        stages.region = c.region;
        AutoLogAWork work(stages);
        std::vector<uint8_t> image = Uniform(50);
        AutoLogAInput input = Input(image);
        std::vector<Point2D> points;
        EXPECT_THROW(static_cast<void>(RunAutoLogA(work, input, points)), qex::qexInvalidArgument);
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(log.Records(), 1u) << log.Text();
        EXPECT_NE(log.Text().find("Filename=engine/measure/AutoLogAWork.cpp"), std::string::npos);
    }
}

TEST(AutoLogAWork, AlongXTheEndPointsLieOnTheMiddleRow)
{
    ScriptedLogAStages stages;
    stages.region = [](std::span<uint8_t> im) { Disc(im, kSide, 100, 100, 30); };
    AutoLogAWork work(stages);
    std::vector<uint8_t> image = Uniform(50);
    AutoLogAInput input = Input(image, 'X');
    std::vector<Point2D> points;
    ASSERT_TRUE(RunAutoLogA(work, input, points));
    EXPECT_EQ(points[0].x, 70.0);
    EXPECT_EQ(points[0].y, 100.0);
    EXPECT_EQ(points[20].x, 130.0);
    EXPECT_EQ(points[20].y, 100.0);
    EXPECT_GE(OnCircle(points, 30.0, 2.5), 34u);
}

TEST(AutoLogAWork, FailuresAnswerFalse)
{
    struct Case {
        const char* name;
        int32_t side;
        uint8_t fill;
        int32_t points;
        bool throwInEdge;
        int stageCalls;
    };
    const Case cases[] = {
        {"all black: too little content", kSide, 0, 40, false, 3},
        {"side of 100", 100, 50, 40, false, 0},
        {"3 x 3", 3, 50, 40, false, 0},
        {"12 points", kSide, 50, 12, false, 0},
        {"no points", kSide, 50, 0, false, 0},
        {"a stage divides by zero", kSide, 50, 40, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogAStages stages;
        stages.throwInEdge = c.throwInEdge;
        AutoLogAWork work(stages);
        std::vector<uint8_t> image = Uniform(c.fill, c.side);
        AutoLogAInput input = Input(image);
        input.width = c.side;
        input.height = c.side;
        input.points = c.points;
        std::vector<Point2D> points;
        EXPECT_FALSE(RunAutoLogA(work, input, points));
        EXPECT_EQ(stages.calls, c.stageCalls);
    }
    // An image shorter than its sides.
    ScriptedLogAStages stages;
    AutoLogAWork work(stages);
    std::vector<uint8_t> image = Uniform(50);
    AutoLogAInput input = Input(image);
    input.image = input.image.first(kSide * kSide - 1);
    std::vector<Point2D> points;
    EXPECT_FALSE(RunAutoLogA(work, input, points));
    EXPECT_EQ(stages.calls, 0);
}

TEST(AutoLogAWork, AnEmptyBoundaryWritesOneRecord)
{
    const measure_test::MeasureLogCapture log("loga-log");
    ScriptedLogAStages stages;
    AutoLogAWork work(stages);
    std::vector<uint8_t> image = Uniform(0);
    AutoLogAInput input = Input(image);
    std::vector<Point2D> points;
    EXPECT_FALSE(work.TraceLogAContour(image, input, points));
    EXPECT_EQ(log.Records(), 1u) << log.Text();
    EXPECT_NE(log.Text().find("Filename=engine/measure/AutoLogAWork.cpp"), std::string::npos);
}

TEST(AutoLogAWork, FindsANoisyEllipseBrighterOrDarkerThanItsGround)
{
    const double a = 50.0;
    const double b = 35.0;
    const std::vector<uint8_t> images[] = {measure_test::BrightNoisyEllipse(a, b),
                                           measure_test::DarkEllipseInNoisyRim(a, b)};
    for (const std::vector<uint8_t>& source : images) {
        SCOPED_TRACE(&source == &images[0] ? "bright" : "dark");
        std::vector<uint8_t> image = source;
        LeastLogAStages stages;
        AutoLogAWork work(stages);
        AutoLogAInput input;
        input.axis = 'Y';
        input.start = 65;
        input.end = 135;
        input.width = 200;
        input.height = 200;
        input.image = image;
        input.points = 40;
        input.acrossStart = 50;
        input.acrossEnd = 150;
        std::vector<Point2D> points;
        ASSERT_TRUE(RunAutoLogA(work, input, points));
        ASSERT_EQ(points.size(), 40u);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_LE(measure_test::DistanceToEllipse(points[i], 100.0, 100.0, a, b), 3.0) << i;
        }
    }
}

}  // namespace
}  // namespace quadrel
