// The automatic contour search: the boundary marking by its rule, the pipeline's
// steps with scripted stages (the traced region, also where it runs well past the
// box across the axis; false where column 100 meets no boundary or too few pixels
// are bright, rather than a circle that ignores the image; the end points on the
// centre line of either axis), the outlines the driver refuses with one record
// (missing an end of the range, off the image, enclosing next to nothing, across
// which the image does not change, stopping at a stripe through the structure),
// the failures that answer false (too little content, small sides, a point count,
// a throwing stage, an empty boundary with its one record), and noisy ellipses,
// bright and dark, found by the least stages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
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

// What a scripted region stands for in the source: 170 on the region, 50 elsewhere, so that
// the image changes across the region's outline.
std::vector<uint8_t> SourceOf(const std::function<void(std::span<uint8_t>)>& region)
{
    std::vector<uint8_t> source = Uniform(0);
    region(source);
    for (uint8_t& pixel : source) {
        pixel = pixel == 255 ? 170 : 50;
    }
    return source;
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
    return input;
}

// How many points lie within tolerance of the shape's edge.
size_t OnEdge(const std::vector<Point2D>& points, const measure_test::TiltedEllipse& shape,
              double tolerance)
{
    return static_cast<size_t>(std::count_if(points.begin(), points.end(), [&](const Point2D& p) {
        return shape.Distance(p) <= tolerance;
    }));
}

// Fills the image with 255 where inside(x, y) holds, 0 elsewhere.
template <typename Inside>
void Fill(std::span<uint8_t> im, Inside inside)
{
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            im[static_cast<size_t>(y * kSide + x)] = inside(x, y) ? 255 : 0;
        }
    }
}

TEST(AutoLogAWork, ScriptedRegionsAreTracedAndNoRegionAnswersFalse)
{
    struct Case {
        const char* name;
        std::function<void(std::span<uint8_t>)> region;
        int32_t start, end;
        // The traced region's edge, or none when the search answers false.
        std::optional<measure_test::TiltedEllipse> traced;
    };
    // Where no region crosses the range, a circle about (100, 100) would ignore the image; the
    // search answers false instead, so that the outline engine traces the image or refuses it.
    // The box across the axis (60..140 in these inputs' set-up) bounds nothing: the range is
    // the one part of the box that holds at every key angle.
    const Case cases[] = {
        {"the region's outline", [](std::span<uint8_t> im) { Disc(im, kSide, 100, 100, 40); }, 60,
         140, measure_test::TiltedEllipse{100.0, 100.0, 40.0, 40.0, 0.0}},
        {"an ellipse running 15 px past both sides of a box 60..140",
         [](std::span<uint8_t> im) {
             Fill(im, [](int32_t x, int32_t y) {
                 return std::hypot((x + 0.5 - 100.0) / 55.0, (y + 0.5 - 100.0) / 30.0) < 1.0;
             });
         },
         70, 130, measure_test::TiltedEllipse{100.0, 100.0, 55.0, 30.0, 0.0}},
        {"too few bright pixels", [](std::span<uint8_t> im) { Disc(im, kSide, 100, 100, 10); }, 70,
         130, std::nullopt},
        {"no boundary in column 100", [](std::span<uint8_t> im) { Disc(im, kSide, 160, 100, 25); },
         70, 130, std::nullopt},
        {"nothing at all", [](std::span<uint8_t> im) { std::fill(im.begin(), im.end(), 0); }, 70,
         130, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const measure_test::MeasureLogCapture log("loga-region-log");
        ScriptedLogAStages stages;
        stages.region = c.region;
        AutoLogAWork work(stages);
        std::vector<uint8_t> image = SourceOf(c.region);
        AutoLogAInput input = Input(image);
        input.start = c.start;
        input.end = c.end;
        std::vector<Point2D> points;
        EXPECT_EQ(RunAutoLogA(work, input, points), c.traced.has_value());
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
        EXPECT_GE(OnEdge(points, *c.traced, 2.5), 28u);
    }
}

TEST(AutoLogAWork, TheDriverRefusesOutlinesThatMissTheRangeWithOneRecord)
{
    // Each region passes the fallback test (a boundary in column 100, enough bright pixels),
    // so the driver traces it; the range is 70..130 throughout. The source shows the region
    // unless the case says otherwise.
    using Region = std::function<void(std::span<uint8_t>)>;
    const Region disc = [](std::span<uint8_t> im) { Disc(im, kSide, 100, 100, 30); };
    // The disc cut by a dark stripe 6 px wide at x = 112..117: the scripted region is the
    // piece on the centre line, the source the disc with the stripe through it.
    const Region leftPiece = [](std::span<uint8_t> im) {
        Fill(im, [](int32_t x, int32_t y) {
            return x < 112 && std::hypot(x + 0.5 - 100.0, y + 0.5 - 100.0) < 30.0;
        });
    };
    std::vector<uint8_t> striped = SourceOf(disc);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 112; x < 118; ++x) {
            striped[static_cast<size_t>(y * kSide + x)] = 5;
        }
    }
    struct Case {
        const char* name;
        Region region;
        std::optional<std::vector<uint8_t>> source;
    };
    const Case cases[] = {
        {"a disc 10 px past both ends",
         [](std::span<uint8_t> im) { Disc(im, kSide, 100, 100, 40); }, std::nullopt},
        {"a disc whose top lies 15 px below the start",
         [](std::span<uint8_t> im) { Disc(im, kSide, 100, 115, 30); }, std::nullopt},
        {"a band running off both sides of the image",
         [](std::span<uint8_t> im) {
             Fill(im, [](int32_t, int32_t y) { return y >= 70 && y < 130; });
         },
         std::nullopt},
        {"a one-pixel line along the range beside a far blob",
         [](std::span<uint8_t> im) {
             Fill(im, [](int32_t x, int32_t y) {
                 return (x == 100 && y >= 70 && y < 130) || std::hypot(x - 160.0, y - 160.0) < 30;
             });
         },
         std::nullopt},
        {"a disc across which the image does not change", disc, Uniform(50)},
        {"the piece of a disc up to a dark stripe through it", leftPiece, striped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const measure_test::MeasureLogCapture log("loga-refusal-log");
        ScriptedLogAStages stages;
        stages.region = c.region;
        AutoLogAWork work(stages);
        std::vector<uint8_t> image = c.source ? *c.source : SourceOf(c.region);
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
    std::vector<uint8_t> image = SourceOf(stages.region);
    AutoLogAInput input = Input(image, 'X');
    std::vector<Point2D> points;
    ASSERT_TRUE(RunAutoLogA(work, input, points));
    EXPECT_EQ(points[0].x, 70.0);
    EXPECT_EQ(points[0].y, 100.0);
    EXPECT_EQ(points[20].x, 130.0);
    EXPECT_EQ(points[20].y, 100.0);
    EXPECT_GE(OnEdge(points, {100.0, 100.0, 30.0, 30.0, 0.0}, 2.5), 34u);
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
    EXPECT_FALSE(work.TraceLogAContour(image, image, input, points));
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
