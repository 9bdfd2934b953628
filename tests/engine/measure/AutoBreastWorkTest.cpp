// The automatic breast outline: the centred copy, the driver's order and ranges
// with scripted stages (the shifted range, the refined-range fallback, the
// result shifted one pixel down and right), failures of every stage turned into
// qexException with the range shifted back, a failed outline as
// qexInvalidArgument with one record, refused sizes, and a dark ellipse in a
// noisy bright rim found by the least stages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/AutoBreastWork.h"
#include "engine/measure/LeastBreastStages.h"
#include "tests/engine/measure/MeasureLogCapture.h"
#include "tests/engine/measure/OutlineFixtures.h"

namespace quadrel {
namespace {

TEST(AutoBreastWork, CopyCentredPlacesTheSourceInTheMiddle)
{
    struct Case {
        const char* name;
        int32_t width, height;
        int32_t left, top;  // where the source's first pixel lands in the 8 x 8 destination
    };
    const Case cases[] = {
        {"odd sides", 3, 5, 2, 1}, {"even sides", 4, 4, 2, 2}, {"one pixel", 1, 1, 3, 3},
        {"wider than the destination", 10, 2, -1, 3}, {"no rows", 4, 0, 0, 0},
        {"no columns", 0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> source(static_cast<size_t>(std::max(c.width * c.height, 0)));
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<uint8_t>(i + 1);
        }
        std::vector<uint8_t> destination(64, 0);
        AutoBreastWork::CopyCentred256(c.width, c.height, source, 8, 8, destination);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const int32_t c0 = x - c.left;
                const int32_t r0 = y - c.top;
                const bool inside = c.width > 0 && c.height > 0 && c0 >= 0 && c0 < c.width &&
                                    r0 >= 0 && r0 < c.height;
                const uint8_t expected =
                    inside ? static_cast<uint8_t>(r0 * c.width + c0 + 1) : uint8_t{0};
                ASSERT_EQ(destination[static_cast<size_t>(y * 8 + x)], expected) << x << "," << y;
            }
        }
    }
}

// Stages that record their ranges and do what the test asks.
class ScriptedStages final : public BreastStages {
public:
    std::pair<int32_t, int32_t> refined = {0, 0};
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::string thrower;
    std::function<void(std::span<uint8_t>)> rim;

    std::pair<int32_t, int32_t> SearchRange(char, std::span<const uint8_t>, int32_t start,
                                            int32_t end) override
    {
        Note("search", start, end);
        return refined;
    }
    void Edge(std::span<uint8_t>, int32_t start, int32_t end) override
    {
        Note("edge", start, end);
    }
    void Smooth(std::span<uint8_t>, int32_t start, int32_t end) override
    {
        Note("smooth", start, end);
    }
    int32_t Combine(char, std::span<const uint8_t>, std::span<const uint8_t>, int32_t start,
                    int32_t end) override
    {
        Note("combine", start, end);
        return 9;
    }
    void DetectRim(std::span<uint8_t> mask, std::span<const uint8_t>, int32_t level) override
    {
        Note("rim", level, level);
        if (rim) {
            rim(mask);
        }
    }

private:
    void Note(const std::string& name, int32_t a, int32_t b)
    {
        calls.push_back(name);
        ranges.emplace_back(a, b);
        if (name == thrower) {
            if (name == "edge") {
                throw std::runtime_error("not of the family");
            }
            throw qex::qexZeroDivide();
        }
    }
};

// A 100 x 60 source: row offset (256 - 60) / 2 - 1 = 97, column offset (256 - 100) / 2 - 1 = 77.
BreastParams Params(const std::vector<uint8_t>& source, char axis = 'Y')
{
    BreastParams params;
    params.axis = axis;
    params.rangeStart = 10;
    params.rangeEnd = 50;
    params.width = 100;
    params.height = 60;
    params.source = source;
    params.points = 16;
    return params;
}

// The rectangle of rows 110..140 and columns 90..170 in working coordinates: rows 13..43 and
// columns 13..93 of the result after the one-pixel shift.
void WorkingRectangle(std::span<uint8_t> mask)
{
    for (size_t y = 0; y < 256; ++y) {
        for (size_t x = 0; x < 256; ++x) {
            mask[y * 256 + x] = y >= 110 && y <= 140 && x >= 90 && x <= 170 ? 255 : 0;
        }
    }
}

