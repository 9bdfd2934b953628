// The engine's cut road through Msg3DPool over generated .qdr volumes of every
// renderer family and data code: ECM_OBLIQUE_CONTOUR press and release,
// ECM_EXECUTE 0x160/0x170/0x180 and ECM_GET_IMAGE 0x70/0x80. Cartesian and
// geometry 2/3 volumes answer 1114 and cut nothing; geometries 0, 1 and 4 give
// the class-level cuts, with rows outside the marker range empty. Also a render
// while drawing, the clear, the second engine, a data code off the table and
// the contour records read back with a capacity.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/RendererFactory.h"
#include "engine/core/VolumeEngine.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"

namespace quadrel::geometry_test {
namespace {

using test::Msg3DCall;
using test::SetViewSize;

// Planes A, B and C of different sizes; the line lies inside all three.
constexpr std::array<std::array<int32_t, 2>, 3> kPlaneSizes{{{46, 48}, {41, 52}, {50, 50}}};
constexpr std::array<uint32_t, 3> kCuts{ECC_EXECUTE_CUT_A, ECC_EXECUTE_CUT_B, ECC_EXECUTE_CUT_C};
constexpr std::array<int32_t, 3> kDataCodes{DATA_CODE_GREY, DATA_CODE_GREY_COLOR,
                                            DATA_CODE_GREY_SIGNED};
// Across the deep half of the view, where the cut rows meet the scanned region.
constexpr std::array<int32_t, 4> kLine{5, 30, 40, 47};

uint32_t Contour(uint32_t cmd, int32_t x, int32_t y, int32_t mode = 0)
{
    return Msg3DCall(ECM_OBLIQUE_CONTOUR, cmd, x, y, mode).Result;
}

size_t Pixels(size_t plane)
{
    return static_cast<size_t>(kPlaneSizes[plane][0]) * static_cast<size_t>(kPlaneSizes[plane][1]);
}

uint8_t SecondEmpty(int32_t dataCode)
{
    return dataCode == DATA_CODE_GREY_SIGNED ? 128 : 0;
}

bool All(const std::vector<uint8_t>& image, uint8_t value)
{
    return std::all_of(image.begin(), image.end(), [value](uint8_t v) { return v == value; });
}

uint32_t ClassCut(VolumeRendererBase& renderer, size_t plane)
{
    switch (plane) {
        case 0:
            return renderer.RenderCutPlaneA(0);
        case 1:
            return renderer.RenderCutPlaneB(0);
        default:
            return renderer.RenderCutPlaneC(0);
    }
}

class CutRoad : public test::EngineStateTest {
protected:
    // Writes, loads and prepares the volume, then sizes the three planes.
    void Load(const FamilyVolume& volume)
    {
        const std::string path = folder_.File("cut.qdr");
        WriteFamilyQdr(path, volume);
        ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
        for (size_t plane = 0; plane < 3; ++plane) {
            ASSERT_EQ(SetViewSize(static_cast<int32_t>(plane), kPlaneSizes[plane][0],
                                  kPlaneSizes[plane][1]),
                      ERR_OK);
        }
    }

    static void DrawLine()
    {
        ASSERT_EQ(Contour(ECC_CONTOUR_START, kLine[0], kLine[1], CUT_LINE_STRAIGHT), ERR_OK);
        ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, kLine[2], kLine[3]), ERR_OK);
    }

    test::ScratchFolder folder_;
};

// Cartesian and geometry 2/3 volumes have no cut: every cut execute answers
// 1114 and the cut images keep what their sizing gave them.
TEST_F(CutRoad, FamiliesWithoutCutsAnswer1114)
{
    for (const int32_t family : {kCartesian, 2, 3}) {
        for (const int32_t dataCode : kDataCodes) {
            SCOPED_TRACE(testing::Message() << "family " << family << " code " << dataCode);
            Load(MakeFamilyVolume(family, dataCode, 7));
            DrawLine();
            for (size_t plane = 0; plane < 3; ++plane) {
                EXPECT_EQ(Msg3DCall(ECM_EXECUTE, kCuts[plane]).Result, ERR_ALREADY_EXISTS);
            }
            EXPECT_TRUE(All(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0)), 0));
            EXPECT_TRUE(All(FetchImage(ECC_IMAGE_EXTRA_2, Pixels(0)), 0));
        }
    }
}

