// Thick slabs and sample-map renders through Msg3DPool. ECM_CSI_MODE turns the
// engine's slab setting on: geometry-1 and 4 volumes then give their class-level
// slabs of the engine's matrix and depth, Cartesian and geometry-2 volumes their
// plain planes. Word-41 volumes of geometries 0 and 1, handed over or read from a
// file, are prepared, resampled with ECM_RESAMPLE and rendered with ECM_EXECUTE
// 0x60-0x90: the images are the class-level mapped renders of the transforms,
// depths and box the engine used, also after ECM_FILTER_VOLUME; the refusals of
// the mapped renders come in their order.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/maths/GrayMap.h"
#include "engine/measure/VolumeFilter.h"
#include "engine/render/geometry/Geometry0MapRenderer.h"
#include "engine/render/geometry/Geometry14MapRenderer.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"
#include "tests/engine/render/geometry/fixtures/RendererChecks.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"

namespace quadrel::geometry_test {
namespace {

using test::Msg3DCall;
using test::SetViewSize;

constexpr std::array<std::array<int32_t, 2>, 3> kPlaneSizes{{{46, 48}, {41, 36}, {50, 39}}};
constexpr int32_t kViewSide = 40;
constexpr std::array<uint32_t, 3> kExecutes{ECC_EXECUTE_A, ECC_EXECUTE_B, ECC_EXECUTE_C};
constexpr std::array<uint32_t, 3> kMappedExecutes{ECC_EXECUTE_MAPPED_A, ECC_EXECUTE_MAPPED_B,
                                                  ECC_EXECUTE_MAPPED_C};
constexpr std::array<uint32_t, 3> kResamples{0x00, 0x10, 0x20};
constexpr std::array<uint32_t, 3> kGreyImages{ECC_IMAGE_A, ECC_IMAGE_B, ECC_IMAGE_C};
constexpr int32_t kGrayLow = 60;
constexpr int32_t kGamma = 2;

class MappedMessages : public test::EngineStateTest {
protected:
    test::ScratchFolder folder_;
};

size_t PlanePixels(size_t plane)
{
    return static_cast<size_t>(kPlaneSizes[plane][0]) * static_cast<size_t>(kPlaneSizes[plane][1]);
}

void SizeEnginePlanes()
{
    for (size_t plane = 0; plane < 3; ++plane) {
        ASSERT_EQ(
            SetViewSize(static_cast<int32_t>(plane), kPlaneSizes[plane][0], kPlaneSizes[plane][1]),
            ERR_OK);
    }
    ASSERT_EQ(SetViewSize(3, kViewSide, kViewSide), ERR_OK);
}

void SizeClassPlanes(VolumeRendererBase& renderer)
{
    for (size_t plane = 0; plane < 3; ++plane) {
        const auto [w, h] = kPlaneSizes[plane];
        ASSERT_EQ(renderer.SetPlaneImageSize(static_cast<int16_t>(PLANE_A + plane), w, h, w, h),
                  ERR_OK);
    }
    ASSERT_EQ(renderer.SetPlaneImageSize(PLANE_3D, kViewSide, kViewSide, kViewSide, kViewSide),
              ERR_OK);
}

const VolumeRendererBase& EngineRenderer()
{
    return VolumeEngineProbe::Renderer(*gEngine);
}

// ---- Slabs --------------------------------------------------------------------------

// Each plane with the slab setting on: geometries 1 and 4 give the class-level
// slab of the engine's matrix and depth (unlike the plain plane), Cartesian and
// geometry-2 volumes the plain plane; off restores the plain planes; a volume
// loaded again gets a new renderer with the default spacing and mode while the
// setting stays on.
TEST_F(MappedMessages, SlabSettingGivesTheFamilySlabsOrThePlainPlanes)
{
    for (const int32_t family : {1, 4, kCartesian, 2}) {
        SCOPED_TRACE(testing::Message() << "family " << family);
        const bool slabs = family == 1 || family == 4;
        FamilyVolume volume =
            MakeFamilyVolume(family, DATA_CODE_GREY, 50u + static_cast<uint32_t>(family));
        const std::string path = folder_.File("slab.qdr");
        WriteFamilyQdr(path, volume);
        ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
        SizeEnginePlanes();
        std::array<std::vector<uint8_t>, 3> plain;
        for (size_t plane = 0; plane < 3; ++plane) {
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[plane], 1).Result, ERR_OK);
            plain[plane] = FetchImage(kGreyImages[plane], PlanePixels(plane));
        }
        FrameBlendState frames;
        std::unique_ptr<VolumeRendererBase> expected;
        const auto expectSlabs = [&](float spacing, int32_t mode) {
            if (slabs) {
                expected = MakeFamilyRenderer(family, DATA_CODE_GREY, frames);
                ASSERT_TRUE(PrepareFamilyRenderer(*expected, volume));
                SizeClassPlanes(*expected);
                expected->SetSlabParams(spacing, mode);
            }
            for (size_t plane = 0; plane < 3; ++plane) {
                SCOPED_TRACE(testing::Message() << "plane " << plane);
                ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[plane], 1).Result, ERR_OK);
                const std::vector<uint8_t> image =
                    FetchImage(kGreyImages[plane], PlanePixels(plane));
                if (!slabs) {
                    EXPECT_EQ(image, plain[plane]);
                    continue;
                }
                const VolumeEngine::PlaneInputs& used = gEngine->LastPlaneInputs(plane);
                const auto id = static_cast<int16_t>(PLANE_A + plane);
                ASSERT_EQ(expected->SetTransform(used.Matrix), ERR_OK);
                ASSERT_EQ(RenderSlabSlot(*expected, id, used.Depth), ERR_OK);
                EXPECT_EQ(image, ClassImage(*expected, id, PlanePixels(plane)));
                // A plane may pass beside the scanned region.
                if (std::count(plain[plane].begin(), plain[plane].end(), 0) <
                    static_cast<ptrdiff_t>(PlanePixels(plane))) {
                    EXPECT_NE(image, plain[plane]);
                }
            }
        };
        ASSERT_EQ(Msg3DCall(ECM_CSI_MODE, 0, 1, 12, 3).Result, ERR_OK);
        expectSlabs(1.2f, 3);
        ASSERT_EQ(Msg3DCall(ECM_CSI_MODE, 0, 0, 12, 3).Result, ERR_OK);
        for (size_t plane = 0; plane < 3; ++plane) {
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[plane], 1).Result, ERR_OK);
            EXPECT_EQ(FetchImage(kGreyImages[plane], PlanePixels(plane)), plain[plane]);
        }
        ASSERT_EQ(Msg3DCall(ECM_CSI_MODE, 0, 1, 12, 3).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(path.c_str())).Result,
                  ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Result, ERR_OK);
        SizeEnginePlanes();
        expectSlabs(0.5f, 1);
    }
}

