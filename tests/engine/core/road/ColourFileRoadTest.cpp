// Two-channel Cartesian volumes (data codes 51 and 52) read from .qdr files
// through the entry: ECM_FILE_LOAD, ECM_PREPARE_RENDER, the section planes
// and the 3D view in every colour mode, read back with ECM_GET_IMAGE. Each
// image equals the one a renderer of the same class makes, at class level,
// from the file's channels with the settings and matrices the engine hands
// over (a view geometry driven by the calls the engine makes); the 3D images
// also equal the scalar reference of the two-channel view.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RendererFactory.h"
#include "engine/document/InfoBlock.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/GrayMap.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianRenderer51.h"
#include "engine/render/CartesianRenderer52.h"
#include "engine/render/FrameBlendState.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/reference/CartesianColorReference.h"
#include "tests/reference/ReferenceTables.h"
#include "tests/reference/ResampleReference.h"
#include "tools/volumegen/CartesianChannelVolume.h"

namespace quadrel::test {
namespace {

using volumegen::CartesianChannelVolume;

constexpr int32_t kNx = 23;
constexpr int32_t kNy = 19;
constexpr int32_t kNz = 27;
constexpr int32_t kPlaneSide = 64;
constexpr int32_t kViewSide = 48;
constexpr size_t kViewPixels = static_cast<size_t>(kViewSide) * kViewSide;
constexpr int32_t kWindowLow = 20;
constexpr int32_t kWindowHigh = 230;
constexpr int32_t kSampleThreshold = 40;
constexpr int32_t kUpperValue = 250;
constexpr double kGamma = 1.0;
constexpr int32_t kImageMixPercent = 30;

struct PlaneRead {
    uint32_t Execute;
    uint32_t GreyImage;
    uint32_t ColourImage;
    int16_t PlaneId;
    int16_t ColourId;
};
constexpr std::array<PlaneRead, 3> kPlanes{{
    {ECC_EXECUTE_A, ECC_IMAGE_A, ECC_COLOR_IMAGE_A, PLANE_A, IMAGE_PLANE_A2},
    {ECC_EXECUTE_B, ECC_IMAGE_B, ECC_COLOR_IMAGE_B, PLANE_B, IMAGE_PLANE_B2},
    {ECC_EXECUTE_C, ECC_IMAGE_C, ECC_COLOR_IMAGE_C, PLANE_C, IMAGE_PLANE_C2},
}};

struct ViewRead {
    uint32_t SubCode;
    int16_t Id;
};
// The three 3D images the entry reads back: the grey pair blended by the
// image mix (73, and 79, which never takes the inverse mix), and the colour
// pair blended by it (80).
constexpr std::array<ViewRead, 3> kViewImages{
    {{ECC_IMAGE_3D, PLANE_3D}, {ECC_IMAGE_3D_2, IMAGE_3D_ALT}, {ECC_IMAGE_3D_3, IMAGE_3D_COLOR}}};

// A renderer of the class the factory makes for the data code, set up as the
// engine sets up its own: the loaded header, the gray map of the file's
// window, the view sizes, mode and thresholds, and the file's channels.
class ClassLevelRenderer {
public:
    ClassLevelRenderer(const ScanInfoBlock& header, CartesianChannelVolume& volume)
        : volume_(volume)
    {
        if (volume.DataCode == DATA_CODE_GREY_COLOR) {
            renderer_ = std::make_unique<CartesianRenderer51>(frameBlend_);
        } else {
            renderer_ = std::make_unique<CartesianRenderer52>(frameBlend_);
        }
        EXPECT_EQ(renderer_->InitGeometry(header.Bytes(), nullptr, 0, nullptr, 0, kNx, kNy, kNz),
                  ERR_OK);
        grayMap_.Build(kWindowLow, kWindowHigh, 0.0, 1.0, kGamma);
        EXPECT_EQ(renderer_->SetOpacityCurve(&grayMap_, 0.0, 1.0), ERR_OK);
        EXPECT_EQ(renderer_->SetColorOpacityRange(kWindowLow, kWindowHigh), ERR_OK);
        EXPECT_EQ(renderer_->SetColorExponent(kGamma), ERR_OK);
        renderer_->SetThresholds(kSampleThreshold, kUpperValue);
        EXPECT_EQ(renderer_->SetImageMix(kImageMixPercent * 0.01), ERR_OK);
    }

    VolumeRendererBase& Get() { return *renderer_; }
    GreyChannelRenderer& Grey() { return dynamic_cast<GreyChannelRenderer&>(*renderer_); }

