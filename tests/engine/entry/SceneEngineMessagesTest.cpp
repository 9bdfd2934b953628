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
#include "engine/render/VolumeRendererBase.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel::test {
namespace {

using geometry_test::FamilyVolume;
using geometry_test::FetchImage;
using geometry_test::kCartesian;
using geometry_test::LoadAndPrepareFile;
using geometry_test::MakeFamilyVolume;
using geometry_test::WriteFamilyQdr;

constexpr int32_t kRadius = 30;

class SceneEngineMessages : public EngineStateTest {
protected:
    void LoadFamily(int32_t family, int32_t planeSide, int32_t dataCode = DATA_CODE_GREY)
    {
        const FamilyVolume volume = MakeFamilyVolume(family, dataCode, 3);
        const std::string path = folder_.File("source.qdr");
        WriteFamilyQdr(path, volume);
        ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
        ASSERT_EQ(SetViewSize(0, planeSide, planeSide), ERR_OK);
    }

    // A sphere of `radius` pixels: algorithm 1 on a square box, measured at
    // `angles`; the answer of the model's build.
    static uint32_t MeasureSphereAt(const std::vector<double>& angles, int32_t radius)
    {
        EXPECT_EQ(Msg3DCall(ECM_SCENE_CREATE, 0).Result, ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_SCENE_SELECT_ALGORITHM, 1).Result, ERR_OK);
        SceneSetupBlock setup{
            30.0, 40.0, 100.0 - radius, 100.0 - radius, 100.0 + radius, 100.0 + radius, 0, 0};
        EXPECT_EQ(Msg3DCall(ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, 0, &setup).Result, ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0).Result, ERR_OK);
        for (const double angle : angles) {
            SceneAngleBlock block{angle, 8.0, 8.0, nullptr};
            EXPECT_EQ(Msg3DCall(ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, 0, 0, &block).Result, ERR_OK);
        }
        return Msg3DCall(ECM_SCENE_COMPUTE_CONTOURS, 0).Result;
    }

    // Every key angle: a model is built.
    static void MeasureSphere(int32_t radius = kRadius)
    {
        ASSERT_EQ(MeasureSphereAt({0.0, 30.0, 60.0, 90.0, 120.0, 150.0}, radius), ERR_OK);
    }

    // The engine's state that a refused slice message must leave alone.
    struct SliceState {
        int16_t count = 0;
        bool extracted = false;
        std::shared_ptr<BoxVolume> first;
    };
    static SliceState CurrentSliceState()
    {
        SliceState state{DispatchMemo.ContourSliceCount, gEngine->SlicesExtracted(), nullptr};
        std::shared_ptr<BoxVolume> second;
        static_cast<void>(gEngine->GetBoxVolumes(state.first, second));
        return state;
    }
    // The bytes of the slice stack ECM_SCENE_CONTOUR_SLICES leaves in the
    // renderer's first box volume.
    static std::vector<uint8_t> SliceStack()
    {
        std::shared_ptr<BoxVolume> stack;
        std::shared_ptr<BoxVolume> companion;
        EXPECT_EQ(gEngine->GetBoxVolumes(stack, companion), ERR_OK);
        if (stack == nullptr) {
            return {};
        }
        return {stack->Data(), stack->Data() + stack->Bytes()};
    }
    static void ExpectUnchanged(const SliceState& before)
    {
        const SliceState after = CurrentSliceState();
        EXPECT_EQ(after.count, before.count);
        EXPECT_EQ(after.extracted, before.extracted);
        EXPECT_EQ(after.first, before.first);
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
    static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
    // Nor a model whose build was refused for too few contours, though the
    // measured angles already span slices.
    ASSERT_EQ(MeasureSphereAt({0.0, 30.0, 60.0}, kRadius), ERR_TOO_FEW_CONTOURS);
    const SliceState before = CurrentSliceState();
    EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_OUT_OF_RANGE);
    ExpectUnchanged(before);
    static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
    // A first slice shifted out of 16 bits by half of a huge plane-A height.
    MeasureSphere();
    DispatchMemo.ViewSize[0].Height = 70000;
    EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_OUT_OF_RANGE);
}