// ---- Sample maps --------------------------------------------------------------------

FamilyVolume MappedVolume(int32_t family, int32_t dataCode, uint32_t seed)
{
    FamilyVolume volume = MakeFamilyVolume(family, dataCode, seed);
    test::PutDouble(volume.header, INFO_SAMPLING_KIND, SAMPLING_PRECOMPUTED);
    return volume;
}

// Create, scan info, angle tables, volume, ECM_PREPARE_RENDER 0x00; then the
// opacity window of the tests.
void HandOver(FamilyVolume& volume)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, volume.header.data()).Result,
              ERR_OK);
    ASSERT_EQ(
        Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST,
                  static_cast<int32_t>(volume.lineTable.size()), 0, 0, volume.lineTable.data())
            .Result,
        ERR_OK);
    ASSERT_EQ(
        Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND,
                  static_cast<int32_t>(volume.frameTable.size()), 0, 0, volume.frameTable.data())
            .Result,
        ERR_OK);
    ASSERT_EQ(
        Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, volume.channels.grey.data()).Result,
        ERR_OK);
    if (!volume.channels.color.empty()) {
        ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA2, 0, 0, 0, volume.channels.color.data())
                      .Result,
                  ERR_OK);
    }
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, 0x00).Result, ERR_OK);
}

void SetWindow()
{
    ASSERT_EQ(Msg3DCall(ECM_SET_GAMMA, 0, kGamma).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_GRAY_WINDOW, 0, kGrayLow, 255).Result, ERR_OK);
}

