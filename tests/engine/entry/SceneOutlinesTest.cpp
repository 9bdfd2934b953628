// The automatic outlines through Msg3DPool: a scene with algorithm 4 or 5, a
// 200 x 200 section sent bottom-up, and the key contour read back with
// ECM_SCENE_ADD_RESULT: on the image's ellipse, not the reference box's, or 1118
// with one debug log record; type 4 on tilted ellipses under noise with ranges
// equal to, shorter and longer than the ellipse, and on sections as the field
// gives them (dark, narrow, in Rayleigh speckle, of low contrast, beside a
// neighbour or a reflector, on a ground brightening with depth, elongated and
// tilted up to 60 degrees, bright lesions with a texture, a soft edge, a dark
// stripe through them; none, or one off column 100), and on whole measurements of
// ellipsoids wider or narrower at other key angles than on the boxed section; its
// outline engine when the search finds too little content; type 5's refusal of a
// section larger than its working image, with its record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/engine/measure/MeasureLogCapture.h"
#include "tests/engine/measure/OutlineFixtures.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using measure_test::DistanceToEllipse;
using measure_test::kFixtureSide;
using test::Msg3DCall;

// Mean and largest distance of the points to the ellipse's edge, leaving out each point that
// sits on a reference coordinate and its two neighbours (the window-3 smoothing's reach).
std::pair<double, double> EdgeDistances(const std::vector<Point2D>& points,
                                        const measure_test::TiltedEllipse& ellipse,
                                        const Point2D& first, const Point2D& second)
{
    const size_t n = points.size();
    std::vector<bool> left(n, false);
    for (size_t i = 0; i < n; ++i) {
        // The export adds the box centre back, which may round in the last place.
        const auto on = [&points, i](const Point2D& q) {
            return std::hypot(points[i].x - q.x, points[i].y - q.y) < 1e-6;
        };
        if (on(first) || on(second)) {
            left[(i + n - 1) % n] = true;
            left[i] = true;
            left[(i + 1) % n] = true;
        }
    }
    double sum = 0.0;
    double largest = 0.0;
    size_t counted = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!left[i]) {
            const double d = ellipse.Distance(points[i]);
            sum += d;
            largest = std::max(largest, d);
            ++counted;
        }
    }
    return {counted > 0 ? sum / static_cast<double>(counted) : 1e9, largest};
}

