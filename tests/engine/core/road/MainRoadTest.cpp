// The main road through the entry: a .qdr file is loaded and prepared, the
// view sizes are set, the three section planes are rendered and read back
// into the caller's buffers. The expected images follow from the section
// plane rule (positions M x view point in x1024 units, inside test, trilinear
// sample), the centred plane matrix T(view offset) S(scale) T(-c) with the
// Cartesian volume centre as view offset, and the slice centre as depth.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/maths/ViewMatrix.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/reference/SectionPlaneReference.h"

namespace quadrel::test {
namespace {

constexpr size_t kCallerSide = 576;
constexpr size_t kCallerBytes = kCallerSide * kCallerSide;

struct PlaneRead {
    uint32_t ExecuteSubCode;
    uint32_t ImageSubCode;
    int32_t PlaneId;
};
constexpr std::array<PlaneRead, 3> kPlanes{{{ECC_EXECUTE_A, ECC_IMAGE_A, PLANE_A},
                                            {ECC_EXECUTE_B, ECC_IMAGE_B, PLANE_B},
                                            {ECC_EXECUTE_C, ECC_IMAGE_C, PLANE_C}}};

uint8_t YGradient(int32_t, int32_t y, int32_t)
{
    return static_cast<uint8_t>(10 + 3 * y);
}
uint8_t XGradient(int32_t x, int32_t, int32_t)
{
    return static_cast<uint8_t>(200 - 5 * x);
}

class MainRoad : public EngineStateTest {
protected:
    ScratchFolder folder_;

    // Executes and reads back one plane into a fresh canary buffer.
    CanaryBuffer RenderPlane(const PlaneRead& plane, size_t bufferBytes = kCallerBytes)
    {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, plane.ExecuteSubCode).Result, ERR_OK);
        CanaryBuffer buffer(bufferBytes);
        EXPECT_EQ(
            Msg3DCall(ECM_GET_IMAGE, plane.ImageSubCode, 0, 0, 0, nullptr, buffer.Data()).Result,
            ERR_OK);
        return buffer;
    }
};

// A cube of n voxels in an n x n view: scale 1, view offset = centre offset, so
// every plane matrix is the identity and every position a whole voxel. The
// inside test 0 <= x < n - 1 leaves the last row and column of each plane 0.
TEST_F(MainRoad, PlanesAtScaleOneShowTheVoxelsInLineOrder)
{
    constexpr int32_t n = 33;
    constexpr int32_t middle = (n - 1) / 2;
    struct Case {
        const char* Name;
        uint8_t (*Value)(int32_t, int32_t, int32_t);
    };
    for (const Case& volumeCase : {Case{"y gradient", YGradient}, Case{"x gradient", XGradient}}) {
        SCOPED_TRACE(volumeCase.Name);
        const GreyVolume volume = MakeVolume(n, n, n, volumeCase.Value);
        const std::string path = folder_.File("cube.qdr");
        WriteGreyQdr(path, volume);
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
        for (int32_t index = 0; index < 4; ++index) {
            ASSERT_EQ(SetViewSize(index, n, n), ERR_OK);
        }
        for (const PlaneRead& plane : kPlanes) {
            SCOPED_TRACE(plane.PlaneId);
            const CanaryBuffer buffer = RenderPlane(plane);
            std::vector<uint8_t> expected(static_cast<size_t>(n) * n);
            for (int32_t q = 0; q < n; ++q) {
                for (int32_t c = 0; c < n; ++c) {
                    const int32_t row = n - 1 - q;
                    // Plane A spans (c, row) at z = middle; B (z = c, row) at x = middle;
                    // C (c, z = q) at y = middle.
                    std::array<int32_t, 3> p{};
                    if (plane.PlaneId == PLANE_A) {
                        p = {c, row, middle};
                    } else if (plane.PlaneId == PLANE_B) {
                        p = {middle, row, c};
                    } else {
                        p = {c, middle, q};
                    }
                    const bool inside = p[0] < n - 1 && p[1] < n - 1 && p[2] < n - 1;
                    expected[static_cast<size_t>(q * n + c)] =
                        inside ? volume.At(p[0], p[1], p[2]) : 0;
                }
            }
            EXPECT_EQ(buffer.Image(expected.size()), expected);
            EXPECT_TRUE(buffer.UntouchedFrom(expected.size()));
        }
        // Line order: the caller's first line is the top of the volume.
        const CanaryBuffer planeA = RenderPlane(kPlanes[0]);
        EXPECT_EQ(planeA.Image(2 * n)[n], volume.At(0, n - 2, middle));
        EXPECT_EQ(planeA.Image(2 * n)[0], 0);
    }
}