// What the engine's maps were built with, taken from its renderer after each
// ECM_RESAMPLE; the plane depths from the plain renders that follow.
struct EngineMaps {
    std::array<ViewMatrix, 3> planeMatrices{};
    std::array<float, 3> depths{};
    ViewMatrix viewMatrix{};
    RenderBox box;
};

EngineMaps Resample()
{
    EngineMaps maps;
    for (size_t plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(Msg3DCall(ECM_RESAMPLE, kResamples[plane]).Result, ERR_OK);
        maps.planeMatrices[plane] = EngineRenderer().Transform();
    }
    EXPECT_EQ(Msg3DCall(ECM_RESAMPLE, 0x30).Result, ERR_OK);
    maps.viewMatrix = EngineRenderer().Transform();
    maps.box = EngineRenderer().GetRenderBox();
    return maps;
}

// The mapped renders of a class renderer of `family` on the volume, with the
// engine's maps, opacity window, render mode and extra volume (null: none).
class ClassMappedRenders {
public:
    ClassMappedRenders(int32_t family, FamilyVolume& volume, const EngineMaps& maps,
                       const uint8_t* extra)
    {
        if (family == 0) {
            renderer_ = std::make_unique<Geometry0MapRenderer>(frames_);
        } else {
            renderer_ = std::make_unique<Geometry14MapRenderer>(frames_);
        }
        EXPECT_TRUE(PrepareFamilyRenderer(*renderer_, volume));
        EXPECT_EQ(
            renderer_->SetInputsGrey(volume.channels.grey.data(), const_cast<uint8_t*>(extra)),
            ERR_OK);
        SizeClassPlanes(*renderer_);
        auto* mapped = dynamic_cast<MappedSamplingRenderer*>(renderer_.get());
        for (size_t plane = 0; plane < 3; ++plane) {
            const auto id = static_cast<int16_t>(PLANE_A + plane);
            EXPECT_EQ(renderer_->SetTransform(maps.planeMatrices[plane]), ERR_OK);
            EXPECT_EQ(renderer_->BuildPlaneSampleMap(id, maps.depths[plane]), ERR_OK);
            EXPECT_EQ(plane == 0   ? mapped->RenderMappedPlaneA()
                      : plane == 1 ? mapped->RenderMappedPlaneB()
                                   : mapped->RenderMappedPlaneC(),
                      ERR_OK);
            planes_[plane] = ClassImage(*renderer_, id, PlanePixels(plane));
        }
        grayMap_.Build(kGrayLow, 255, 0.0, 1.0, kGamma);
        EXPECT_EQ(renderer_->SetOpacityCurve(&grayMap_, 0.0, 1.0), ERR_OK);
        EXPECT_EQ(renderer_->GetOpacityTable(), EngineRenderer().GetOpacityTable());
        EXPECT_EQ(renderer_->SetRenderMode(EngineRenderer().GetRenderMode()), ERR_OK);
        EXPECT_EQ(renderer_->SetTransform(maps.viewMatrix), ERR_OK);
        renderer_->SetRenderBox(maps.box.x0, maps.box.y0, maps.box.z0, maps.box.x1, maps.box.y1,
                                maps.box.z1);
        EXPECT_EQ(renderer_->BuildVolumeSampleMap(1), ERR_OK);
        EXPECT_EQ(mapped->RenderMappedView(1), ERR_OK);
    }

    [[nodiscard]] const std::vector<uint8_t>& Plane(size_t plane) const { return planes_[plane]; }