    void HandInputs()
    {
        if (volume_.DataCode == DATA_CODE_GREY_COLOR) {
            ASSERT_EQ(
                renderer_->SetInputsColor(volume_.Grey.data(), nullptr, volume_.Colour.data()),
                ERR_OK);
        } else {
            ASSERT_EQ(renderer_->SetInputsSignedColor(volume_.Grey.data(), nullptr,
                                                      volume_.Colour.data(), volume_.Signed.data()),
                      ERR_OK);
        }
    }

    std::vector<uint8_t> Image(int16_t id, size_t bytes)
    {
        std::vector<uint8_t> image(bytes, 0);
        EXPECT_EQ(renderer_->GetPlaneImage(id, 0, image.data()), ERR_OK);
        return image;
    }

private:
    FrameBlendState frameBlend_;
    GrayMap grayMap_;
    CartesianChannelVolume& volume_;
    std::unique_ptr<VolumeRendererBase> renderer_;
};

std::vector<uint8_t> EntryImage(uint32_t subCode, size_t bytes)
{
    CanaryBuffer buffer(bytes);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, subCode, 0, 0, 0, nullptr, buffer.Data()).Result, ERR_OK);
    EXPECT_TRUE(buffer.UntouchedFrom(bytes));
    return buffer.Image(bytes);
}

size_t CountNot(const std::vector<uint8_t>& image, uint8_t value)
{
    size_t count = 0;
    for (const uint8_t pixel : image) {
        count += pixel != value ? 1 : 0;
    }
    return count;
}