// Every refusal comes before a slice is drawn and leaves the slice count, the
// slices-extracted flag and the renderer's box volumes as they were: plane A
// of the mask's 40,000 bytes in another shape, or one pixel short; a renderer
// family without slices; a stack longer than the bound of msg3d.h.
TEST_F(SceneEngineMessages, ContourSliceRefusalsChangeNothing)
{
    struct Case {
        const char* name;
        int32_t family;
        int32_t width;
        int32_t height;
        int32_t radius;
        int32_t zoom;
        uint32_t expected;
    };
    // 90 pixels at zoom 200 span 361 slices, more than SCENE_SLICE_STACK_MAX_BYTES holds.
    static_assert(361u * SCENE_SLICE_BYTES > SCENE_SLICE_STACK_MAX_BYTES);
    const Case cases[] = {
        {"400 x 100", 0, 400, 100, kRadius, 100, ERR_BAD_SIZE},
        {"100 x 400", 1, 100, 400, kRadius, 100, ERR_BAD_SIZE},
        {"199 x 200", 0, 199, 200, kRadius, 100, ERR_BAD_SIZE},
        {"Cartesian", kCartesian, 200, 200, kRadius, 100, ERR_ALREADY_EXISTS},
        {"stack above the bound", 0, 200, 200, 90, 200, ERR_OUT_OF_RANGE},
        {"Cartesian stack above the bound", kCartesian, 200, 200, 90, 200, ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFamily(c.family, SCENE_SLICE_SIDE);
        ASSERT_EQ(SetViewSize(0, c.width, c.height), ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_EXTRACT_BOX_VOLUMES, 0).Result, ERR_OK);
        MeasureSphere(c.radius);
        ASSERT_EQ(Msg3DCall(ECM_SCENE_SET_ZOOM, 0, c.zoom).Result, ERR_OK);
        DispatchMemo.ContourSliceCount = 7;
        const SliceState before = CurrentSliceState();
        ASSERT_NE(before.first, nullptr);
        EXPECT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, c.expected);
        ExpectUnchanged(before);
        static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
        static_cast<void>(Msg3DCall(ECM_RELEASE_ENGINE, 0));
    }
}

// A plane-A size the engine refuses (1111) changes nothing the slices read:
// plane A and the dispatcher's memo keep 200 x 200, so the slices, their first
// depth (half plane A's height past the model's first slice) among them, are
// those of a run without the refusal.
TEST_F(SceneEngineMessages, ARefusedPlaneSizeLeavesTheContourSlices)
{
    struct Refusal {
        const char* name;
        bool sent;
        int32_t width;
        int32_t height;
    };
    const Refusal refusals[] = {{"none", false, 0, 0},
                                {"200 x 0", true, 200, 0},
                                {"0 x 200", true, 0, 200},
                                {"200 x -4", true, 200, -4}};
    for (const int32_t family : {0, 1}) {
        std::vector<uint8_t> plain;
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(testing::Message() << "geometry " << family << ", refused " << r.name);
            LoadFamily(family, SCENE_SLICE_SIDE);
            if (r.sent) {
                EXPECT_EQ(SetViewSize(0, r.width, r.height), ERR_OUT_OF_RANGE);
            }
            EXPECT_EQ(DispatchMemo.ViewSize[0].Width, SCENE_SLICE_SIDE);
            EXPECT_EQ(DispatchMemo.ViewSize[0].Height, SCENE_SLICE_SIDE);
            MeasureSphere();
            ASSERT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_OK);
            const std::vector<uint8_t> slices = SliceStack();
            ASSERT_EQ(slices.size(), size_t{2 * kRadius + 1} * SCENE_SLICE_BYTES);
            if (plain.empty()) {
                plain = slices;
            } else {
                EXPECT_EQ(slices, plain);
            }
            static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
            static_cast<void>(Msg3DCall(ECM_RELEASE_ENGINE, 0));
        }
    }
}

