// The two scene messages that also work on the engine: ECM_SCENE_GET_MEASUREMENT
// (the volume record in the engine's millimetres) and ECM_SCENE_CONTOUR_SLICES
// (the model's slices as plane A's masked slices) on geometry-0 and geometry-1
// volumes with plane A 200 x 200, and the slice message's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/render/BoxVolume.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel::test {
namespace {

using geometry_test::FamilyVolume;
using geometry_test::LoadAndPrepareFile;
using geometry_test::MakeFamilyVolume;
using geometry_test::WriteFamilyQdr;

constexpr int32_t kRadius = 30;

class SceneEngineMessages : public EngineStateTest {
protected:
    void LoadFamily(int32_t family, int32_t planeSide)
    {
        const FamilyVolume volume = MakeFamilyVolume(family, DATA_CODE_GREY, 3);
        const std::string path = folder_.File("source.qdr");
        WriteFamilyQdr(path, volume);
        ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
        ASSERT_EQ(SetViewSize(0, planeSide, planeSide), ERR_OK);
    }

    // A sphere of kRadius pixels: algorithm 1 on a square box, every key angle.
    static void MeasureSphere()
    {
        ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SCENE_SELECT_ALGORITHM, 1).Result, ERR_OK);
        SceneSetupBlock setup{30.0, 40.0, 100.0 - kRadius, 100.0 - kRadius, 100.0 + kRadius,
                              100.0 + kRadius, 0, 0};
        ASSERT_EQ(Msg3DCall(ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, 0, &setup).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, ERR_OK);
        for (const double angle : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
            SceneAngleBlock block{angle, 8.0, 8.0, nullptr};
            ASSERT_EQ(Msg3DCall(ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, 0, 0, &block).Result, ERR_OK);
        }
        ASSERT_EQ(Msg3DCall(ECM_SCENE_COMPUTE_CONTOURS, 0).Result, ERR_OK);
    }

    ScratchFolder folder_;
};

TEST_F(SceneEngineMessages, MeasurementIsTheBallInTheEnginesMillimetres)
{
    // A Cartesian volume whose header gives a voxel size.
    const std::string path = folder_.File("grey.qdr");
    WriteGreyQdr(path, MakeVolume(20, 24, 28, [](int32_t x, int32_t, int32_t) {
                     return static_cast<uint8_t>(x);
                 }));
    ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
    ASSERT_EQ(SetViewSize(0, 200, 200), ERR_OK);
    MeasureSphere();
    double millimetres = 0.0;
    ASSERT_EQ(Msg3DCall(ECM_GET_MM_PER_PIXEL, 0, 0, 0, 0, nullptr, &millimetres).Result, ERR_OK);
    ASSERT_GT(millimetres, 0.0);
    SceneVolumeRecord record{};
    const Msg3DReply reply =
        Msg3DCall(ECM_SCENE_GET_MEASUREMENT, 0, 0, 0, 0, nullptr, &record);
    EXPECT_TRUE(ReplyMatches(reply, ExpectedReply{.Ptr = PointsTo(&record)}));
    const double radius = kRadius * millimetres;
    const double ball = 4.0 / 3.0 * std::numbers::pi * radius * radius * radius;
    EXPECT_NEAR(record.General, ball, 0.01 * ball);
    EXPECT_DOUBLE_EQ(record.SliceSpacing, millimetres);
    EXPECT_EQ(Msg3DCall(ECM_SCENE_GET_MEASUREMENT, 0).Result, ERR_NULL_OBJECT);
}

TEST_F(SceneEngineMessages, ContourSlicesFillPlaneAsMaskedSlices)
{
    for (const int32_t family : {0, 1}) {
        SCOPED_TRACE(family);
        LoadFamily(family, SCENE_SLICE_SIDE);
        MeasureSphere();
        EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0x55).Result, ERR_OK);
        EXPECT_EQ(DispatchMemo.ContourSliceCount, 2 * kRadius + 1);
        EXPECT_TRUE(gEngine->SlicesExtracted());
        std::shared_ptr<BoxVolume> stack;
        std::shared_ptr<BoxVolume> companion;
        ASSERT_EQ(gEngine->GetBoxVolumes(stack, companion), ERR_OK);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->Bytes(), size_t{2 * kRadius + 1} * SCENE_SLICE_BYTES);
        static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
        static_cast<void>(Msg3DCall(ECM_RELEASE_ENGINE, 0));
    }
}

TEST_F(SceneEngineMessages, ContourSlicesRefusals)
{
    // No engine, or no scene: 1108 before anything else.
    MeasureSphere();
    EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_NULL_OBJECT);
    static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
    LoadFamily(0, SCENE_SLICE_SIDE);
    EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_NULL_OBJECT);
    // A model not built has no slices.
    ASSERT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_OUT_OF_RANGE);
    EXPECT_FALSE(gEngine->SlicesExtracted());
    // Plane A of another size: the engine refuses the mask's length.
    MeasureSphere();
    ASSERT_EQ(SetViewSize(0, 199, 200), ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_BAD_SIZE);
    EXPECT_FALSE(gEngine->SlicesExtracted());
    // A first slice shifted out of 16 bits by half of a huge plane-A height.
    DispatchMemo.ViewSize[0].Height = 70000;
    EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_OUT_OF_RANGE);
}

}  // namespace
}  // namespace quadrel::test