TEST(AutoBreastWork, DetectRunsTheStagesOnTheShiftedRange)
{
    struct Case {
        const char* name;
        char axis;
        std::pair<int32_t, int32_t> refined;
        std::pair<int32_t, int32_t> used;  // the range the later stages get
        bool searched;
    };
    const Case cases[] = {
        {"refined range used", 'Y', {110, 140}, {110, 140}, true},
        {"refined range of 5: the shifted input", 'Y', {120, 125}, {107, 147}, true},
        {"none found: the shifted input", 'Y', {0, 0}, {107, 147}, true},
        {"X shifts by the column offset", 'X', {0, 0}, {87, 127}, true},
        {"another letter: no search, no shift", 'Z', {0, 0}, {10, 50}, false},
    };
    const std::vector<uint8_t> source(6000, 90);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStages stages;
        stages.refined = c.refined;
        stages.rim = WorkingRectangle;
        AutoBreastWork work(stages);
        BreastParams params = Params(source, c.axis);
        std::vector<Point2D> points;
        try {
            work.Detect(params, points);
        } catch (const qex::qexException&) {
            // The rectangle is off the centre line of some axes; the order is what counts.
        }
        const std::vector<std::string> order =
            c.searched ? std::vector<std::string>{"search", "edge", "smooth", "combine", "rim"}
                       : std::vector<std::string>{"edge", "smooth", "combine", "rim"};
        EXPECT_EQ(stages.calls, order);
        const size_t edgeCall = c.searched ? 1 : 0;
        EXPECT_EQ(stages.ranges[edgeCall], c.used);
        EXPECT_EQ(stages.ranges.back().first, 9);  // the combination's level
        EXPECT_EQ(params.rangeStart, 10);
        EXPECT_EQ(params.rangeEnd, 50);
    }
}

TEST(AutoBreastWork, TheResultIsTheMaskShiftedOnePixel)
{
    // The rectangle lands on rows 13..43 and columns 13..93; traced from (50, 13), the first
    // region pixel below the range start on the centre column, split nearest (50, 50).
    ScriptedStages stages;
    stages.rim = WorkingRectangle;
    AutoBreastWork work(stages);
    const std::vector<uint8_t> source(6000, 90);
    BreastParams params = Params(source);
    std::vector<Point2D> points;
    work.Detect(params, points);
    ASSERT_EQ(points.size(), 16u);
    EXPECT_EQ(points[0].x, 50.0);
    EXPECT_EQ(points[0].y, 10.0);
    EXPECT_EQ(points[8].x, 50.0);
    EXPECT_EQ(points[8].y, 50.0);
    for (size_t i = 1; i < points.size(); ++i) {
        if (i == 8) {
            continue;
        }
        // Smoothed with its neighbours, which may be the end points set on the centre line.
        EXPECT_GE(points[i].x, 13.0 - 1e-9) << i;
        EXPECT_LE(points[i].x, 93.0 + 1e-9) << i;
        EXPECT_GE(points[i].y, 10.0 - 1e-9) << i;
        EXPECT_LE(points[i].y, 50.0 + 1e-9) << i;
    }
    // The outline runs round the rectangle: some point near each of its four sides (eight
    // points a half cut the corners, and the smoothing pulls them in by up to two pixels).
    bool left = false, right = false, top = false, bottom = false;
    for (const Point2D& p : points) {
        left = left || p.x < 15.0;
        right = right || p.x > 91.0;
        top = top || p.y < 15.0;
        bottom = bottom || p.y > 41.0;
    }
    EXPECT_TRUE(left && right && top && bottom);
}

TEST(AutoBreastWork, AFailingStageBecomesAnEmptyException)
{
    const std::vector<uint8_t> source(6000, 90);
    for (const char* thrower : {"search", "edge", "smooth", "combine", "rim"}) {
        SCOPED_TRACE(thrower);
        ScriptedStages stages;
        stages.thrower = thrower;
        AutoBreastWork work(stages);
        BreastParams params = Params(source);
        std::vector<Point2D> points;
        try {
            work.Detect(params, points);
            ADD_FAILURE() << "no failure";
        } catch (const qex::qexException& failure) {
            EXPECT_EQ(typeid(failure), typeid(qex::qexException));
            EXPECT_EQ(failure.Message(), "");
        }
        EXPECT_EQ(params.rangeStart, 10);
        EXPECT_EQ(params.rangeEnd, 50);
    }
}