    // The 3D image with the image mix the engine's renderer holds.
    [[nodiscard]] std::vector<uint8_t> View()
    {
        EXPECT_EQ(renderer_->SetImageMix(EngineRenderer().ImageMix()), ERR_OK);
        return ClassImage(*renderer_, PLANE_3D, size_t{kViewSide} * kViewSide);
    }

private:
    FrameBlendState frames_;
    std::unique_ptr<VolumeRendererBase> renderer_;
    GrayMap grayMap_;
    std::array<std::vector<uint8_t>, 3> planes_;
};

// Renders 0x60-0x90 with P0 = 1 and reads planes and 3D view (mix 0 and 100)
// back; then the plain planes, whose inputs give the depths of the maps.
struct EntryImages {
    std::array<std::vector<uint8_t>, 3> planes;
    std::array<std::vector<uint8_t>, 2> view;
};

EntryImages RenderMapped(EngineMaps& maps)
{
    EntryImages images;
    for (size_t plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, kMappedExecutes[plane], 1).Result, ERR_OK);
        images.planes[plane] = FetchImage(kGreyImages[plane], PlanePixels(plane));
    }
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_VIEW, 1).Result, ERR_OK);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, i == 0 ? 0 : 100).Result, ERR_OK);
        images.view[i] = FetchImage(ECC_IMAGE_3D, size_t{kViewSide} * kViewSide);
    }
    for (size_t plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[plane], 1).Result, ERR_OK);
        const VolumeEngine::PlaneInputs& used = gEngine->LastPlaneInputs(plane);
        EXPECT_EQ(used.Matrix, maps.planeMatrices[plane]);
        maps.depths[plane] = used.Depth;
    }
    return images;
}

void ExpectClassRenders(int32_t family, FamilyVolume& volume, const EngineMaps& maps,
                        const EntryImages& images, const uint8_t* extra)
{
    ClassMappedRenders expected(family, volume, maps, extra);
    // One plane through the first view's centre may pass beside the scanned region.
    size_t meeting = 0;
    for (size_t plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(images.planes[plane], expected.Plane(plane)) << "plane " << plane;
        meeting += std::count(images.planes[plane].begin(), images.planes[plane].end(), 0) <
                           static_cast<ptrdiff_t>(PlanePixels(plane))
                       ? 1
                       : 0;
    }
    EXPECT_GE(meeting, 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, i == 0 ? 0 : 100).Result, ERR_OK);
        EXPECT_EQ(images.view[i], expected.View()) << "mix " << i;
    }
}

std::vector<uint8_t> Filtered(const FamilyVolume& volume)
{
    std::vector<uint8_t> out(volume.channels.grey.size());
    VolumeFilter filter;
    EXPECT_EQ(filter.Mean3x3x3(volume.channels.grey, out, std::span<const uint8_t>(volume.header)),
              ERR_OK);
    return out;
}

// The handed-over sequence: prepare (1, not 1106), view sizes, resample, mapped
// renders and read-back equal the class-level mapped renders; the extra volume is
// the grey one until ECM_FILTER_VOLUME 16 smooths it.
TEST_F(MappedMessages, HandedOverVolumesRenderThroughTheirMaps)
{
    for (const int32_t family : {0, 1}) {
        for (const int32_t dataCode : {DATA_CODE_GREY, DATA_CODE_GREY_COLOR}) {
            SCOPED_TRACE(testing::Message() << "family " << family << " code " << dataCode);
            FamilyVolume volume =
                MappedVolume(family, dataCode, 70u + static_cast<uint32_t>(family));
            HandOver(volume);
            SetWindow();
            ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, 0).Result, ERR_OK);
            SizeEnginePlanes();
            EngineMaps maps = Resample();
            const EntryImages images = RenderMapped(maps);
            ExpectClassRenders(family, volume, maps, images, nullptr);

            ASSERT_EQ(Msg3DCall(ECM_FILTER_VOLUME, 16).Result, ERR_OK);
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_VIEW, 1).Result, ERR_OK);
            EntryImages filtered = images;
            for (size_t i = 0; i < 2; ++i) {
                ASSERT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, i == 0 ? 0 : 100).Result, ERR_OK);
                filtered.view[i] = FetchImage(ECC_IMAGE_3D, size_t{kViewSide} * kViewSide);
            }
            EXPECT_NE(filtered.view[1], images.view[1]) << "the extra composite shows the filter";
            const std::vector<uint8_t> extra = Filtered(volume);
            ExpectClassRenders(family, volume, maps, filtered, extra.data());
        }
    }
}