// Geometries 0, 1 and 4: each plane's cut pair through the entry equals the
// class-level cut of the same line with the transform the engine installed;
// displayed rows outside the marker range hold the empty values, and the cut
// along plane A meets the volume; then plane A's cut with the invert flag.
TEST_F(CutRoad, CutImagesEqualTheClassLevelCuts)
{
    for (const int32_t family : {0, 1, 4}) {
        for (const int32_t dataCode : kDataCodes) {
            SCOPED_TRACE(testing::Message() << "family " << family << " code " << dataCode);
            FamilyVolume volume =
                MakeFamilyVolume(family, dataCode, static_cast<uint32_t>(family * 3 + dataCode));
            Load(volume);
            DrawLine();
            const Msg3DReply range = Msg3DCall(ECM_GET_OBLIQUE_MARKER_POS, 0);
            ASSERT_EQ(range.Result, ERR_OK);
            // A 36-point line in plane A's 48 rows: rows 6 to 41.
            ASSERT_EQ(range.Param0, 24 - 18);
            ASSERT_EQ(range.Param1, 24 - 18 + 35);

            FrameBlendState frames;
            const std::unique_ptr<VolumeRendererBase> expected =
                MakeFamilyRenderer(family, dataCode, frames);
            ASSERT_TRUE(PrepareFamilyRenderer(*expected, volume));
            for (size_t plane = 0; plane < 3; ++plane) {
                const auto [w, h] = kPlaneSizes[plane];
                ASSERT_EQ(expected->SetPlaneImageSize(static_cast<int16_t>(PLANE_A + plane), w, h,
                                                      w, h),
                          ERR_OK);
            }
            ASSERT_EQ(expected->BeginCutLine(kLine[0], kLine[1], CUT_LINE_STRAIGHT), ERR_OK);
            ASSERT_EQ(expected->FinishCutLine(kLine[2], kLine[3]), ERR_OK);

            for (size_t plane = 0; plane < 3; ++plane) {
                SCOPED_TRACE(plane);
                const auto [w, h] = kPlaneSizes[plane];
                const size_t pixels = Pixels(plane);
                ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kCuts[plane]).Result, ERR_OK);
                ASSERT_EQ(
                    expected->SetTransform(VolumeEngineProbe::Renderer(*gEngine).Transform()),
                    ERR_OK);
                ASSERT_EQ(ClassCut(*expected, plane), ERR_OK);
                const std::vector<uint8_t> grey = FetchImage(ECC_IMAGE_EXTRA_1, pixels);
                const std::vector<uint8_t> second = FetchImage(ECC_IMAGE_EXTRA_2, pixels);
                EXPECT_EQ(grey, ClassImage(*expected, IMAGE_CUT, pixels));
                EXPECT_EQ(second, ClassImage(*expected, IMAGE_CUT2, pixels));
                for (int32_t row = 0; row < h; ++row) {
                    // Buffer rows run bottom-up: row b shows as displayed line h - 1 - b.
                    const int32_t shown = h - 1 - row;
                    if (shown >= range.Param0 && shown <= range.Param1) {
                        continue;
                    }
                    const auto from = static_cast<std::ptrdiff_t>(row) * w;
                    EXPECT_TRUE(std::all_of(grey.begin() + from, grey.begin() + from + w,
                                            [](uint8_t v) { return v == 0; }))
                        << row;
                    const uint8_t empty = SecondEmpty(dataCode);
                    EXPECT_TRUE(std::all_of(second.begin() + from, second.begin() + from + w,
                                            [empty](uint8_t v) { return v == empty; }))
                        << row;
                }
                if (plane == 0) {
                    EXPECT_GT(std::count_if(grey.begin(), grey.end(),
                                            [](uint8_t v) { return v != 0; }),
                              static_cast<std::ptrdiff_t>(pixels / 8));
                }
            }
            // ECM_SET_INVERT: the cut's grey image shows 255 - grey, the second
            // image stays.
            ASSERT_EQ(Msg3DCall(ECM_SET_INVERT, 0, 1).Result, ERR_OK);
            expected->SetPlaneInvert(1);
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_A).Result, ERR_OK);
            ASSERT_EQ(expected->SetTransform(VolumeEngineProbe::Renderer(*gEngine).Transform()),
                      ERR_OK);
            ASSERT_EQ(ClassCut(*expected, 0), ERR_OK);
            EXPECT_EQ(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0)),
                      ClassImage(*expected, IMAGE_CUT, Pixels(0)));
            EXPECT_EQ(FetchImage(ECC_IMAGE_EXTRA_2, Pixels(0)),
                      ClassImage(*expected, IMAGE_CUT2, Pixels(0)));
        }
    }
}

// Between press and release the cut renders cleared images only, for a
// straight line and while a free-hand line grows.
TEST_F(CutRoad, ARenderWhileDrawingGivesClearedImages)
{
    for (const int32_t family : {0, 1, 4}) {
        for (const int32_t dataCode : kDataCodes) {
            SCOPED_TRACE(testing::Message() << "family " << family << " code " << dataCode);
            Load(MakeFamilyVolume(family, dataCode, 11));
            for (const int32_t mode : {CUT_LINE_STRAIGHT, CUT_LINE_FREEHAND}) {
                SCOPED_TRACE(mode);
                DrawLine();
                ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_A).Result, ERR_OK);
                ASSERT_FALSE(All(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0)), 0));
                ASSERT_EQ(Contour(ECC_CONTOUR_START, 10, 10, mode), ERR_OK);
                ASSERT_EQ(Contour(ECC_CONTOUR_EXTEND, 20, 30), ERR_OK);
                EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_A).Result, ERR_OK);
                EXPECT_TRUE(All(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0)), 0));
                EXPECT_TRUE(All(FetchImage(ECC_IMAGE_EXTRA_2, Pixels(0)), SecondEmpty(dataCode)));
                ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, 20, 30), ERR_OK);
            }
        }
    }
}

