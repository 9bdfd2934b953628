// Algorithm types 4 and 5 from the algorithm table on the generated sections:
// outlines on the ellipses' edges, type 4's outline engine tracing the image or
// refusing it, type 4 whatever the box holds across its axis, type 5's refusal of
// a uniform image, missing images, and the other types untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/InscribedEllipseAlgorithm.h"
#include "engine/measure/MakeMeasureAlgorithm.h"
#include "tests/engine/measure/MeasureLogCapture.h"
#include "tests/engine/measure/OutlineFixtures.h"

namespace quadrel {
namespace {

using measure_test::DistanceToEllipse;
using measure_test::kFixtureSide;

MeasureSetup BoxSetup(double x0, double y0, double x1, double y1, int32_t orientation = 7)
{
    MeasureSetup setup;
    setup.KeyStep = 30;
    setup.Points = 40;
    setup.BoxX0 = x0;
    setup.BoxY0 = y0;
    setup.BoxX1 = x1;
    setup.BoxY1 = y1;
    setup.Orientation = {orientation, 0};
    return setup;
}

std::vector<Point2D> RunType(int32_t type, const MeasureSetup& setup,
                             const std::vector<uint8_t>& image)
{
    std::unique_ptr<MeasureAlgorithm> algorithm = MakeMeasureAlgorithm(type);
    EXPECT_NE(algorithm, nullptr);
    algorithm->Setup(setup);
    std::vector<Point2D> points(40);
    algorithm->Run(MeasureImage{0.0, kFixtureSide, kFixtureSide, image.data()}, points);
    return points;
}

std::vector<Point2D> StandIn(const MeasureSetup& setup)
{
    InscribedEllipseAlgorithm standIn;
    standIn.Setup(setup);
    std::vector<Point2D> points(40);
    standIn.Run(MeasureImage{}, points);
    return points;
}

TEST(AutoOutlineAlgorithms, TypeFourFollowsABrightEllipse)
{
    // The reference box is lower than the ellipse (70..130 against 65..135): the outline is
    // the image's, not the box's.
    const std::vector<uint8_t> image = measure_test::BrightNoisyEllipse(50.0, 35.0);
    const std::vector<Point2D> points = RunType(4, BoxSetup(50.0, 70.0, 150.0, 130.0), image);
    size_t onEdge = 0;
    for (const Point2D& p : points) {
        onEdge += DistanceToEllipse(p, 100.0, 100.0, 50.0, 35.0) <= 3.0 ? 1 : 0;
    }
    // All but the two end points set on the box's range and their smoothed neighbours.
    EXPECT_GE(onEdge, 34u);
    EXPECT_EQ(points[0].y, 70.0);
    EXPECT_EQ(points[20].y, 130.0);
}

TEST(AutoOutlineAlgorithms, TypeFoursOutlineEngineTracesTheImageOrRefuses)
{
    const measure_test::MeasureLogCapture log("outline-engine-log");
    // All black: the search finds too little content, and the outline engine no structure.
    const std::vector<uint8_t> black(static_cast<size_t>(kFixtureSide * kFixtureSide), 0);
    EXPECT_THROW(RunType(4, BoxSetup(50.0, 70.0, 150.0, 130.0), black), qex::qexInvalidArgument);
    EXPECT_EQ(log.Records(), 1u) << log.Text();
    // A slim tilted ellipse on black, fewer than 20 lit pixels to a row: the search answers
    // false, the outline engine traces the ellipse, not the box's (40 wide).
    const measure_test::TiltedEllipse slim{100.0, 104.0, 8.0, 40.0, -0.1};
    const double half = slim.HalfHeight();
    const MeasureSetup setup = BoxSetup(80.0, 104.0 - half, 120.0, 104.0 + half);
    const std::vector<Point2D> points = RunType(4, setup, slim.Image(170.0, 0.0, 0.0, 1));
    size_t onEdge = 0;
    for (const Point2D& p : points) {
        onEdge += slim.Distance(p) <= 3.0 ? 1 : 0;
    }
    EXPECT_GE(onEdge, 34u);
    EXPECT_EQ(points[0].y, std::trunc(104.0 - half));
    EXPECT_EQ(points[20].y, std::trunc(104.0 + half));
    EXPECT_EQ(log.Records(), 1u) << log.Text();
}

TEST(AutoOutlineAlgorithms, TypeFourFollowsSmallFolliclesInASmallSection)
{
    // 64 x 64 sections (the outline engine's, below the search's sides) with a dark follicle
    // of 4 to 10 px half-axes about (32, 32) on a ground of 150 under noise of 10, bare or in a
    // bright rim 3 px wide; the range where the centre column meets its edge.
    constexpr int32_t kSmall = 64;
    struct Case {
        const char* name;
        measure_test::TiltedEllipse follicle;
        bool rim;
    };
    const Case cases[] = {
        {"round, 10 px", {32.0, 32.0, 10.0, 10.0, 0.0}, false},
        {"oval, 6 x 10 px, tilted", {32.0, 31.0, 6.0, 10.0, 0.4}, false},
        {"round, 8 px, in a rim", {32.0, 32.0, 8.0, 8.0, 0.0}, true},
        {"oval, 4 x 9 px, in a rim", {32.0, 33.0, 4.0, 9.0, -0.2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const measure_test::TiltedEllipse& e = c.follicle;
        const measure_test::TiltedEllipse rim{e.cx, e.cy, e.a + 3.0, e.b + 3.0, e.tilt};
        std::mt19937 noise(7);
        std::vector<uint8_t> image(static_cast<size_t>(kSmall * kSmall));
        for (int32_t y = 0; y < kSmall; ++y) {
            for (int32_t x = 0; x < kSmall; ++x) {
                const auto [u, v] = e.Local(x + 0.5, y + 0.5);
                const auto [ru, rv] = rim.Local(x + 0.5, y + 0.5);
                const double value = u * u + v * v < 1.0                ? 20.0
                                     : c.rim && ru * ru + rv * rv < 1.0 ? 240.0
                                                                        : 150.0;
                // The sum of twelve uniform draws less 6: close to a unit normal draw.
                double draw = -6.0;
                for (int k = 0; k < 12; ++k) {
                    draw += (noise() + 0.5) / 4294967296.0;
                }
                image[static_cast<size_t>(y * kSmall + x)] =
                    static_cast<uint8_t>(std::clamp(std::round(value + 10.0 * draw), 0.0, 255.0));
            }
        }
        const auto [top, bottom] = e.ColumnSpan(32.0);
        std::unique_ptr<MeasureAlgorithm> algorithm = MakeMeasureAlgorithm(4);
        algorithm->Setup(BoxSetup(e.cx - e.HalfWidth(), top, e.cx + e.HalfWidth(), bottom));
        std::vector<Point2D> points(40);
        algorithm->Run(MeasureImage{0.0, kSmall, kSmall, image.data()}, points);
        double sum = 0.0;
        for (const Point2D& p : points) {
            sum += e.Distance(p);
        }
        EXPECT_LE(sum / static_cast<double>(points.size()), 1.5);
    }
}

TEST(AutoOutlineAlgorithms, TypeFiveFollowsADarkEllipseAndRefusesAUniformImage)
{
    const std::vector<uint8_t> image = measure_test::DarkEllipseInNoisyRim(60.0, 45.0);
    const std::vector<Point2D> points = RunType(5, BoxSetup(40.0, 55.0, 160.0, 145.0), image);
    for (size_t i = 0; i < points.size(); ++i) {
        // About (101, 101): the result image is read back one pixel down and right.
        EXPECT_LE(DistanceToEllipse(points[i], 101.0, 101.0, 60.0, 45.0), 2.5) << i;
    }
    const std::vector<uint8_t> grey(static_cast<size_t>(kFixtureSide * kFixtureSide), 128);
    EXPECT_THROW(RunType(5, BoxSetup(40.0, 55.0, 160.0, 145.0), grey), qex::qexInvalidArgument);
}

TEST(AutoOutlineAlgorithms, MissingImagesAndOtherTypes)
{
    for (const int32_t type : {4, 5}) {
        SCOPED_TRACE(type);
        std::unique_ptr<MeasureAlgorithm> algorithm = MakeMeasureAlgorithm(type);
        algorithm->Setup(BoxSetup(50.0, 70.0, 150.0, 130.0));
        std::vector<Point2D> points(40);
        EXPECT_THROW(algorithm->Run(MeasureImage{0.0, 200, 200, nullptr}, points),
                     qex::qexNullPoint);
        const uint8_t pixel = 9;
        EXPECT_THROW(algorithm->Run(MeasureImage{0.0, 0, 200, &pixel}, points), qex::qexNullPoint);
        algorithm->Setup(BoxSetup(50.0, std::numeric_limits<double>::quiet_NaN(), 150.0, 130.0));
        const std::vector<uint8_t> image(40000, 50);
        EXPECT_THROW(algorithm->Run(MeasureImage{0.0, 200, 200, image.data()}, points),
                     qex::qexInvalidArgument);
    }
    // The box's pair across type 4's axis describes only the section it was drawn on, and one
    // set-up serves every key angle: whatever it holds, even no number, the outline is the
    // same.
    const std::vector<uint8_t> image = measure_test::BrightNoisyEllipse(50.0, 35.0);
    const std::vector<Point2D> boxed = RunType(4, BoxSetup(50.0, 70.0, 150.0, 130.0), image);
    for (const auto& [x0, x1] : {std::pair{std::numeric_limits<double>::quiet_NaN(), 150.0},
                                 std::pair{90.0, 110.0}, std::pair{0.0, 4096.0}}) {
        SCOPED_TRACE(::testing::Message() << "across " << x0 << ".." << x1);
        const std::vector<Point2D> points = RunType(4, BoxSetup(x0, 70.0, x1, 130.0), image);
        ASSERT_EQ(points.size(), boxed.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, boxed[i].x) << i;
            EXPECT_EQ(points[i].y, boxed[i].y) << i;
        }
    }
    const MeasureSetup setup = BoxSetup(50.0, 70.0, 150.0, 130.0);
    for (const int32_t type : {1, 2, 3, 6, 7}) {
        SCOPED_TRACE(type);
        const std::vector<Point2D> points = RunType(type, setup, image);
        EXPECT_EQ(points[7].x, StandIn(setup)[7].x);
    }
}

}  // namespace
}  // namespace quadrel
