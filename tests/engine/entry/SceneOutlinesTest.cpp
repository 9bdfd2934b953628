// The automatic outlines through Msg3DPool: a scene with algorithm 4 or 5, a
// 200 x 200 section sent bottom-up, and the key contour read back with
// ECM_SCENE_ADD_RESULT: on the image's ellipse, not the reference box's; the
// outline engine's ellipse when the search finds nothing; 1118 with one debug
// log record when the breast outline finds none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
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

class SceneOutlines : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, ERR_OK); }
    void TearDown() override { static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0)); }

    // Selects the type, sets the run up with the box, sends the image bottom-up at angle 0;
    // the answer of ECM_SCENE_SET_SOURCE_IMAGE.
    static uint32_t RunOnImage(uint32_t type, const std::vector<uint8_t>& topDown, double x0,
                               double y0, double x1, double y1)
    {
        EXPECT_EQ(Msg3DCall(ECM_SCENE_SELECT_ALGORITHM, type).Result, ERR_OK);
        SceneSetupBlock setup{30.0, 40.0, x0, y0, x1, y1, 7, 0};
        EXPECT_EQ(Msg3DCall(ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, 0, &setup).Result, ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, ERR_OK);
        std::vector<uint8_t> bottomUp(topDown.size());
        const size_t row = static_cast<size_t>(kFixtureSide);
        for (size_t r = 0; r < row; ++r) {
            std::copy_n(topDown.begin() + static_cast<std::ptrdiff_t>((row - 1 - r) * row), row,
                        bottomUp.begin() + static_cast<std::ptrdiff_t>(r * row));
        }
        SceneAngleBlock block{0.0, kFixtureSide, kFixtureSide, bottomUp.data()};
        return Msg3DCall(ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, 0, 0, &block).Result;
    }

    // Key contour 0 as image pixels.
    static std::vector<Point2D> KeyContour()
    {
        auto block = std::make_unique<SceneContourBlock>();
        const Msg3DReply reply = Msg3DCall(ECM_SCENE_ADD_RESULT, 0, 0, 0, 0, nullptr, block.get());
        EXPECT_EQ(reply.Result, ERR_OK);
        std::vector<Point2D> points;
        for (int i = 0; i < static_cast<int>(block->Count); ++i) {
            points.push_back({block->Points[2 * i], block->Points[2 * i + 1]});
        }
        return points;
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

TEST_F(SceneOutlines, TypeFourOnBlackGivesTheOutlineEnginesEllipse)
{
    const std::vector<uint8_t> black(static_cast<size_t>(kFixtureSide * kFixtureSide), 0);
    ASSERT_EQ(RunOnImage(4, black, 50.0, 70.0, 150.0, 130.0), ERR_OK);
    for (const Point2D& p : KeyContour()) {
        EXPECT_NEAR(DistanceToEllipse(p, 100.0, 100.0, 50.0, 30.0), 0.0, 0.1);
    }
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

}  // namespace
}  // namespace quadrel
