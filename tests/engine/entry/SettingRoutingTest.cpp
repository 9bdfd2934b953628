// The setters' routing between the engine and the second engine, and what
// the dispatcher remembers of them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "quadrel/msg3d.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using test::ExpectedReply;
using test::Msg3DCall;
using test::ReplyMatches;

class SettingRouting : public test::EngineStateTest {
protected:
    void SetUp() override
    {
        test::EngineStateTest::SetUp();
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    }

    static void CreateSecondEngine()
    {
        ASSERT_EQ(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE).Result, ERR_OK);
    }

    struct Window {
        int32_t Low = 0;
        int32_t High = 0;
    };

    static Window DocumentWindow(const VolumeEngine& engine)
    {
        Window window;
        engine.Document()->GetValueRange(&window.Low, &window.High);
        return window;
    }
};

TEST_F(SettingRouting, RenderModeIsRememberedOnlyWithoutSecondEngine)
{
    // The renderer is missing, and the memo takes w(P0) all the same.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SET_RENDER_MODE, 0, 0x10007),
                             ExpectedReply{.Result = ERR_NULL_OBJECT}));
    EXPECT_EQ(DispatchMemo.RenderMode, 7);
    EXPECT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, 0xFFFF).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.RenderMode, -1);
    EXPECT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, 12).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.RenderMode, 12);

    CreateSecondEngine();
    EXPECT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, 3).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.RenderMode, 12);
}

TEST_F(SettingRouting, ImageMixIsRememberedOnlyWithoutSecondEngine)
{
    EXPECT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, 40).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.ImageMix, 40);
    CreateSecondEngine();
    EXPECT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, 70).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.ImageMix, 40);
}

TEST_F(SettingRouting, GammaIsRememberedFirstEvenWhenRefused)
{
    // The gamma setter needs the renderer and refuses; the memo is written
    // before it runs, with or without a second engine.
    EXPECT_EQ(Msg3DCall(ECM_SET_GAMMA, 0, 2).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.Gamma, 2.0);
    EXPECT_EQ(Msg3DCall(ECM_SET_GAMMA, 0, -7).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.Gamma, -7.0);
    CreateSecondEngine();
    EXPECT_EQ(Msg3DCall(ECM_SET_GAMMA, 0, 1).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.Gamma, 1.0);
}

struct GrayWindowCase {
    int32_t Low;
    int32_t High;
    uint32_t Result;
    int32_t MemoLow;
    int32_t MemoHigh;
};

TEST_F(SettingRouting, GrayWindowIsRememberedOnlyWhenTheEngineAcceptsIt)
{
    // An accepted window reaches the document and the memo, then the gray
    // tables need the renderer (1108). A refused one changes no memo.
    constexpr std::array<GrayWindowCase, 7> kCases{{
        {10, 200, ERR_NULL_OBJECT, 10, 200},
        {10, 10, ERR_OUT_OF_RANGE, 10, 200},
        {-1, 50, ERR_OUT_OF_RANGE, 10, 200},
        {0, 256, ERR_OUT_OF_RANGE, 10, 200},
        {90, 40, ERR_OUT_OF_RANGE, 10, 200},
        {0, 255, ERR_NULL_OBJECT, 0, 255},
        {25, 26, ERR_NULL_OBJECT, 25, 26},
    }};
    for (const GrayWindowCase& testCase : kCases) {
        SCOPED_TRACE(testing::Message() << testCase.Low << ", " << testCase.High);
        EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SET_GRAY_WINDOW, 0, testCase.Low, testCase.High),
                                 ExpectedReply{.Result = testCase.Result}));
        EXPECT_EQ(DispatchMemo.GrayLow, testCase.MemoLow);
        EXPECT_EQ(DispatchMemo.GrayHigh, testCase.MemoHigh);
    }
    EXPECT_EQ(DocumentWindow(*gEngine).Low, 25);
    EXPECT_EQ(DocumentWindow(*gEngine).High, 26);
}

TEST_F(SettingRouting, GrayWindowGoesToTheSecondEngineAlone)
{
    ASSERT_EQ(Msg3DCall(ECM_SET_GRAY_WINDOW, 0, 10, 200).Result, ERR_NULL_OBJECT);
    CreateSecondEngine();
    EXPECT_EQ(Msg3DCall(ECM_SET_GRAY_WINDOW, 0, 20, 100).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DocumentWindow(*gSecondVolumeEngine).Low, 20);
    EXPECT_EQ(DocumentWindow(*gSecondVolumeEngine).High, 100);
    EXPECT_EQ(DocumentWindow(*gEngine).Low, 10);
    EXPECT_EQ(DocumentWindow(*gEngine).High, 200);
    EXPECT_EQ(DispatchMemo.GrayLow, 10);
    EXPECT_EQ(DispatchMemo.GrayHigh, 200);
}

