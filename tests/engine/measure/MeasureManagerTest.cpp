// The measurement manager: the algorithm table, the set-up's checks, the
// interpolation of key contours and of the contours between them, the zoom
// round trip of export and import, and the result flags of each state.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/AutoBreastAlgorithm.h"
#include "engine/measure/AutoLogAAlgorithm.h"
#include "engine/measure/InscribedEllipseAlgorithm.h"
#include "engine/measure/MakeMeasureAlgorithm.h"
#include "engine/measure/MeasureManager.h"

namespace quadrel {
namespace {

// Drives MeasureManager through its working order and compares what it holds with values worked
// out by hand. A manager needs an algorithm first, then a set-up, then a run at the key angles,
// then InterpolateContours and InterpolateFromKeyContours, before its contours and result flags
// mean anything. Where blends are measured, a stand-alone linear algorithm replaces the real
// table, so the expected points follow from a formula; elsewhere the table's inscribed ellipse
// gives circles of radius 50. Algorithms write image pixels, while the manager's contours are
// offsets from the centre of the box, which is why this centre appears in some expectations and
// not in others.
constexpr double kCentreX = 1000.0;
constexpr double kCentreY = 800.0;

// Point j at angle a (degrees): (centre x + 10 + j + 0.5 a, centre y - 20 + 2 j - 0.25 a),
// linear in the angle, so any blend by angle between two such contours is exact.
class LinearAlgorithm final : public MeasureAlgorithm {
public:
    // The box is ignored: Run places its points about kCentreX and kCentreY, so the outline only
    // matches set-ups centred there, as those from Block are.
    void Setup(const MeasureSetup&) override {}
    void Run(const MeasureImage& image, std::span<Point2D> points) override
    {
        for (size_t j = 0; j < points.size(); ++j) {
            const double jj = static_cast<double>(j);
            // Point 2 at 31 degrees has x = 1000 + 10 + 2 + 15.5 = 1027.5, which the manager holds
            // as 27.5 from the centre.
            points[j] = Point2D{kCentreX + 10.0 + jj + 0.5 * image.Angle,
                                kCentreY - 20.0 + 2.0 * jj - 0.25 * image.Angle};
        }
    }
};

// The type is ignored, so a manager built with this function gets the linear outline whatever
// number SelectAlgorithm is given.
std::unique_ptr<MeasureAlgorithm> MakeLinear(int32_t)
{
    return std::make_unique<LinearAlgorithm>();
}

// The box is a square about the centre, 950..1050 by 750..850 by default, so an inscribed ellipse
// becomes a circle of radius 50. The point count is a double, which lets a test pass NaN.
SceneSetupBlock Block(double keyStep, double points, double half = 50.0)
{
    return SceneSetupBlock{keyStep,          points,           kCentreX - half, kCentreY - half,
                           kCentreX + half, kCentreY + half, 3,               4};
}

void RunAngles(MeasureManager& manager, std::initializer_list<double> angles)
{
    for (const double angle : angles) {
        // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
        ASSERT_EQ(manager.RunAtAngle(MeasureImage{angle, 8, 8, nullptr}), ERR_OK);
    }
}

TEST(MeasureAlgorithmTable, TypesOneToSevenMakeTheirAlgorithms)
{
    // The loop runs past both ends of the table, so -1, 0, 8 and 9 must give null.
    for (int32_t type = -1; type <= 9; ++type) {
        SCOPED_TRACE(type);
        const std::unique_ptr<MeasureAlgorithm> algorithm = MakeMeasureAlgorithm(type);
        const bool known = type >= 1 && type <= 7;
        ASSERT_EQ(algorithm != nullptr, known);
        if (type == 4) {
            EXPECT_NE(dynamic_cast<AutoLogAAlgorithm*>(algorithm.get()), nullptr);
        } else if (type == 5) {
            EXPECT_NE(dynamic_cast<AutoBreastAlgorithm*>(algorithm.get()), nullptr);
        } else if (known) {
            // Types 1, 2, 3, 6 and 7 share this one class.
            EXPECT_NE(dynamic_cast<InscribedEllipseAlgorithm*>(algorithm.get()), nullptr);
        }
    }
}

TEST(InscribedEllipse, PointZeroOnTopThenClockwise)
{
    InscribedEllipseAlgorithm algorithm;
    // Eight points are 45 degrees apart, so indices 2 and 4 are a quarter and a half turn from the
    // top.
    algorithm.Setup(MeasureSetup{30, 8, 10.0, 20.0, 50.0, 100.0, {}});
    std::vector<Point2D> points(8);
    algorithm.Run(MeasureImage{}, points);
    // Centre (30, 60), half sides 20 and 40; y points down.
    EXPECT_DOUBLE_EQ(points[0].x, 30.0);
    EXPECT_DOUBLE_EQ(points[0].y, 20.0);
    EXPECT_DOUBLE_EQ(points[2].x, 50.0);
    // A sine or cosine that should be 0 can come out near 1e-16, so the coordinates that depend on
    // it get a tolerance.
    EXPECT_NEAR(points[2].y, 60.0, 1e-12);
    EXPECT_NEAR(points[4].x, 30.0, 1e-12);
    EXPECT_DOUBLE_EQ(points[4].y, 100.0);
}

TEST(MeasureManagerSetup, RefusesBadBlocksAndChangesNothing)
{
    struct Case {
        const char* name;
        SceneSetupBlock block;
        bool accepted;
    };
    // Most refused blocks break a single rule. 36 points is in range but no multiple of 8, while
    // 1008 = 126 x 8 is a multiple but above 1000. A step of 24 is a multiple of 6 but 180 / 24 =
    // 7.5; 15 divides 180 but is no multiple of 6.
    const Case cases[] = {
        {"40 points, step 30", Block(30, 40), true},
        {"8 points, step 6", Block(6, 8), true},
        {"1000 points, step 180", Block(180, 1000), true},
        {"36 points", Block(30, 36), false},
        {"0 points", Block(30, 0), false},
        {"1008 points", Block(30, 1008), false},
        {"NaN points", Block(30, std::nan("")), false},
        {"step 24 does not divide 180", Block(24, 40), false},
        {"step 15 not a multiple of 6", Block(15, 40), false},
        {"step 0", Block(0, 40), false},
        {"corner below 0", SceneSetupBlock{30, 40, -1, 0, 10, 10, 0, 0}, false},
        {"corner above 4096", SceneSetupBlock{30, 40, 0, 0, 4097, 10, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new manager, so the default point count after a refusal cannot be left
        // over from an accepted block.
        MeasureManager manager;
        manager.SelectAlgorithm(1);
        if (c.accepted) {
            EXPECT_NO_THROW(manager.Setup(c.block));
        } else {
            EXPECT_THROW(manager.Setup(c.block), qex::qexInvalidArgument);
            EXPECT_EQ(manager.PointsPerContour(), SCENE_DEFAULT_POINTS);
        }
    }
    // The block is valid here; what is lacking is the algorithm. Setup reports that by an
    // exception, RunAtAngle by its return code.
    MeasureManager withoutAlgorithm;
    EXPECT_THROW(withoutAlgorithm.Setup(Block(30, 40)), qex::qexNullPoint);
    EXPECT_EQ(withoutAlgorithm.RunAtAngle(MeasureImage{}), ERR_NULL_OBJECT);
}

TEST(MeasureManagerRun, OnlyKeyAnglesTakeAnOutline)
{
    MeasureManager manager(MakeLinear);
    manager.SelectAlgorithm(1);
    manager.Setup(Block(30, 8));
    // 12 degrees is contour 2, but with a step of 30 only each fifth contour is a key. 180 degrees
    // would be contour 30, one past the last.
    EXPECT_THROW(static_cast<void>(manager.RunAtAngle(MeasureImage{12.0, 8, 8, nullptr})),
                 qex::qexInvalidArgument);
    EXPECT_THROW(static_cast<void>(manager.RunAtAngle(MeasureImage{180.0, 8, 8, nullptr})),
                 qex::qexInvalidArgument);
    // 31 degrees rounds to contour 5, key 1.
    EXPECT_EQ(manager.RunAtAngle(MeasureImage{31.0, 8, 8, nullptr}), ERR_OK);
    // The algorithm still gets the angle as passed: the x checked below contains 0.5 x 31 = 15.5,
    // not the 15 of the key's own 30 degrees.
    EXPECT_TRUE(manager.KeyDone(1));
    EXPECT_FALSE(manager.KeyDone(0));
    // Pixels about the centre of the reference box.
    EXPECT_DOUBLE_EQ(manager.Contours().Contour(5)[2].x, 10.0 + 2.0 + 15.5);
}

TEST(MeasureManagerInterpolation, ExactOnLinearData)
{
    MeasureManager manager(MakeLinear);
    manager.SelectAlgorithm(4);
    manager.Setup(Block(30, 8));
    // Key 2 (60 degrees) missing: filled from keys 1 and 3.
    RunAngles(manager, {0.0, 30.0, 90.0, 120.0, 150.0});
    // The order matters: this call fills the missing key 2 (contour 10), and the next one blends
    // contours 6..9 and 11..14 from it.
    manager.InterpolateContours();
    manager.InterpolateFromKeyContours();
    // Every contour from 0 to 25 is the algorithm's outline at its own angle.
    for (int32_t k = 0; k <= 25; ++k) {
        const double angle = 6.0 * k;
        for (int32_t j = 0; j < 8; ++j) {
            SCOPED_TRACE(::testing::Message() << "contour " << k << " point " << j);
            const Point2D p = manager.Contours().Contour(k)[static_cast<size_t>(j)];
            EXPECT_NEAR(p.x, 10.0 + j + 0.5 * angle, 1e-9);
            EXPECT_NEAR(p.y, -20.0 + 2.0 * j - 0.25 * angle, 1e-9);
        }
    }
    // Past contour 25 the blend runs onto contour 0 seen from the other side: point j takes
    // contour 0's point (8 - j) mod 8 with x mirrored.
    for (int32_t k = 26; k <= 29; ++k) {
        // The weight runs from 1/5 at contour 26 to 4/5 at contour 29; it would reach 1 at contour
        // 30, the half turn.
        const double w = (k - 25) / 5.0;
        for (int32_t j = 0; j < 8; ++j) {
            SCOPED_TRACE(::testing::Message() << "contour " << k << " point " << j);
            // The modulo keeps point 0 on itself, where 8 - 0 would be past the end; point 1 pairs
            // with point 7.
            const int32_t mirrored = (8 - j) % 8;
            // Contour 25 stands at 150 degrees, hence 0.5 x 150 = 75 and 0.25 x 150 = 37.5. For
            // contour 26, point 0, x goes from 85 toward -10 by a fifth: 66.
            const double fromX = 10.0 + j + 75.0;
            const double fromY = -20.0 + 2.0 * j - 37.5;
            const double toX = -(10.0 + mirrored);
            const double toY = -20.0 + 2.0 * mirrored;
            const Point2D p = manager.Contours().Contour(k)[static_cast<size_t>(j)];
            EXPECT_NEAR(p.x, fromX + (toX - fromX) * w, 1e-9);
            EXPECT_NEAR(p.y, fromY + (toY - fromY) * w, 1e-9);
        }
    }
}

TEST(MeasureManagerInterpolation, HalfTheKeysOrFewerIsEmptyAndClears)
{
    MeasureManager manager(MakeLinear);
    manager.SelectAlgorithm(1);
    manager.Setup(Block(30, 8));
    RunAngles(manager, {0.0, 60.0, 120.0});
    // Three of six keys is exactly half, which is still too few.
    EXPECT_THROW(manager.InterpolateContours(), qex::qexEmpty);
    for (int32_t key = 0; key < manager.KeyCount(); ++key) {
        EXPECT_FALSE(manager.KeyDone(key));
    }
    // The failed call also cleared the keys that had been run, so they are run again. Now four of
    // six are present, and the missing keys 1 and 3 each lie between two that were run.
    RunAngles(manager, {0.0, 60.0, 120.0, 150.0});
    EXPECT_NO_THROW(manager.InterpolateContours());
    for (int32_t key = 0; key < manager.KeyCount(); ++key) {
        EXPECT_TRUE(manager.KeyDone(key));
    }
}

TEST(MeasureManagerEdit, ExportAtZoomThenImportRoundTrips)
{
    MeasureManager manager;
    manager.SelectAlgorithm(2);
    manager.Setup(Block(30, 16));
    RunAngles(manager, {0.0, 30.0, 60.0, 90.0, 120.0, 150.0});
    manager.InterpolateContours();
    manager.InterpolateFromKeyContours();
    // A copy, because the import below overwrites contour 10, which is key 2 at 60 degrees.
    const std::vector<Point2D> before(manager.Contours().Contour(10).begin(),
                                      manager.Contours().Contour(10).end());
    manager.SetBaseZoom(100);
    // Twice the base zoom doubles the offsets from the centre but not the centre itself: the top
    // point (0, -50) is exported at y = 800 - 100 = 700.
    manager.SetZoom(200);

    auto exported = std::make_unique<SceneContourBlock>();
    manager.ExportContour(2, *exported);
    ASSERT_EQ(exported->Count, 16.0);
    for (size_t j = 0; j < before.size(); ++j) {
        EXPECT_DOUBLE_EQ(exported->Points[2 * j], kCentreX + 2.0 * before[j].x);
        EXPECT_DOUBLE_EQ(exported->Points[2 * j + 1], kCentreY + 2.0 * before[j].y);
    }

    auto edit = std::make_unique<SceneEditRecord>();
    edit->KeyIndex = 2.0;
    edit->PointCount = 16.0;
    // 16 points as alternating x and y make 32 values.
    std::copy_n(exported->Points, 32, edit->Points);
    manager.ImportContour(*edit);
    // The import takes the points back to base zoom and smooths them (1, 2, 1) / 4.
    for (size_t j = 0; j < before.size(); ++j) {
        // The outline is closed, so j + 15 modulo 16 is the point before j, and point 0 has point
        // 15 as its neighbour. Smoothing draws this circle in from radius 50 to about 48.1, so the
        // round trip does not give back the same points.
        const Point2D& a = before[(j + 15) % 16];
        const Point2D& b = before[(j + 1) % 16];
        const Point2D p = manager.Contours().Contour(10)[j];
        EXPECT_NEAR(p.x, (a.x + 2.0 * before[j].x + b.x) / 4.0, 1e-9);
        EXPECT_NEAR(p.y, (a.y + 2.0 * before[j].y + b.y) / 4.0, 1e-9);
    }
    // A step of 30 gives keys 0..5, so 6 is the first index out of range.
    edit->KeyIndex = 6.0;
    EXPECT_THROW(manager.ImportContour(*edit), qex::qexInvalidArgument);
    // The index is made valid again so that only the count, 15 against the set-up's 16, can cause
    // the refusal.
    edit->KeyIndex = 2.0;
    edit->PointCount = 15.0;
    EXPECT_THROW(manager.ImportContour(*edit), qex::qexInvalidArgument);
}

TEST(MeasureManagerResults, FlagsFollowTheState)
{
    struct Case {
        int32_t state;
        int32_t a;
        int32_t b;
        ResultFlags expected;
    };
    // Circle contours of radius 50: the first set lies a inside, the second b outside.
    const Case cases[] = {
        {SCENE_STATE_FIRST, 10, 0, {7, 1, 0}},   {SCENE_STATE_FIRST, 50, 0, {7, 0, 0}},
        {SCENE_STATE_SECOND, 0, 5, {7, 0, 1}},   {SCENE_STATE_BOTH, 10, 5, {7, 1, 1}},
        {SCENE_STATE_BOTH, 60, 5, {7, 0, 1}},    {SCENE_STATE_NONE, 10, 5, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " a " << c.a << " b " << c.b);
        MeasureManager manager;
        manager.SelectAlgorithm(3);
        manager.Setup(Block(30, 16));
        RunAngles(manager, {0.0, 30.0, 60.0, 90.0, 120.0, 150.0});
        manager.InterpolateContours();
        manager.InterpolateFromKeyContours();
        manager.SetMeasureSet(SceneMeasureSet{c.state, 0, c.a, c.b});
        // The 7s show which entries are written: entry 0 keeps its 7 throughout, and
        // SCENE_STATE_NONE leaves the other two alone as well.
        ResultFlags flags{7, 7, 7};
        manager.GetResultFlags(flags);
        EXPECT_EQ(flags, c.expected);
        if (c.expected[1] == 1) {
            // The contour shell draws and traces whole pixels: within 3.5 px of the band's
            // inner edge (ContourShellTest states the sources of the offset).
            const Point2D p = manager.ResultSet(1).Contour(3)[0];
            // Result points are offsets from the centre too, so their length is the radius, 40 for
            // an inset of 10.
            EXPECT_NEAR(std::hypot(p.x, p.y), 50.0 - c.a, 3.5);
        }
    }
    MeasureManager manager;
    EXPECT_THROW(manager.SetMeasureSet(SceneMeasureSet{165, 0, 0, 0}), qex::qexInvalidArgument);
}

TEST(MeasureManagerResults, NoSetIsValidBeforeTheContoursAreFilled)
{
    // After the set-up every contour sits at the centre: a band round it is no result.
    MeasureManager manager;
    manager.SelectAlgorithm(3);
    manager.Setup(Block(30, 16));
    // The set is chosen once, and the flags are then read after each later step, so they have to
    // follow the contours without another call here.
    manager.SetMeasureSet(SceneMeasureSet{SCENE_STATE_BOTH, 0, 10, 5});
    ResultFlags flags{7, 7, 7};
    manager.GetResultFlags(flags);
    EXPECT_EQ(flags, (ResultFlags{7, 0, 0}));
    // Every key contour found but not yet filled in: still none.
    RunAngles(manager, {0.0, 30.0, 60.0, 90.0, 120.0, 150.0});
    manager.GetResultFlags(flags);
    EXPECT_EQ(flags, (ResultFlags{7, 0, 0}));
    manager.InterpolateContours();
    manager.InterpolateFromKeyContours();
    manager.GetResultFlags(flags);
    EXPECT_EQ(flags, (ResultFlags{7, 1, 1}));
    // A new set-up takes the validity away again.
    manager.Setup(Block(30, 16));
    // The entries still hold 1 from the last read, so the zeros expected next must be written by
    // this call.
    manager.GetResultFlags(flags);
    EXPECT_EQ(flags, (ResultFlags{7, 0, 0}));
}

}  // namespace
}  // namespace quadrel