// At 200 x 200 slice k holds plane A's own samples at depth first + k where
// the model's section covers the pixel, and the empty value elsewhere (0, 128
// in the signed box). Plane A is rendered at each depth on the engine's
// renderer and read back through the entry; plain sections store their rows
// bottom-up, slices top-down. Pixels within a pixel of the sphere's edge are
// left out (the mesh is a polygon).
TEST_F(SceneEngineMessages, ContourSlicesArePlaneSamplesInsideTheModel)
{
    constexpr size_t kSide = SCENE_SLICE_SIDE;
    constexpr double kHalf = (SCENE_SLICE_SIDE - 1) / 2.0;
    struct Case {
        int32_t family;
        int32_t dataCode;
        // A shift of the view along z that brings the scanned region over the middle of
        // plane A, where the model's slices lie.
        int32_t shiftZ;
    };
    for (const Case& c : {Case{0, DATA_CODE_GREY, 60}, Case{1, DATA_CODE_GREY, 120},
                          Case{0, DATA_CODE_GREY_SIGNED, 60}}) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " code " << c.dataCode);
        LoadFamily(c.family, SCENE_SLICE_SIDE, c.dataCode);
        ASSERT_EQ(Msg3DCall(ECM_TRANSLATE_VIEW, ECC_AXIS_Z, c.shiftZ).Result, ERR_OK);
        MeasureSphere();
        ASSERT_EQ(Msg3DCall(ECM_SCENE_CONTOUR_SLICES, 0).Result, ERR_OK);
        const int32_t count = 2 * kRadius + 1;
        ASSERT_EQ(DispatchMemo.ContourSliceCount, count);
        // The first slice at z = -radius, shifted by half plane A's height.
        const int32_t first = -kRadius + SCENE_SLICE_SIDE / 2;
        std::shared_ptr<BoxVolume> stack;
        std::shared_ptr<BoxVolume> companion;
        ASSERT_EQ(gEngine->GetBoxVolumes(stack, companion), ERR_OK);
        std::shared_ptr<BoxVolume> signedBox;
        if (c.dataCode == DATA_CODE_GREY_SIGNED) {
            ASSERT_EQ(gEngine->GetBoxVolume4(signedBox), ERR_OK);
        }
        size_t inside = 0;
        size_t sampledInside = 0;
        for (const int32_t k : {0, 9, kRadius, 47, count - 1}) {
            SCOPED_TRACE(k);
            ASSERT_EQ(VolumeEngineProbe::Renderer(*gEngine).RenderPlaneA(0, static_cast<float>(first + k)),
                      ERR_OK);
            const std::vector<uint8_t> plane = FetchImage(ECC_IMAGE_A, kSide * kSide);
            const double z = k - kRadius;
            const double sectionRadius = std::sqrt(double{kRadius} * kRadius - z * z);
            const uint8_t* slice = stack->Data() + static_cast<size_t>(k) * SCENE_SLICE_BYTES;
            for (size_t r = 0; r < kSide; ++r) {
                for (size_t u = 0; u < kSide; ++u) {
                    const double distance = std::hypot(u - kHalf, r - kHalf);
                    const size_t at = r * kSide + u;
                    if (distance < sectionRadius - 1.0) {
                        ++inside;
                        const uint8_t expected = plane[(kSide - 1 - r) * kSide + u];
                        sampledInside += expected != 0 ? 1 : 0;
                        ASSERT_EQ(slice[at], expected) << u << ", " << r;
                    } else if (distance > sectionRadius + 1.0) {
                        ASSERT_EQ(slice[at], 0) << u << ", " << r;
                        if (signedBox) {
                            ASSERT_EQ(signedBox->Data()[k * SCENE_SLICE_BYTES + at], 128);
                        }
                    }
                }
            }
        }
        // The sphere lies in the scanned region: nearly all of its pixels hold samples.
        EXPECT_GT(inside, size_t{5000});
        EXPECT_GT(sampledInside, inside * 9 / 10);
        static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
        static_cast<void>(Msg3DCall(ECM_RELEASE_ENGINE, 0));
    }
}

}  // namespace
}  // namespace quadrel::test