TEST(AutoBreastWork, NoOutlineIsAnInvalidArgumentWithOneRecord)
{
    const measure_test::MeasureLogCapture log("breast-log");
    ScriptedStages stages;
    stages.rim = [](std::span<uint8_t> mask) { std::fill(mask.begin(), mask.end(), 0); };
    AutoBreastWork work(stages);
    const std::vector<uint8_t> source(6000, 90);
    BreastParams params = Params(source);
    std::vector<Point2D> points;
    EXPECT_THROW(work.Detect(params, points), qex::qexInvalidArgument);
    EXPECT_EQ(log.Records(), 1u) << log.Text();
    EXPECT_NE(log.Text().find("Filename=engine/measure/AutoBreastWork.cpp"), std::string::npos);
}

TEST(AutoBreastWork, RefusesSizesBeforeAnyWorkWithOneRecord)
{
    struct Case {
        const char* name;
        int32_t width, height, points;
        size_t bytes;
        bool nullPoint;
    };
    const Case cases[] = {
        {"width 255", 255, 10, 16, 2550, false}, {"height 256", 10, 256, 16, 2560, false},
        {"width 0", 0, 10, 16, 0, false},        {"points 12", 10, 10, 12, 100, false},
        {"points 0", 10, 10, 0, 100, false},     {"short source", 10, 10, 16, 99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const measure_test::MeasureLogCapture log("breast-size-log");
        ScriptedStages stages;
        AutoBreastWork work(stages);
        const std::vector<uint8_t> source(c.bytes, 1);
        BreastParams params;
        params.width = c.width;
        params.height = c.height;
        params.points = c.points;
        params.source = source;
        std::vector<Point2D> points;
        if (c.nullPoint) {
            // A source shorter than its sides is the caller's fault, not a refused image.
            EXPECT_THROW(work.Detect(params, points), qex::qexNullPoint);
            EXPECT_EQ(log.Records(), 0u) << log.Text();
        } else {
            // A refusal writes its record, as every outline the algorithm cannot give does.
            EXPECT_THROW(work.Detect(params, points), qex::qexInvalidArgument);
            EXPECT_EQ(log.Records(), 1u) << log.Text();
            EXPECT_NE(log.Text().find("Filename=engine/measure/AutoBreastWork.cpp"),
                      std::string::npos);
        }
        EXPECT_TRUE(stages.calls.empty());
    }
}

TEST(AutoBreastWork, FindsADarkEllipseInANoisyRim)
{
    const double a = 60.0;
    const double b = 45.0;
    const std::vector<uint8_t> image = measure_test::DarkEllipseInNoisyRim(a, b);
    LeastBreastStages stages;
    AutoBreastWork work(stages);
    BreastParams params;
    params.axis = 'Y';
    params.rangeStart = 55;
    params.rangeEnd = 145;
    params.width = 200;
    params.height = 200;
    params.source = image;
    params.points = 40;
    std::vector<Point2D> points;
    work.Detect(params, points);
    ASSERT_EQ(points.size(), 40u);
    EXPECT_EQ(points[0].x, 100.0);
    EXPECT_EQ(points[0].y, 55.0);
    EXPECT_EQ(points[20].x, 100.0);
    EXPECT_EQ(points[20].y, 145.0);
    // The outline follows the result image, which is the working mask read back one pixel
    // down and right: the ellipse about (101, 101). Traced pixels are named by their top-left
    // corners and lie inside the edge (up to a pixel on the right and lower sides), and the
    // window-3 smoothing pulls each point about half a pixel towards the centre of curvature
    // at this spacing: within 2.5 px. The end points are set from the range.
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_LE(measure_test::DistanceToEllipse(points[i], 101.0, 101.0, a, b), 2.5) << i;
    }
}

}  // namespace
}  // namespace quadrel