class ColourFileRoad : public EngineStateTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        volume_ = volumegen::ColouredBallVolume(kNx, kNy, kNz, GetParam());
        volume_.WindowLow = kWindowLow;
        volume_.WindowHigh = kWindowHigh;
        path_ = folder_.File("colour.qdr");
        WriteWholeFile(path_, volumegen::CartesianQdrBytes(volume_));
        ASSERT_EQ(LoadAndPrepare(path_).Result, ERR_OK);
        for (int32_t index = 0; index < 3; ++index) {
            ASSERT_EQ(SetViewSize(index, kPlaneSide, kPlaneSide), ERR_OK);
        }
        ASSERT_EQ(SetViewSize(3, kViewSide, kViewSide), ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SET_THRESHOLDS, 0, kSampleThreshold, kUpperValue).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SET_IMAGE_MIX, 0, kImageMixPercent).Result, ERR_OK);

        const ScanInfoBlock header = EngineHeader();
        geometry_ = std::make_unique<ReferenceGeometry>(header, kNx, kNy, kNz);
        renderer_ = std::make_unique<ClassLevelRenderer>(header, volume_);
        for (int16_t view = PLANE_A; view <= PLANE_3D; ++view) {
            const int32_t side = view == PLANE_3D ? kViewSide : kPlaneSide;
            ASSERT_EQ(geometry_->Get().SetViewSize(view, side, side), ERR_OK);
            ASSERT_EQ(renderer_->Get().SetPlaneImageSize(view, side, side, side, side), ERR_OK);
        }
    }

    // The class-level plane: the reference geometry's matrix and slice
    // centre, the file's channels, slot 6, 5 or 4.
    void RenderReferencePlane(const PlaneRead& plane)
    {
        ViewGeometry& geometry = geometry_->Get();
        ViewMatrix matrix{};
        ASSERT_EQ(geometry.BuildViewMatrix(0, plane.PlaneId, matrix), ERR_OK);
        double centre = 0.0;
        ASSERT_EQ(geometry.GetSliceCentre(plane.PlaneId, centre), ERR_OK);
        VolumeRendererBase& renderer = renderer_->Get();
        ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
        renderer_->HandInputs();
        const auto depth = static_cast<float>(centre);
        switch (plane.PlaneId) {
            case PLANE_A:
                ASSERT_EQ(renderer.RenderPlaneA(0, depth), ERR_OK);
                break;
            case PLANE_B:
                ASSERT_EQ(renderer.RenderPlaneB(0, depth), ERR_OK);
                break;
            default:
                ASSERT_EQ(renderer.RenderPlaneC(0, depth), ERR_OK);
                break;
        }
    }

    // The class-level 3D view in `mode`: the reference geometry's view matrix
    // and render box, then slot 3 (or the grey channel for selector 60).
    void RenderReferenceView(int16_t mode, uint32_t flags, bool greyChannel)
    {
        ViewGeometry& geometry = geometry_->Get();
        ViewMatrix matrix{};
        ASSERT_EQ(geometry.BuildViewMatrix(0, PLANE_3D, matrix), ERR_OK);
        VolumeRendererBase& renderer = renderer_->Get();
        ASSERT_EQ(renderer.SetRenderMode(mode), ERR_OK);
        ASSERT_EQ(renderer.SetTransform(matrix), ERR_OK);
        renderer_->HandInputs();
        const std::array<int32_t, 6> bounds = geometry.GetRenderBounds(PLANE_3D);
        renderer.SetRenderBox(bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]);
        renderer.ResetRenderBox(0, 0, 0, kNx - 1, kNy - 1, kNz - 1);
        ASSERT_EQ(
            greyChannel ? renderer_->Grey().RenderGreyChannel(flags) : renderer.RenderView(flags),
            ERR_OK);
    }

    // The scalar reference of the 3D view in `mode` on the four images as the
    // earlier passes left them (a mode leaves some alone; sizing filled them
    // with 0), then the entry's hand-out: each pair blended by the image mix.
    std::array<std::vector<uint8_t>, 3> ReferenceView(int16_t mode, uint32_t flags)
    {
        ViewGeometry& geometry = geometry_->Get();
        reference::ColorScene scene;
        scene.signedFamily = volume_.DataCode == DATA_CODE_GREY_SIGNED;
        scene.grey = volume_.Grey.data();
        scene.color = volume_.Colour.data();
        scene.signedColor = volume_.Signed.data();
        scene.nx = kNx;
        scene.ny = kNy;
        scene.nz = kNz;
        scene.sliceSize = kNx * kNy;
        EXPECT_EQ(geometry.BuildViewMatrix(0, PLANE_3D, scene.transform), ERR_OK);
        const std::array<int32_t, 6> bounds = geometry.GetRenderBounds(PLANE_3D);
        scene.x0 = bounds[0];
        scene.y0 = bounds[1];
        scene.z0 = bounds[2];
        scene.x1 = bounds[3];
        scene.y1 = bounds[4];
        scene.z1 = bounds[5];
        scene.width = kViewSide;
        scene.height = kViewSide;
        scene.opacity = reference::GrayRamp(kWindowLow, kWindowHigh, kGamma);
        scene.threshold = kSampleThreshold;
        scene.colorStart = kWindowLow;
        scene.colorEnd = kWindowHigh;
        scene.colorExponent = kGamma;
        scene.mode = mode;
        EXPECT_EQ(reference::RenderColorView(scene, flags, referenceImages_), ERR_OK);
        constexpr auto pixels = static_cast<int32_t>(kViewPixels);
        std::vector<uint8_t> grey(kViewPixels);
        reference::BlendSameSize(referenceImages_.primary.data(), referenceImages_.companion.data(),
                                 grey.data(), pixels, kImageMixPercent * 0.01);
        std::vector<uint8_t> colour(kViewPixels);
        reference::BlendSameSize(referenceImages_.colorPrimary.data(),
                                 referenceImages_.colorCompanion.data(), colour.data(), pixels,
                                 kImageMixPercent * 0.01);
        return {grey, grey, colour};
    }

    ScratchFolder folder_;
    std::string path_;
    reference::ColorImages referenceImages_{
        std::vector<uint8_t>(kViewPixels, 0), std::vector<uint8_t>(kViewPixels, 0),
        std::vector<uint8_t>(kViewPixels, 0), std::vector<uint8_t>(kViewPixels, 0)};
    CartesianChannelVolume volume_;
    std::unique_ptr<ReferenceGeometry> geometry_;
    std::unique_ptr<ClassLevelRenderer> renderer_;
};

// Planes A, B and C: the grey image and the colour (51) or signed (52)
// image through the entry equal the class-level planes; the ball shows in
// the second image of every plane, and the second image is not the grey one.
TEST_P(ColourFileRoad, PlanesEqualTheClassLevelPlanes)
{
    constexpr size_t bytes = static_cast<size_t>(kPlaneSide) * kPlaneSide;
    const uint8_t empty = GetParam() == DATA_CODE_GREY_COLOR ? 0 : 128;
    for (const PlaneRead& plane : kPlanes) {
        SCOPED_TRACE(plane.PlaneId);
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, plane.Execute).Result, ERR_OK);
        RenderReferencePlane(plane);
        const std::vector<uint8_t> grey = EntryImage(plane.GreyImage, bytes);
        const std::vector<uint8_t> colour = EntryImage(plane.ColourImage, bytes);
        EXPECT_EQ(grey, renderer_->Image(plane.PlaneId, bytes));
        EXPECT_EQ(colour, renderer_->Image(plane.ColourId, bytes));
        EXPECT_GT(CountNot(colour, empty), bytes / 20);
        EXPECT_NE(grey, colour);
    }
}

