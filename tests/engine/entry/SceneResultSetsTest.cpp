// Result sets 1 and 2 through Msg3DPool: a model built from a bright disc found
// at every key angle (algorithm 4, 200 x 200 images sent bottom-up), then
// ECM_SCENE_SET_MEASURE_KIND, ECM_SCENE_RECOMPUTE_RESULT 1025 and the section
// through the centre (ECM_SCENE_EXPORT_CONTOUR 145): the first result section
// lies A inside the disc's edge, the second B outside it. A set asked for before
// the contours exist, a value outside 1..1024 or an A too wide for the disc
// leaves its section empty; a state outside 161..164 answers 1115.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/engine/measure/OutlineFixtures.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using measure_test::kFixtureSide;
using test::Msg3DCall;

constexpr double kDiscRadius = 40.0;
constexpr double kCentre = 100.0;
// The outline finder keeps within 3 px of the edge, the shell's band within 3.5 px.
constexpr double kOutlineTolerance = 3.0;
constexpr double kBandTolerance = 3.5;

class SceneResultSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SCENE_SELECT_ALGORITHM, 4).Result, ERR_OK);
        // A box 100 wide round a disc 80 across, its y range the disc's: the outline comes
        // from the image.
        SceneSetupBlock setup{30.0, 40.0, 50.0, 60.0, 150.0, 140.0, 7, 0};
        ASSERT_EQ(Msg3DCall(ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, 0, &setup).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, ERR_OK);
    }
    void TearDown() override { static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0)); }

    // The disc at every key angle; the disc is symmetric, so bottom-up is top-down.
    static void SendDiscAtEveryKeyAngle()
    {
        for (const double angle : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
            std::vector<uint8_t> image = measure_test::BrightNoisyEllipse(kDiscRadius, kDiscRadius);
            SceneAngleBlock block{angle, kFixtureSide, kFixtureSide, image.data()};
            ASSERT_EQ(Msg3DCall(ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, 0, 0, &block).Result, ERR_OK);
        }
    }

    static uint32_t Measure(int32_t state, int32_t a, int32_t b)
    {
        SceneMeasureSet set{state, 0, a, b};
        const uint32_t result = Msg3DCall(ECM_SCENE_SET_MEASURE_KIND, 0, 0, 0, 0, &set).Result;
        EXPECT_EQ(Msg3DCall(ECM_SCENE_RECOMPUTE_RESULT, SCENE_UPDATE_RESULTS).Result, ERR_OK);
        return result;
    }

    static std::unique_ptr<SceneSectionBlock> Section()
    {
        auto section = std::make_unique<SceneSectionBlock>();
        EXPECT_EQ(Msg3DCall(ECM_SCENE_EXPORT_CONTOUR, SCENE_PLANE_Z, 0, 0, 0, nullptr,
                            section.get())
                      .Result,
                  ERR_OK);
        return section;
    }

    // Every point of section m within the tolerance of a circle about the centre.
    static void ExpectRound(const SceneSectionBlock& section, int m, double radius)
    {
        SCOPED_TRACE(m);
        ASSERT_GE(section.Counts[m], 16.0);
        for (int32_t i = 0; i < static_cast<int32_t>(section.Counts[m]); ++i) {
            EXPECT_NEAR(std::hypot(section.Points[m][2 * i] - kCentre,
                                   section.Points[m][2 * i + 1] - kCentre),
                        radius, kOutlineTolerance + kBandTolerance)
                << "point " << i;
        }
    }
};

TEST_F(SceneResultSets, BandsLieAInsideAndBOutsideTheDisc)
{
    SendDiscAtEveryKeyAngle();
    ASSERT_EQ(Msg3DCall(ECM_SCENE_COMPUTE_CONTOURS, 0).Result, ERR_OK);
    struct Case {
        int32_t state;
        int32_t a;
        int32_t b;
        bool first;
        bool second;
    };
    const Case cases[] = {
        {SCENE_STATE_FIRST, 10, 0, true, false},
        {SCENE_STATE_SECOND, 0, 10, false, true},
        {SCENE_STATE_BOTH, 5, 15, true, true},
        {SCENE_STATE_FIRST, 1, 20, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " A " << c.a << " B " << c.b);
        ASSERT_EQ(Measure(c.state, c.a, c.b), ERR_OK);
        const std::unique_ptr<SceneSectionBlock> section = Section();
        ExpectRound(*section, 0, kDiscRadius);
        if (c.first) {
            ExpectRound(*section, 1, kDiscRadius - c.a);
        } else {
            EXPECT_EQ(section->Counts[1], 0.0);
        }
        if (c.second) {
            ExpectRound(*section, 2, kDiscRadius + c.b);
        } else {
            EXPECT_EQ(section->Counts[2], 0.0);
        }
    }
}

TEST_F(SceneResultSets, InvalidSetsLeaveTheirSectionEmpty)
{
    // Asked for before any contour exists: no valid set, and the model built afterwards
    // shows the general section alone.
    ASSERT_EQ(Measure(SCENE_STATE_BOTH, 10, 10), ERR_OK);
    SendDiscAtEveryKeyAngle();
    ASSERT_EQ(Msg3DCall(ECM_SCENE_COMPUTE_CONTOURS, 0).Result, ERR_OK);
    {
        const std::unique_ptr<SceneSectionBlock> section = Section();
        ExpectRound(*section, 0, kDiscRadius);
        EXPECT_EQ(section->Counts[1], 0.0);
        EXPECT_EQ(section->Counts[2], 0.0);
    }
    struct Case {
        const char* name;
        int32_t a;
        int32_t b;
    };
    const Case cases[] = {
        {"A of 0", 0, 10},
        {"B of 0", 10, 0},
        {"A of 1025", 1025, 10},
        {"negative B", 10, -3},
        {"A too wide for the disc", 45, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid pair first, so an emptied section shows the refusal.
        ASSERT_EQ(Measure(SCENE_STATE_BOTH, 10, 10), ERR_OK);
        const std::unique_ptr<SceneSectionBlock> before = Section();
        ASSERT_GT(before->Counts[1], 0.0);
        ASSERT_GT(before->Counts[2], 0.0);
        ASSERT_EQ(Measure(SCENE_STATE_BOTH, c.a, c.b), ERR_OK);
        const std::unique_ptr<SceneSectionBlock> section = Section();
        ExpectRound(*section, 0, kDiscRadius);
        const bool firstValid = c.a >= 1 && c.a <= 1024 && c.a < kDiscRadius;
        const bool secondValid = c.b >= 1 && c.b <= 1024;
        EXPECT_EQ(section->Counts[1] > 0.0, firstValid);
        EXPECT_EQ(section->Counts[2] > 0.0, secondValid);
    }
    // A state outside 161..164 is refused and changes nothing: the valid pair stays.
    ASSERT_EQ(Measure(SCENE_STATE_BOTH, 10, 10), ERR_OK);
    SceneMeasureSet bad{165, 0, 0, 0};
    EXPECT_EQ(Msg3DCall(ECM_SCENE_SET_MEASURE_KIND, 0, 0, 0, 0, &bad).Result, ERR_BAD_PARAMETER);
    ASSERT_EQ(Msg3DCall(ECM_SCENE_RECOMPUTE_RESULT, SCENE_UPDATE_RESULTS).Result, ERR_OK);
    const std::unique_ptr<SceneSectionBlock> section = Section();
    ExpectRound(*section, 1, kDiscRadius - 10.0);
    ExpectRound(*section, 2, kDiscRadius + 10.0);
}

}  // namespace
}  // namespace quadrel