TEST_F(SettingRouting, ZoomIsRememberedOnlyWithin25To400)
{
    struct ZoomCase {
        int32_t Percent;
        int32_t Memo;
    };
    constexpr std::array<ZoomCase, 8> kCases{{
        {150, 150}, {24, 150}, {401, 150}, {25, 25},
        {400, 400}, {0, 400}, {-100, 400}, {100, 100},
    }};
    for (const ZoomCase& testCase : kCases) {
        SCOPED_TRACE(testCase.Percent);
        // The engine's zoom needs the view geometry.
        EXPECT_EQ(Msg3DCall(ECM_SET_MAGNIFICATION, 0, testCase.Percent).Result, ERR_NULL_OBJECT);
        EXPECT_EQ(DispatchMemo.ZoomPercent, testCase.Memo);
    }
    CreateSecondEngine();
    EXPECT_EQ(Msg3DCall(ECM_SET_MAGNIFICATION, 0, 200).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.ZoomPercent, 100);
}

// A size the engine refuses is not remembered (sizes it takes are, with the
// contour slices in SceneEngineMessagesTest): with no volume loaded the engine
// answers 1108 for every view and the memo keeps its sizes.
TEST_F(SettingRouting, ViewSizeTheEngineRefusesIsNotRemembered)
{
    struct ViewSizeCase {
        uint32_t SubCode;
        int32_t Width;
        int32_t Height;
    };
    constexpr std::array<ViewSizeCase, 4> kCases{{
        {ECC_PLANE_A, 300, 200}, {ECC_PLANE_B, 301, 201}, {ECC_PLANE_C, 700, -5},
        {ECC_PLANE_3D, 180, 190},
    }};
    for (const ViewSizeCase& testCase : kCases) {
        EXPECT_EQ(Msg3DCall(ECM_SET_VIEW_SIZE, testCase.SubCode, testCase.Width, testCase.Height)
                      .Result,
                  ERR_NULL_OBJECT);
    }
    const auto expectMemoUnset = [] {
        for (size_t plane = 0; plane < DispatchMemo.ViewSize.size(); ++plane) {
            SCOPED_TRACE(plane);
            EXPECT_EQ(DispatchMemo.ViewSize[plane].Width, 0);
            EXPECT_EQ(DispatchMemo.ViewSize[plane].Height, 0);
        }
    };
    expectMemoUnset();
    // The do-nothing sub-code leaves the memo; so does a refusal beside a
    // second engine.
    EXPECT_EQ(Msg3DCall(ECM_SET_VIEW_SIZE, ECC_VIEW_SIZE_NONE, 9, 9).Result, ERR_OK);
    CreateSecondEngine();
    EXPECT_EQ(Msg3DCall(ECM_SET_VIEW_SIZE, ECC_PLANE_B, 64, 32).Result, ERR_NULL_OBJECT);
    expectMemoUnset();
}

TEST_F(SettingRouting, ViewAndRendererSettersAnswerTheMissingObjectOnEitherRoute)
{
    struct SetterCase {
        uint32_t Message;
        uint32_t SubCode;
    };
    // Rotation, translation and thresholds reach the view geometry or the
    // renderer of whichever engine the route picks.
    constexpr std::array<SetterCase, 6> kCases{{
        {ECM_SET_VIEW_ANGLE, ECC_AXIS_X}, {ECM_SET_VIEW_ANGLE, ECC_AXIS_Z},
        {ECM_TRANSLATE_VIEW, ECC_AXIS_Y}, {ECM_SET_THRESHOLDS, 0},
        {ECM_SET_MAGNIFICATION, 0},       {ECM_SET_IMAGE_MIX, 0},
    }};
    for (const bool withSecond : {false, true}) {
        if (withSecond) {
            CreateSecondEngine();
        }
        for (const SetterCase& testCase : kCases) {
            SCOPED_TRACE(testing::Message() << testCase.Message << " second " << withSecond);
            EXPECT_TRUE(ReplyMatches(Msg3DCall(testCase.Message, testCase.SubCode, 30, 40),
                                     ExpectedReply{.Result = ERR_NULL_OBJECT}));
        }
    }
}

}  // namespace
}  // namespace quadrel