// The clear frees the cut images: 0x70 and 0x80 answer 1108 until the next
// ECM_SET_VIEW_SIZE makes them again; a cut in between writes nothing.
TEST_F(CutRoad, TheClearDropsTheCutImagesUntilTheNextViewSize)
{
    Load(MakeFamilyVolume(1, DATA_CODE_GREY_COLOR, 13));
    DrawLine();
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_A).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_OBLIQUE_CONTOUR_CLEAR, 0).Result, ERR_OK);
    static_cast<void>(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0), ERR_NULL_OBJECT));
    static_cast<void>(FetchImage(ECC_IMAGE_EXTRA_2, Pixels(0), ERR_NULL_OBJECT));
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_A).Result, ERR_OK);
    static_cast<void>(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0), ERR_NULL_OBJECT));
    // Sizing another plane makes the pair again.
    ASSERT_EQ(SetViewSize(2, kPlaneSizes[2][0], kPlaneSizes[2][1]), ERR_OK);
    EXPECT_TRUE(All(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0)), 0));
    EXPECT_TRUE(All(FetchImage(ECC_IMAGE_EXTRA_2, Pixels(0)), 0));
    // The cleared line renders nothing; a new one renders again.
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_A).Result, ERR_OK);
    EXPECT_TRUE(All(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0)), 0));
    DrawLine();
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_A).Result, ERR_OK);
    EXPECT_FALSE(All(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0)), 0));
}

// The cut belongs to the engine: with a second engine the cut slots still
// render the engine's volume.
TEST_F(CutRoad, TheSecondEngineNeverCuts)
{
    Load(MakeFamilyVolume(4, DATA_CODE_GREY, 17));
    DrawLine();
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_B).Result, ERR_OK);
    const std::vector<uint8_t> alone = FetchImage(ECC_IMAGE_EXTRA_1, Pixels(1));
    ASSERT_EQ(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_B).Result, ERR_OK);
    EXPECT_EQ(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(1)), alone);
    EXPECT_FALSE(All(alone, 0));
}

// A data code outside 50-52 (the preparation refuses one, so the engine's code
// is set behind its back) answers 1121 and leaves the cut images as they were.
TEST_F(CutRoad, ADataCodeOffTheTableAnswers1121)
{
    Load(MakeFamilyVolume(1, DATA_CODE_GREY, 23));
    DrawLine();
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_CUT_A).Result, ERR_OK);
    const std::vector<uint8_t> before = FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0));
    ASSERT_EQ(Contour(ECC_CONTOUR_START, 3, 3, CUT_LINE_STRAIGHT), ERR_OK);
    ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, 30, 40), ERR_OK);
    for (const int32_t code : {49, 53}) {
        SCOPED_TRACE(code);
        VolumeEngineProbe::SetDataCode(*gEngine, code);
        for (const uint32_t cut : kCuts) {
            EXPECT_EQ(Msg3DCall(ECM_EXECUTE, cut).Result, ERR_BAD_RENDER_MODE);
        }
        EXPECT_EQ(FetchImage(ECC_IMAGE_EXTRA_1, Pixels(0)), before);
    }
}

// ECM_GET_OBLIQUE_CONTOUR_4LOAD 0x10 copies at most P0 records (all of them
// for P0 below 1) and answers the number copied in reply P0.
TEST_F(CutRoad, ContourRecordsLoadWithACapacity)
{
    Load(MakeFamilyVolume(1, DATA_CODE_GREY, 19));
    std::vector<uint8_t> records(3 * CONTOUR_RECORD_BYTES);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    ASSERT_EQ(Msg3DCall(ECM_SET_OBLIQUE_CONTOUR_4SAVE, 0, 3, 0, 0, records.data()).Result, ERR_OK);
    struct Row {
        int32_t capacity;
        int32_t copied;
    };
    for (const Row row : {Row{1, 1}, Row{2, 2}, Row{3, 3}, Row{9, 3}, Row{0, 3}, Row{-4, 3}}) {
        SCOPED_TRACE(row.capacity);
        test::CanaryBuffer buffer(0);
        const Msg3DReply reply = Msg3DCall(ECM_GET_OBLIQUE_CONTOUR_4LOAD, ECC_CONTOUR_DATA,
                                           row.capacity, 0, 0, nullptr, buffer.Data());
        EXPECT_EQ(reply.Result, ERR_OK);
        EXPECT_EQ(reply.Param0, row.copied);
        const size_t bytes = static_cast<size_t>(row.copied) * CONTOUR_RECORD_BYTES;
        EXPECT_EQ(buffer.Image(bytes),
                  std::vector<uint8_t>(records.begin(),
                                       records.begin() + static_cast<std::ptrdiff_t>(bytes)));
        EXPECT_TRUE(buffer.UntouchedFrom(bytes));
    }
    EXPECT_EQ(Msg3DCall(ECM_GET_OBLIQUE_CONTOUR_4LOAD, ECC_CONTOUR_NUMBER).Param0, 3);
}

}  // namespace
}  // namespace quadrel::geometry_test