class SceneOutlines : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, ERR_OK); }
    void TearDown() override { static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0)); }

    // Selects the type and sets the run up with the box, key step 30: one set-up for every key
    // angle of a measurement.
    static void SetUpRun(uint32_t type, double x0, double y0, double x1, double y1,
                         int32_t orientation = 7)
    {
        EXPECT_EQ(Msg3DCall(ECM_SCENE_SELECT_ALGORITHM, type).Result, ERR_OK);
        SceneSetupBlock setup{30.0, 40.0, x0, y0, x1, y1, orientation, 0};
        EXPECT_EQ(Msg3DCall(ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, 0, &setup).Result, ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, ERR_OK);
    }

    // Sends the side x side image bottom-up at the angle; the answer of
    // ECM_SCENE_SET_SOURCE_IMAGE.
    static uint32_t SendSection(const std::vector<uint8_t>& topDown, double angle,
                                int32_t side = kFixtureSide)
    {
        std::vector<uint8_t> bottomUp(topDown.size());
        const auto row = static_cast<size_t>(side);
        for (size_t r = 0; r < row; ++r) {
            std::copy_n(topDown.begin() + static_cast<std::ptrdiff_t>((row - 1 - r) * row), row,
                        bottomUp.begin() + static_cast<std::ptrdiff_t>(r * row));
        }
        SceneAngleBlock block{angle, static_cast<double>(side), static_cast<double>(side),
                              bottomUp.data()};
        return Msg3DCall(ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, 0, 0, &block).Result;
    }

    // Sets the run up with the box and sends the image at angle 0.
    static uint32_t RunOnImage(uint32_t type, const std::vector<uint8_t>& topDown, double x0,
                               double y0, double x1, double y1, int32_t orientation = 7)
    {
        SetUpRun(type, x0, y0, x1, y1, orientation);
        return SendSection(topDown, 0.0);
    }

    // A key contour as image pixels.
    static std::vector<Point2D> KeyContour(int32_t keyIndex = 0)
    {
        auto block = std::make_unique<SceneContourBlock>();
        const Msg3DReply reply =
            Msg3DCall(ECM_SCENE_ADD_RESULT, 0, keyIndex, 0, 0, nullptr, block.get());
        EXPECT_EQ(reply.Result, ERR_OK);
        std::vector<Point2D> points;
        for (int i = 0; i < static_cast<int>(block->Count); ++i) {
            points.push_back({block->Points[2 * i], block->Points[2 * i + 1]});
        }
        return points;
    }

    // Type 4, set up with the box (x0, y0)..(x1, y1) and its range along x or y, on the image at
    // key angle 30 keyIndex: true when it answers, its key contour then on the ellipse's edge
    // (mean 3 px, largest 8 px, the points on the reference coordinates and their neighbours
    // left out) with no record written; false when it answers 1118, with exactly one new
    // record.
    static bool SectionOnEdgeOrRefused(const std::vector<uint8_t>& image,
                                       const measure_test::TiltedEllipse& e, double x0, double y0,
                                       double x1, double y1, bool alongX, int32_t keyIndex,
                                       const measure_test::MeasureLogCapture& log)
    {
        const Point2D first =
            alongX ? Point2D{std::trunc(x0), 100.0} : Point2D{100.0, std::trunc(y0)};
        const Point2D second =
            alongX ? Point2D{std::trunc(x1), 100.0} : Point2D{100.0, std::trunc(y1)};
        const size_t recordsBefore = log.Records();
        const uint32_t result = SendSection(image, 30.0 * keyIndex);
        if (result != ERR_OK) {
            EXPECT_EQ(result, ERR_SCENE_EXCEPTION);
            EXPECT_EQ(log.Records(), recordsBefore + 1) << log.Text();
            return false;
        }
        const std::vector<Point2D> points = KeyContour(keyIndex);
        EXPECT_EQ(points.size(), 40u);
        const auto [mean, largest] = EdgeDistances(points, e, first, second);
        EXPECT_LE(mean, 3.0);
        EXPECT_LE(largest, 8.0);
        EXPECT_EQ(log.Records(), recordsBefore);
        return true;
    }

    // The same for one section at angle 0, set up on its own.
    static bool TypeFourOnEdgeOrRefused(const std::vector<uint8_t>& image,
                                        const measure_test::TiltedEllipse& e, double x0, double y0,
                                        double x1, double y1, bool alongX,
                                        const measure_test::MeasureLogCapture& log)
    {
        SetUpRun(4, x0, y0, x1, y1, alongX ? 131074 : 7);
        return SectionOnEdgeOrRefused(image, e, x0, y0, x1, y1, alongX, 0, log);
    }
};

TEST_F(SceneOutlines, TypeFourFindsTheBrightEllipseNotTheBox)
{
    // The box is 60 high; the ellipse 70.
    const std::vector<uint8_t> image = measure_test::BrightNoisyEllipse(50.0, 35.0);
    ASSERT_EQ(RunOnImage(4, image, 50.0, 70.0, 150.0, 130.0), ERR_OK);
    const std::vector<Point2D> points = KeyContour();
    ASSERT_EQ(points.size(), 40u);
    size_t onEdge = 0;
    for (const Point2D& p : points) {
        onEdge += DistanceToEllipse(p, 100.0, 100.0, 50.0, 35.0) <= 3.0 ? 1 : 0;
    }
    EXPECT_GE(onEdge, 34u);
}

TEST_F(SceneOutlines, TypeFoursOutlineEngineTracesTheImageOrAnswers1118)
{
    const measure_test::MeasureLogCapture log("scene-outline-engine-log");
    // All black: the search finds too little content, and so does the outline engine.
    const std::vector<uint8_t> black(static_cast<size_t>(kFixtureSide * kFixtureSide), 0);
    EXPECT_EQ(RunOnImage(4, black, 50.0, 70.0, 150.0, 130.0), ERR_SCENE_EXCEPTION);
    EXPECT_EQ(log.Records(), 1u) << log.Text();
    // A slim tilted ellipse on black holds fewer than 20 lit pixels in every row, so the
    // search answers false; the outline engine traces the ellipse, not the box's.
    const measure_test::TiltedEllipse slim{100.0, 96.0, 8.0, 40.0, 0.1};
    const double half = slim.HalfHeight();
    ASSERT_EQ(RunOnImage(4, slim.Image(170.0, 0.0, 0.0, 1), 80.0, 96.0 - half, 120.0, 96.0 + half),
              ERR_OK);
    const std::vector<Point2D> points = KeyContour();
    ASSERT_EQ(points.size(), 40u);
    const auto [mean, largest] = EdgeDistances(points, slim, {100.0, std::trunc(96.0 - half)},
                                               {100.0, std::trunc(96.0 + half)});
    EXPECT_LE(mean, 3.0);
    EXPECT_LE(largest, 8.0);
    EXPECT_EQ(log.Records(), 1u) << log.Text();
}