// From a file: load, prepare after the load, a plain render, ECM_PREPARE_RENDER
// 0x00 (work buffers), then resample and render as above.
// The volume written to `path`, loaded and prepared after a load, a plane
// rendered (which makes work buffer 1), then the reload that resampling needs;
// then the opacity window of the tests.
void LoadWithReload(const std::string& path, const FamilyVolume& volume)
{
    WriteFamilyQdr(path, volume);
    ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
    SizeEnginePlanes();
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, 0x00).Result, ERR_OK);
    SetWindow();
}

TEST_F(MappedMessages, FileVolumesRenderThroughTheirMaps)
{
    for (const int32_t family : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "family " << family);
        FamilyVolume volume =
            MappedVolume(family, DATA_CODE_GREY, 90u + static_cast<uint32_t>(family));
        ASSERT_NO_FATAL_FAILURE(LoadWithReload(folder_.File("mapped.qdr"), volume));
        ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, 3).Result, ERR_OK);
        EngineMaps maps = Resample();
        const EntryImages images = RenderMapped(maps);
        ExpectClassRenders(family, volume, maps, images, nullptr);
    }
}

// A 3D view made larger changes the render box: ECM_RESAMPLE 0x30 builds a map
// of the new size (no view change is needed to reallocate) and 0x90 renders it
// as a fresh build would.
TEST_F(MappedMessages, AResizedViewGetsAMapOfItsSize)
{
    FamilyVolume volume = MappedVolume(1, DATA_CODE_GREY, 17);
    HandOver(volume);
    SetWindow();
    SizeEnginePlanes();
    ASSERT_EQ(SetViewSize(3, kViewSide - 8, kViewSide - 8), ERR_OK);
    EngineMaps maps = Resample();
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_VIEW, 1).Result, ERR_OK);
    const RenderBox before = maps.box;
    ASSERT_EQ(SetViewSize(3, kViewSide, kViewSide), ERR_OK);
    maps = Resample();
    for (size_t plane = 0; plane < 3; ++plane) {
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[plane], 1).Result, ERR_OK);
        maps.depths[plane] = gEngine->LastPlaneInputs(plane).Depth;
    }
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_VIEW, 1).Result, ERR_OK);
    EXPECT_FALSE(maps.box == before) << "the view size should change the render box";
    EntryImages images;
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, i == 0 ? 0 : 100).Result, ERR_OK);
        images.view[i] = FetchImage(ECC_IMAGE_3D, size_t{kViewSide} * kViewSide);
    }
    ClassMappedRenders expected(1, volume, maps, nullptr);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, i == 0 ? 0 : 100).Result, ERR_OK);
        EXPECT_EQ(images.view[i], expected.View());
    }
}

// P0 other than 1 renders the plain plane and the grey 3D view (data code 51 too).
TEST_F(MappedMessages, OtherFirstParametersRenderThePlainWay)
{
    FamilyVolume volume = MappedVolume(1, DATA_CODE_GREY_COLOR, 23);
    HandOver(volume);
    SetWindow();
    SizeEnginePlanes();
    for (size_t plane = 0; plane < 3; ++plane) {
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kMappedExecutes[plane], 0).Result, ERR_OK);
        const std::vector<uint8_t> viaMapped = FetchImage(kGreyImages[plane], PlanePixels(plane));
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[plane], 0).Result, ERR_OK);
        EXPECT_EQ(viaMapped, FetchImage(kGreyImages[plane], PlanePixels(plane)));
    }
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_VIEW, 2).Result, ERR_OK);
    const std::vector<uint8_t> viaMapped = FetchImage(ECC_IMAGE_3D, size_t{kViewSide} * kViewSide);
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 0, 60).Result, ERR_OK);
    EXPECT_EQ(viaMapped, FetchImage(ECC_IMAGE_3D, size_t{kViewSide} * kViewSide));
}