// The 3D view in every two-channel mode, with colour selectors 61 and 62,
// full quality and preview, and an image mix of 30 %: the grey and colour
// images through the entry equal the class-level ones and the scalar
// reference's.
TEST_P(ColourFileRoad, ColourViewsEqualTheClassLevelViews)
{
    constexpr size_t bytes = kViewPixels;
    struct Pass {
        int16_t Mode;
        int32_t Selector;
        uint32_t Flags;
    };
    const std::vector<Pass> passes{
        {20, 61, 1}, {21, 62, 1}, {22, 61, 1}, {25, 61, 1}, {26, 62, 1},
        {27, 61, 1}, {28, 61, 1}, {29, 62, 1}, {25, 61, 0}, {28, 62, 0},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(testing::Message() << "mode " << pass.Mode << " selector " << pass.Selector
                                        << " flags " << pass.Flags);
        ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, pass.Mode).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, static_cast<int32_t>(pass.Flags),
                            pass.Selector)
                      .Result,
                  ERR_OK);
        const std::array<std::vector<uint8_t>, 3> expected = ReferenceView(pass.Mode, pass.Flags);
        RenderReferenceView(pass.Mode, pass.Flags, false);
        size_t shown = 0;
        for (size_t index = 0; index < kViewImages.size(); ++index) {
            const ViewRead& image = kViewImages[index];
            SCOPED_TRACE(image.Id);
            const std::vector<uint8_t> entry = EntryImage(image.SubCode, bytes);
            EXPECT_EQ(entry, renderer_->Image(image.Id, bytes));
            EXPECT_EQ(entry, expected[index]);
            shown += CountNot(entry, 0);
        }
        EXPECT_GT(shown, 0u);
    }
}

// Colour selector 60 renders the grey channel in a grey mode, as the grey
// renderer's own slot 3 on the same object; a selector that names no
// channel answers 1122 and leaves the images as they were.
TEST_P(ColourFileRoad, GreyChannelAndUnknownSelector)
{
    constexpr size_t bytes = kViewPixels;
    ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, RENDER_MODE_COMPOSITE).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 60).Result, ERR_OK);
    RenderReferenceView(RENDER_MODE_COMPOSITE, 1, true);
    const std::vector<uint8_t> grey = EntryImage(ECC_IMAGE_3D, bytes);
    EXPECT_EQ(grey, renderer_->Image(PLANE_3D, bytes));
    EXPECT_GT(CountNot(grey, 0), 0u);

    for (const int32_t selector : {0, 59, 63}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, selector).Result,
                  ERR_BAD_COLOR_SELECTOR);
        EXPECT_EQ(EntryImage(ECC_IMAGE_3D, bytes), grey);
    }
}

// The factory's Cartesian rows of data codes 51 and 52 make the two
// two-channel classes; code 52's class is not code 51's.
TEST(ColourFactoryRows, CartesianRowsMakeTheTwoChannelClasses)
{
    RendererFactory::Instance().RestoreDefaults();
    for (const int32_t code : {DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        SCOPED_TRACE(code);
        ScanInfoBlock header;
        header.CopyFrom(CartesianHeader(4, 4, 4, code).data());
        FrameBlendState frameBlend;
        std::unique_ptr<VolumeRendererBase> made;
        ASSERT_EQ(RendererFactory::Instance().Make(header, frameBlend, made), ERR_OK);
        const bool is51 = dynamic_cast<CartesianRenderer51*>(made.get()) != nullptr;
        const bool is52 = dynamic_cast<CartesianRenderer52*>(made.get()) != nullptr;
        EXPECT_EQ(is51, code == DATA_CODE_GREY_COLOR);
        EXPECT_EQ(is52, code == DATA_CODE_GREY_SIGNED);
    }
}

INSTANTIATE_TEST_SUITE_P(DataCodes, ColourFileRoad,
                         ::testing::Values(DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED),
                         [](const ::testing::TestParamInfo<int32_t>& code) {
                             return "DataCode" + std::to_string(code.param);
                         });

}  // namespace
}  // namespace quadrel::test