// A smaller volume in the callers' full 576 x 576 views: scale = largest
// extent / 576, view offset = volume centre, centre offset 287.5 on every
// axis, depth 287.5.
TEST_F(MainRoad, PlanesOfASmallVolumeFillTheCallersBuffers)
{
    const GreyVolume volume = MakeVolume(20, 24, 28, [](int32_t x, int32_t y, int32_t z) {
        return static_cast<uint8_t>(7 * x + 3 * y + 2 * z + ((x * y + z) % 5) * 11);
    });
    const std::string path = folder_.File("small.qdr");
    WriteGreyQdr(path, volume);
    ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
    for (int32_t index = 0; index < 3; ++index) {
        ASSERT_EQ(SetViewSize(index, 576, 576), ERR_OK);
    }
    const double scale = 28.0 / 576.0;
    const double centre = (576.0 - 1.0) * 0.5;
    const std::array<double, 3> offset{9.5, 11.5, 13.5};
    ViewMatrix matrix{};
    for (size_t axis = 0; axis < 3; ++axis) {
        matrix[axis * 4 + axis] = scale;
        matrix[axis * 4 + 3] = offset[axis] - scale * centre;
    }
    matrix[15] = 1.0;
    const planes_test::ReferenceVolume reference{volume.Voxels.data(), volume.Nx, volume.Ny,
                                                 volume.Nz, volume.Nx * volume.Ny};
    for (const PlaneRead& plane : kPlanes) {
        SCOPED_TRACE(plane.PlaneId);
        const CanaryBuffer buffer = RenderPlane(plane);
        const std::vector<uint8_t> expected = planes_test::ReferencePlane(
            plane.PlaneId, reference, matrix, static_cast<float>(centre), 576, 576);
        EXPECT_EQ(buffer.Image(kCallerBytes), expected);
        EXPECT_TRUE(buffer.UntouchedFrom(kCallerBytes));
        const VolumeEngine::PlaneInputs& handed =
            gEngine->LastPlaneInputs(static_cast<size_t>(plane.PlaneId - PLANE_A));
        EXPECT_EQ(handed.Depth, static_cast<float>(centre));
        for (size_t entry = 0; entry < 12; ++entry) {
            EXPECT_NEAR(handed.Matrix[entry], matrix[entry], 1e-12) << entry;
        }
    }
}

TEST_F(MainRoad, ReadBackAndViewSizesBeforePreparationAnswer1108)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    CanaryBuffer buffer(kCallerBytes);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, 0, nullptr, buffer.Data()).Result,
              ERR_NULL_OBJECT);
    EXPECT_TRUE(buffer.UntouchedFrom(0));
    // The refused size is not remembered either.
    EXPECT_EQ(SetViewSize(2, 300, 200), ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.ViewSize[2].Width, 0);
    EXPECT_EQ(DispatchMemo.ViewSize[2].Height, 0);
}

// View sizes beyond the clamp are stored clamped and read back at the clamped
// size; sizes below 1 are refused.
TEST_F(MainRoad, ViewSizesAreClampedAndReadBackWritesNothingBeyond)
{
    const GreyVolume volume = MakeVolume(16, 16, 16, YGradient);
    const std::string path = folder_.File("clamp.qdr");
    WriteGreyQdr(path, volume);
    ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
    struct Case {
        int32_t Index;
        int32_t Width;
        int32_t Height;
        uint32_t Result;
        size_t Written;
    };
    for (const Case& sizeCase :
         {Case{0, 700, 650, ERR_OK, 600u * 600u}, Case{3, 300, 250, ERR_OK, 200u * 200u},
          Case{1, 0, 10, ERR_OUT_OF_RANGE, 0}, Case{2, 10, -4, ERR_OUT_OF_RANGE, 0}}) {
        SCOPED_TRACE(sizeCase.Index);
        EXPECT_EQ(SetViewSize(sizeCase.Index, sizeCase.Width, sizeCase.Height), sizeCase.Result);
        if (sizeCase.Result != ERR_OK) {
            continue;
        }
        const uint32_t execute = sizeCase.Index == 3 ? ECC_EXECUTE_VIEW : ECC_EXECUTE_A;
        const uint32_t image = sizeCase.Index == 3 ? ECC_IMAGE_3D : ECC_IMAGE_A;
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, execute, 1).Result, ERR_OK);
        CanaryBuffer buffer(sizeCase.Written);
        ASSERT_EQ(Msg3DCall(ECM_GET_IMAGE, image, 0, 0, 0, nullptr, buffer.Data()).Result, ERR_OK);
        EXPECT_TRUE(buffer.UntouchedFrom(sizeCase.Written));
        EXPECT_FALSE(buffer.UntouchedFrom(sizeCase.Written - 600));
    }
}

// After the preparation of the main road no smoothing ran, so there is no
// work buffer 1; the 3D modes that read the extra volume read the grey one.
TEST_F(MainRoad, ViewRendersRightAfterPreparationWithoutWorkBuffers)
{
    const GreyVolume volume = MakeVolume(16, 16, 16, XGradient);
    const std::string path = folder_.File("view.qdr");
    WriteGreyQdr(path, volume);
    ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
    ASSERT_EQ(SetViewSize(3, 64, 64), ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1).Result, ERR_OK);
    CanaryBuffer buffer(64 * 64);
    ASSERT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_3D, 0, 0, 0, nullptr, buffer.Data()).Result,
              ERR_OK);
    EXPECT_TRUE(buffer.UntouchedFrom(64 * 64));
}

}  // namespace
}  // namespace quadrel::test