TEST_F(SceneOutlines, TypeFiveFindsTheDarkEllipse)
{
    const std::vector<uint8_t> image = measure_test::DarkEllipseInNoisyRim(60.0, 45.0);
    ASSERT_EQ(RunOnImage(5, image, 40.0, 55.0, 160.0, 145.0), ERR_OK);
    const std::vector<Point2D> points = KeyContour();
    ASSERT_EQ(points.size(), 40u);
    for (const Point2D& p : points) {
        // The result image is read back one pixel down and right.
        EXPECT_LE(DistanceToEllipse(p, 101.0, 101.0, 60.0, 45.0), 2.5);
    }
}

TEST_F(SceneOutlines, TypeFiveOnUniformGreyAnswers1118WithOneRecord)
{
    const measure_test::MeasureLogCapture log("scene-outline-log");
    const std::vector<uint8_t> grey(static_cast<size_t>(kFixtureSide * kFixtureSide), 128);
    EXPECT_EQ(RunOnImage(5, grey, 40.0, 55.0, 160.0, 145.0), ERR_SCENE_EXCEPTION);
    EXPECT_EQ(log.Records(), 1u) << log.Text();
}

TEST_F(SceneOutlines, TypeFiveOnZeroOrgansFollowsTheEdgeOrRefuses)
{
    // An organ of 60 x 45 half-axes; its box is 40..160 across and its y range (55..145)
    // pulled in by the inset at each end. Only an organ at least half exactly 0 inside a box
    // that spans it gets an outline; everything else is refused with one record.
    struct Case {
        const char* name;
        uint32_t zeroShare;  // percent of the organ's pixels that are exactly 0
        double inset;
        bool answers;
    };
    const Case cases[] = {
        {"all zero", 100, 0.0, true},
        {"half zero", 50, 0.0, true},
        {"30 % zero", 30, 0.0, false},
        {"all zero, box 3 px short", 100, 3.0, false},
        {"half zero, box 10 px short", 50, 10.0, false},
        {"30 % zero, box 10 px short", 30, 10.0, false},
    };
    const measure_test::MeasureLogCapture log("scene-outline-organ-log");
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(::testing::Message() << c.name << ", seed " << seed);
            const size_t recordsBefore = log.Records();
            const uint32_t result =
                RunOnImage(5, measure_test::ZeroOrganInNoisyRim(60.0, 45.0, c.zeroShare, seed),
                           40.0, 55.0 + c.inset, 160.0, 145.0 - c.inset);
            if (!c.answers) {
                EXPECT_EQ(result, ERR_SCENE_EXCEPTION);
                EXPECT_EQ(log.Records(), recordsBefore + 1) << log.Text();
                continue;
            }
            ASSERT_EQ(result, ERR_OK);
            const std::vector<Point2D> points = KeyContour();
            ASSERT_EQ(points.size(), 40u);
            // The result image is read back one pixel down and right; the end points on the
            // box's ends and their smoothed neighbours are left out.
            double sum = 0.0;
            double largest = 0.0;
            size_t counted = 0;
            for (size_t i = 2; i + 1 < points.size(); ++i) {
                if (i < 19 || i > 21) {
                    const double d = DistanceToEllipse(points[i], 101.0, 101.0, 60.0, 45.0);
                    sum += d;
                    largest = std::max(largest, d);
                    ++counted;
                }
            }
            EXPECT_LE(sum / static_cast<double>(counted), 2.5);
            EXPECT_LE(largest, 4.0);
            EXPECT_EQ(log.Records(), recordsBefore);
        }
    }
}