// The refusals: word 40 1109; maps freed 1108; 0x90 without work buffer 1 (after
// ECM_PREPARE_RENDER 0x10 and a reload without a render) 1108; a plane size
// changed after the build 1114 with the image kept.
TEST_F(MappedMessages, RefusalsComeInTheirOrder)
{
    FamilyVolume direct = MakeFamilyVolume(1, DATA_CODE_GREY, 5);
    HandOver(direct);
    SizeEnginePlanes();
    for (const uint32_t cmd : {ECC_EXECUTE_MAPPED_A, ECC_EXECUTE_MAPPED_VIEW}) {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, cmd, 1).Result, ERR_BAD_INDEX);
    }
    EXPECT_EQ(Msg3DCall(ECM_RESAMPLE, 0x00).Result, ERR_BAD_INDEX);

    FamilyVolume volume = MappedVolume(0, DATA_CODE_GREY, 6);
    HandOver(volume);
    SizeEnginePlanes();
    static_cast<void>(Resample());
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_A, 1).Result, ERR_OK);
    ASSERT_EQ(SetViewSize(0, kPlaneSizes[0][0] - 2, kPlaneSizes[0][1]), ERR_OK);
    const size_t smaller = static_cast<size_t>(kPlaneSizes[0][0] - 2) * kPlaneSizes[0][1];
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result, ERR_OK);
    const std::vector<uint8_t> plain = FetchImage(ECC_IMAGE_A, smaller);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_A, 1).Result, ERR_ALREADY_EXISTS);
    EXPECT_EQ(FetchImage(ECC_IMAGE_A, smaller), plain);
    ASSERT_EQ(Msg3DCall(ECM_RESAMPLE, 0x00).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_A, 1).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_FREE_CARTESIAN_VOLUME, 0).Result, ERR_OK);
    for (const uint32_t cmd : {ECC_EXECUTE_MAPPED_A, ECC_EXECUTE_MAPPED_B, ECC_EXECUTE_MAPPED_C,
                               ECC_EXECUTE_MAPPED_VIEW}) {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, cmd, 1).Result, ERR_NULL_OBJECT) << cmd;
    }

    // From a file without a reload there is no work buffer 1.
    const std::string path = folder_.File("mapped.qdr");
    WriteFamilyQdr(path, volume);
    ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
    SizeEnginePlanes();
    static_cast<void>(Resample());
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_VIEW, 1).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_MAPPED_A, 1).Result, ERR_OK);
}


// After ECM_FILE_CLEAR the maps and the volume they index are gone: the mapped
// renders and every resample answer 1108 and read nothing.
TEST_F(MappedMessages, AClearLeavesNothingToRenderOrResample)
{
    FamilyVolume volume = MappedVolume(1, DATA_CODE_GREY, 31);
    ASSERT_NO_FATAL_FAILURE(LoadWithReload(folder_.File("mapped.qdr"), volume));
    EngineMaps maps = Resample();
    static_cast<void>(RenderMapped(maps));

    ASSERT_EQ(Msg3DCall(ECM_FILE_CLEAR, 0).Result, ERR_OK);
    for (const uint32_t cmd : {ECC_EXECUTE_MAPPED_A, ECC_EXECUTE_MAPPED_B, ECC_EXECUTE_MAPPED_C,
                               ECC_EXECUTE_MAPPED_VIEW}) {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, cmd, 1).Result, ERR_NULL_OBJECT) << cmd;
    }
    for (const uint32_t cmd : {0x00u, 0x10u, 0x20u, 0x30u}) {
        EXPECT_EQ(Msg3DCall(ECM_RESAMPLE, cmd).Result, ERR_NULL_OBJECT) << cmd;
    }
}

}  // namespace
}  // namespace quadrel::geometry_test