TEST_F(SceneOutlines, TypeFourOnNoisyEllipsesFollowsTheEdgeOrRefuses)
{
    struct Shape {
        const char* name;
        measure_test::TiltedEllipse ellipse;
        bool alongX;
    };
    const Shape shapes[] = {
        {"centred, upright", {100.0, 100.0, 40.0, 55.0, 0.0}, false},
        {"off-centre, tilted", {107.0, 93.0, 40.0, 55.0, 0.35}, false},
        {"off-centre, tilted, wide", {95.0, 104.0, 55.0, 40.0, -0.3}, false},
        {"off-centre, tilted, along x", {96.0, 105.0, 55.0, 40.0, 0.3}, true},
    };
    struct Range {
        const char* name;
        double inset;  // pulled in at each end; negative: pushed out
        bool onStructure;
    };
    const Range ranges[] = {
        {"equal", 0.0, true},
        {"shorter", 20.0, false},
        {"longer", -12.0, false},
        {"a little shorter", 3.0, true},
        {"a little longer", -3.0, true},
    };
    const measure_test::MeasureLogCapture log("scene-outline-noise-log");
    for (const double sigma : {0.0, 5.0, 10.0, 20.0}) {
        for (const Range& range : ranges) {
            int answered = 0;
            int refused = 0;
            for (const Shape& shape : shapes) {
                const measure_test::TiltedEllipse& e = shape.ellipse;
                const double halfX = e.HalfWidth() - (shape.alongX ? range.inset : 0.0);
                const double halfY = e.HalfHeight() - (shape.alongX ? 0.0 : range.inset);
                const double x0 = e.cx - halfX;
                const double x1 = e.cx + halfX;
                const double y0 = e.cy - halfY;
                const double y1 = e.cy + halfY;
                for (uint32_t seed = 1; seed <= 5; ++seed) {
                    SCOPED_TRACE(::testing::Message() << shape.name << ", range " << range.name
                                                      << ", sigma " << sigma << ", seed " << seed);
                    if (TypeFourOnEdgeOrRefused(e.Image(170.0, 50.0, sigma, seed), e, x0, y0, x1,
                                                y1, shape.alongX, log)) {
                        ++answered;
                    } else {
                        ++refused;
                        EXPECT_FALSE(range.onStructure && sigma <= 10.0)
                            << "refused on the structure";
                    }
                }
            }
            std::printf("sigma %4.1f, range %-16s: %2d answered, %2d refused\n", sigma, range.name,
                        answered, refused);
        }
    }
    // Sections as the field gives them, the box on the boxed ellipse: an answer lies on its
    // edge, and where the structure is plainly there nine seeds in ten answer; a box holding
    // no structure, or one off column 100, is refused; where the image leaves the edge in
    // doubt (a stripe through the structure, a faint one in coarse speckle) the answer lies on
    // the whole structure or the section is refused. A whole measurement turns an ellipsoid
    // about the axis: one set-up with the box drawn on the first section, every key angle's
    // section answered on its own structure, and ECM_SCENE_COMPUTE_CONTOURS answers 1.
    using Field = measure_test::FieldSection;
    using Speckle = Field::Speckle;
    const measure_test::TiltedEllipse round{100.0, 100.0, 40.0, 40.0, 0.0};
    const measure_test::TiltedEllipse tilted{106.0, 95.0, 35.0, 50.0, 0.3};
    const measure_test::TiltedEllipse main{100.0, 100.0, 30.0, 45.0, 0.0};
    const auto beside = [&main](double gap) {
        return measure_test::TiltedEllipse{main.cx + main.a + gap + 25.0, 100.0, 25.0, 40.0, 0.0};
    };
    const auto section = [](double ground, std::vector<Field::Shape> drawn, Speckle speckle,
                            double sigma) {
        Field field;
        field.ground = ground;
        field.shapes = std::move(drawn);
        field.speckle = speckle;
        field.sigma = sigma;
        return field;
    };
    enum class Expect { Structure, StructureOrRefusal, Refusal };
    // Where the range lies: over the boxed ellipse's extent along the axis, or where the
    // centre line meets its edge (a tilted structure's extent lies off the axis).
    enum class RangeOn { Extent, CentreLine };
    struct Scene {
        const char* name;
        measure_test::TiltedEllipse boxed;
        Field field;
        bool alongX;
        Expect expect;
        RangeOn range = RangeOn::Extent;
        // Pixels the range is pulled in at each end.
        double inset = 0.0;
        // A whole measurement of the ellipsoid whose section at 0 degrees is the boxed ellipse
        // and whose half-width across the axis at 90 degrees is this many times its boxed one;
        // 0: the one section at 0 degrees.
        double acrossRatio = 0.0;
        // Seeds of ten a structure row answers at the least: nine, eight for bright lesions in
        // coarse speckle, whose texture or soft edge leaves a section in doubt now and then.
        int least = 9;
    };
    std::vector<Scene> scenes = {
        {"dark, round", round, section(150.0, {{round, 40.0}}, Speckle::Gaussian, 15.0), false,
         Expect::Structure},
        {"dark, tilted, off-centre", tilted,
         section(150.0, {{tilted, 40.0}}, Speckle::Gaussian, 15.0), false, Expect::Structure},
        {"dark, tilted, off-centre, along x", tilted,
         section(150.0, {{tilted, 40.0}}, Speckle::Gaussian, 15.0), true, Expect::Structure},
        {"dark in Rayleigh speckle", tilted, section(150.0, {{tilted, 40.0}}, Speckle::Rayleigh, 0),
         false, Expect::Structure},
        {"bright in Rayleigh speckle", tilted,
         section(50.0, {{tilted, 170.0}}, Speckle::Rayleigh, 0), false, Expect::Structure},
        {"low contrast", tilted, section(60.0, {{tilted, 85.0}}, Speckle::Gaussian, 8.0), false,
         Expect::Structure},
    };
    for (const auto& [name, a, b, tilt] :
         {std::tuple{"narrow 1:3", 15.0, 45.0, 0.0}, std::tuple{"narrow 1:4", 12.0, 48.0, 0.1}}) {
        const measure_test::TiltedEllipse narrow{100.0, 100.0, a, b, tilt};
        scenes.push_back({name, narrow, section(50.0, {{narrow, 170.0}}, Speckle::Gaussian, 15.0),
                          false, Expect::Structure});
    }
    const measure_test::TiltedEllipse vessel{100.0, 100.0, 12.0, 48.0, -0.1};
    scenes.push_back({"narrow 1:4, dark", vessel,
                      section(140.0, {{vessel, 30.0}}, Speckle::Gaussian, 15.0), false,
                      Expect::Structure});
    for (const auto& [name, gap] :
         {std::pair{"a neighbour 5 px away", 5.0}, std::pair{"a neighbour 8 px away", 8.0},
          std::pair{"a neighbour 12 px away", 12.0}}) {
        scenes.push_back(
            {name, main,
             section(50.0, {{main, 170.0}, {beside(gap), 170.0}}, Speckle::Gaussian, 15.0), false,
             Expect::Structure});
    }
    Field below = section(50.0, {{main, 170.0}}, Speckle::Gaussian, 15.0);
    below.reflector = {0.0, 153.0, 200.0, 183.0, 255.0};
    scenes.push_back({"a reflector stripe 8 px below", main, below, false, Expect::Structure});
    Field side = section(50.0, {{main, 170.0}}, Speckle::Gaussian, 15.0);
    side.reflector = {136.0, 0.0, 171.0, 200.0, 255.0};
    scenes.push_back({"a reflector stripe 6 px beside", main, side, false, Expect::Structure});
    Field ramp = section(20.0, {{tilted, 170.0}}, Speckle::Gaussian, 10.0);
    ramp.rampPerRow = 0.5;
    scenes.push_back({"a ground brightening with depth", tilted, ramp, false, Expect::Structure});
    Field darkRamp = section(90.0, {{tilted, 20.0}}, Speckle::Gaussian, 10.0);
    darkRamp.rampPerRow = 0.5;
    scenes.push_back(
        {"dark on a ground brightening with depth", tilted, darkRamp, false, Expect::Structure});
    const measure_test::TiltedEllipse aside{150.0, 100.0, 20.0, 45.0, 0.0};
    scenes.push_back({"a structure off column 100", aside,
                      section(50.0, {{aside, 170.0}}, Speckle::Gaussian, 10.0), false,
                      Expect::Refusal});
    for (const auto& [name, ground, speckle, sigma] :
         {std::tuple{"flat 0", 0.0, Speckle::Gaussian, 0.0},
          std::tuple{"flat 128", 128.0, Speckle::Gaussian, 0.0},
          std::tuple{"flat 255", 255.0, Speckle::Gaussian, 0.0},
          std::tuple{"Gaussian speckle only", 100.0, Speckle::Gaussian, 20.0},
          std::tuple{"Rayleigh speckle only", 100.0, Speckle::Rayleigh, 0.0}}) {
        scenes.push_back({name, main, section(ground, {}, speckle, sigma), false, Expect::Refusal});
    }
    // Elongated structures tilted from the axis, the range where the axis meets their edge:
    // the outline runs sideways well past the range's columns.
    constexpr double kDegree = 3.141592653589793 / 180.0;
    for (const auto& [name, degrees] : {std::pair{"dark, elongated, tilted 30 degrees", 30.0},
                                        std::pair{"dark, elongated, tilted 60 degrees", 60.0}}) {
        const measure_test::TiltedEllipse elongated{100.0, 100.0, 14.0, 55.0, degrees * kDegree};
        scenes.push_back({name, elongated,
                          section(140.0, {{elongated, 30.0}}, Speckle::Gaussian, 15.0), false,
                          Expect::Structure, RangeOn::CentreLine});
    }
    // Speckle as an imaging system gives it: Rayleigh, correlated over 3 pixels.
    const auto coarse = [&section](double ground, std::vector<Field::Shape> drawn) {
        Field field = section(ground, std::move(drawn), Speckle::Rayleigh, 0.0);
        field.grain = 1;
        return field;
    };
    const measure_test::TiltedEllipse leaning{100.0, 100.0, 14.0, 55.0, 45.0 * kDegree};
    scenes.push_back({"bright, elongated, tilted 45 degrees, coarse speckle", leaning,
                      coarse(50.0, {{leaning, 170.0}}), false, Expect::Structure,
                      RangeOn::CentreLine});
    const measure_test::TiltedEllipse cyst{103.0, 98.0, 30.0, 45.0, 0.4};
    scenes.push_back({"dark, tilted, the range 3 px inside its ends", cyst,
                      section(150.0, {{cyst, 30.0}}, Speckle::Gaussian, 12.0), false,
                      Expect::Structure, RangeOn::CentreLine, 3.0});
    Field steep = section(0.0, {{tilted, 190.0}}, Speckle::Gaussian, 10.0);
    steep.rampPerRow = 0.8;
    scenes.push_back(
        {"a ground brightening steeply with depth", tilted, steep, false, Expect::Structure});
    Field darkSteep = section(40.0, {{tilted, 10.0}}, Speckle::Gaussian, 10.0);
    darkSteep.rampPerRow = 0.8;
    scenes.push_back({"dark on a ground brightening steeply with depth", tilted, darkSteep, false,
                      Expect::Structure});
    // Bright lesions in coarse speckle, whose troughs inside are not their outside.
    const measure_test::TiltedEllipse lesion{100.0, 100.0, 35.0, 40.0, 0.2};
    scenes.push_back({"bright lesion, textured inside", lesion,
                      coarse(50.0, {{lesion, 160.0, 0.0, 0.25}}), false, Expect::Structure,
                      RangeOn::Extent, 0.0, 0.0, 8});
    scenes.push_back({"bright lesion, a soft edge", lesion, coarse(50.0, {{lesion, 160.0, 8.0}}),
                      false, Expect::Structure, RangeOn::Extent, 0.0, 0.0, 8});
    // The ground reaches 86 below the lesion of 160.
    Field lesionRamp = coarse(30.0, {{lesion, 160.0}});
    lesionRamp.rampPerRow = 0.4;
    scenes.push_back({"bright lesion on a depth ramp", lesion, lesionRamp, false, Expect::Structure,
                      RangeOn::Extent, 0.0, 0.0, 8});
    Field striped = coarse(50.0, {{lesion, 160.0}});
    striped.dropout = {112.0, 0.0, 117.0, 200.0, 10.0};
    scenes.push_back({"bright lesion, a dark stripe through it", lesion, striped, false,
                      Expect::StructureOrRefusal});
    scenes.push_back({"bright lesion 18 grey levels above its ground", lesion,
                      coarse(60.0, {{lesion, 78.0}}), false, Expect::StructureOrRefusal});
    // Whole measurements, the box drawn on the first section.
    const measure_test::TiltedEllipse boxedSection{100.0, 100.0, 30.0, 40.0, 0.0};
    for (const auto& [name, ratio, bright] :
         {std::tuple{"whole, dark, as wide at 90 degrees", 1.0, false},
          std::tuple{"whole, dark, 1.5 times as wide at 90 degrees", 1.5, false},
          std::tuple{"whole, dark, twice as wide at 90 degrees", 2.0, false},
          std::tuple{"whole, dark, half as wide at 90 degrees", 0.5, false},
          std::tuple{"whole, bright, as wide at 90 degrees", 1.0, true},
          std::tuple{"whole, bright, 1.5 times as wide at 90 degrees", 1.5, true},
          std::tuple{"whole, bright, twice as wide at 90 degrees", 2.0, true},
          std::tuple{"whole, bright, half as wide at 90 degrees", 0.5, true}}) {
        scenes.push_back({name, boxedSection,
                          coarse(bright ? 50.0 : 150.0, {{boxedSection, bright ? 170.0 : 30.0}}),
                          false, Expect::Structure, RangeOn::Extent, 0.0, ratio});
    }
    for (const Scene& scene : scenes) {
        const measure_test::TiltedEllipse& e = scene.boxed;
        const double x0 = e.cx - e.HalfWidth();
        const double x1 = e.cx + e.HalfWidth();
        const auto [top, bottom] = scene.range == RangeOn::Extent
                                       ? std::pair{e.cy - e.HalfHeight(), e.cy + e.HalfHeight()}
                                       : e.ColumnSpan(100.0);
        const double y0 = top + scene.inset;
        const double y1 = bottom - scene.inset;
        const int32_t keys = scene.acrossRatio > 0.0 ? 6 : 1;
        int answered = 0;
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE(::testing::Message() << scene.name << ", seed " << seed);
            SetUpRun(4, x0, y0, x1, y1, scene.alongX ? 131074 : 7);
            int32_t onStructure = 0;
            for (int32_t key = 0; key < keys; ++key) {
                // The ellipsoid's section at the key angle: its half-width across the axis
                // between the boxed one (0 degrees) and ratio times it (90 degrees).
                const double t = 30.0 * key * kDegree;
                const double ratio = scene.acrossRatio;
                measure_test::TiltedEllipse at = e;
                Field field = scene.field;
                if (keys > 1) {
                    at.a = e.a * ratio /
                           std::sqrt(ratio * ratio * std::cos(t) * std::cos(t) +
                                     std::sin(t) * std::sin(t));
                    field.shapes.front().ellipse = at;
                }
                const auto drawSeed = static_cast<uint32_t>(seed + 100 * key);
                onStructure += SectionOnEdgeOrRefused(field.Image(drawSeed), at, x0, y0, x1, y1,
                                                      scene.alongX, key, log)
                                   ? 1
                                   : 0;
            }
            if (keys > 1 && onStructure == keys) {
                EXPECT_EQ(Msg3DCall(ECM_SCENE_COMPUTE_CONTOURS, 0).Result, ERR_OK);
            }
            if (onStructure == keys) {
                ++answered;
                EXPECT_NE(scene.expect, Expect::Refusal) << "an answer without a structure";
            }
        }
        if (scene.expect == Expect::Structure) {
            EXPECT_GE(answered, scene.least) << scene.name;
        }
        std::printf("%-52s: %2d answered of 10\n", scene.name, answered);
    }
}

TEST_F(SceneOutlines, TypeFiveOnASectionLargerThanItsWorkingImageAnswers1118WithOneRecord)
{
    // 512 x 512, twice the working image's side: refused, with its record, as every other
    // section type 5 finds no outline on.
    constexpr int32_t kLarge = 512;
    const measure_test::MeasureLogCapture log("scene-outline-large-log");
    std::vector<uint8_t> large(static_cast<size_t>(kLarge * kLarge), 150);
    for (int32_t y = 0; y < kLarge; ++y) {
        for (int32_t x = 0; x < kLarge; ++x) {
            if (std::hypot(x - 256.0, y - 256.0) < 80.0) {
                large[static_cast<size_t>(y * kLarge + x)] = 0;
            }
        }
    }
    SetUpRun(5, 176.0, 176.0, 336.0, 336.0);
    EXPECT_EQ(SendSection(large, 0.0, kLarge), ERR_SCENE_EXCEPTION);
    EXPECT_EQ(log.Records(), 1u) << log.Text();
}

}  // namespace
}  // namespace quadrel
