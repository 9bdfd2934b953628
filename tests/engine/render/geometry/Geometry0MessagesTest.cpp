// A geometry-0 volume handed over through Msg3DPool (ECM_SET_SCAN_INFO,
// ECM_SET_VOLUME, ECM_SET_ANGLE_TABLE) and prepared with ECM_PREPARE_RENDER:
// its section planes and 3D view through ECM_EXECUTE and ECM_GET_IMAGE on
// constant volumes, where every pixel is the constant or the empty value, and
// the acquisition header check on geometry-0 headers. A random geometry-0 .qdr
// file loaded through the entry: its plane and 3D images equal the class-level
// renders with the engine's own transforms, depths and inputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RendererFactory.h"
#include "engine/render/GammaLut.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/Geometry0Renderer51.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/QdrFileWriter.h"

namespace quadrel::geometry_test {
namespace {

using test::CanaryBuffer;
using test::Msg3DCall;
using test::SetViewSize;

constexpr uint32_t kReload = 0x20;
constexpr int32_t kPlaneSide = 48;
constexpr int32_t kViewSide = 40;
constexpr uint8_t kGrey = 90;
constexpr uint8_t kGate = 9;
constexpr uint8_t kSigned = 200;
// Execute and image sub-codes of planes A, B and C.
constexpr std::array<uint32_t, 3> kExecutes{ECC_EXECUTE_A, ECC_EXECUTE_B, ECC_EXECUTE_C};
constexpr std::array<uint32_t, 3> kGreyImages{ECC_IMAGE_A, ECC_IMAGE_B, ECC_IMAGE_C};
constexpr std::array<uint32_t, 3> kSecondImages{ECC_COLOR_IMAGE_A, ECC_COLOR_IMAGE_B,
                                                ECC_COLOR_IMAGE_C};

// The fixture volume widened so that the view centre the engine takes without an
// orientation renderer (the middle of the model cube, 31.5 on each axis) lies
// inside the fan: 65 lines (half span 32), frames 0.08 rad apart.
Geometry0Volume CentredVolume()
{
    Geometry0Volume volume = StandardVolume();
    volume.lines = 65;
    volume.frameStep = 0.08;
    return volume;
}

class Geometry0Messages : public test::EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    }

    // Hands the volume's header, angle tables and the channels of the data code
    // over, then prepares; the preparation's status.
    uint32_t HandOver(std::vector<uint8_t> header, size_t lineEntries, size_t frameEntries,
                      const Channels& channels)
    {
        header_ = std::move(header);
        channels_ = channels;
        lineAngles_ = volume_.LineTable();
        frameAngles_ = volume_.FrameTable();
        lineAngles_.resize(std::max(lineEntries, lineAngles_.size()), lineAngles_.back());
        frameAngles_.resize(std::max(frameEntries, frameAngles_.size()), frameAngles_.back());
        static_cast<void>(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header_.data()));
        static_cast<void>(
            Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, channels_.grey.data()));
        if (!channels_.color.empty()) {
            static_cast<void>(
                Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA2, 0, 0, 0, channels_.color.data()));
        }
        if (!channels_.signedColor.empty()) {
            static_cast<void>(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_SLICES, 0, 0, 0,
                                        channels_.signedColor.data()));
        }
        if (lineEntries > 0) {
            EXPECT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST,
                                static_cast<int32_t>(lineEntries), 0, 0, lineAngles_.data())
                          .Result,
                      ERR_OK);
        }
        if (frameEntries > 0) {
            EXPECT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND,
                                static_cast<int32_t>(frameEntries), 0, 0, frameAngles_.data())
                          .Result,
                      ERR_OK);
        }
        return Msg3DCall(ECM_PREPARE_RENDER, kReload).Result;
    }

    uint32_t HandOverStandard(int32_t dataCode)
    {
        const uint8_t gate = dataCode == DATA_CODE_GREY_SIGNED ? kGate : kSigned;
        return HandOver(
            volume_.Header(dataCode), static_cast<size_t>(volume_.lines),
            static_cast<size_t>(volume_.frames),
            ConstantChannels(volume_, kGrey, dataCode == DATA_CODE_GREY ? 0 : gate, kSigned));
    }

    // ECM_SET_VIEW_SIZE of planes A, B and C, kPlaneSide square.
    static void SizePlanes()
    {
        for (int32_t plane = 0; plane < 3; ++plane) {
            ASSERT_EQ(SetViewSize(plane, kPlaneSide, kPlaneSide), ERR_OK);
        }
    }

    // ECM_GET_IMAGE of `cmd` into a caller buffer of `pixels` bytes and a canary tail.
    std::vector<uint8_t> Fetch(uint32_t cmd, size_t pixels)
    {
        CanaryBuffer buffer(pixels);
        EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, cmd, 0, 0, 0, nullptr, buffer.Data()).Result, ERR_OK)
            << cmd;
        EXPECT_TRUE(buffer.UntouchedFrom(pixels)) << cmd;
        return buffer.Image(pixels);
    }

    Geometry0Volume volume_ = CentredVolume();

private:
    std::vector<uint8_t> header_;
    Channels channels_;
    std::vector<double> lineAngles_;
    std::vector<double> frameAngles_;
};

// Every pixel is one of the allowed values; `shown` at least once when `shownRequired`.
void ExpectOnly(const std::vector<uint8_t>& image, std::initializer_list<int> allowed, int shown,
                bool shownRequired = true)
{
    size_t shownCount = 0;
    for (const uint8_t pixel : image) {
        ASSERT_NE(std::find(allowed.begin(), allowed.end(), int{pixel}), allowed.end())
            << int{pixel};
        shownCount += pixel == shown ? 1 : 0;
    }
    if (shownRequired) {
        EXPECT_GT(shownCount, 0u) << shown;
    }
}

TEST_F(Geometry0Messages, SectionPlanesOfConstantVolumesShowTheConstantOrEmpty)
{
    struct Case {
        int32_t dataCode;
        // The second image: not written (-1), the colour, or the signed value.
        int second;
        int secondEmpty;
    };
    for (const Case& row : {Case{DATA_CODE_GREY, -1, 0}, Case{DATA_CODE_GREY_COLOR, kSigned, 0},
                            Case{DATA_CODE_GREY_SIGNED, kSigned, 128}}) {
        SCOPED_TRACE(row.dataCode);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(HandOverStandard(row.dataCode), ERR_OK);
        const size_t pixels = size_t{kPlaneSide} * kPlaneSide;
        SizePlanes();
        for (size_t plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE(plane);
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[plane], 1).Result, ERR_OK);
            // Plane B through the view centre passes beside the fan.
            const bool meetsFan = plane != 1;
            ExpectOnly(Fetch(kGreyImages[plane], pixels), {0, kGrey}, kGrey, meetsFan);
            if (row.second >= 0) {
                ExpectOnly(Fetch(kSecondImages[plane], pixels), {row.secondEmpty, row.second},
                           row.second, meetsFan);
            }
        }
    }
}

// The 3D view through the entry: in the engine's first render mode (composite
// grey) the grey channel through selector 60 renders and the fetched image shows
// the volume, while selector 61 refuses the mode; after ECM_SET_RENDER_MODE 28
// selector 61 renders both channels and the colour pair shows the colour.
TEST_F(Geometry0Messages, TheThreeDViewRendersThroughTheEntry)
{
    const size_t pixels = size_t{kViewSide} * kViewSide;
    for (const int32_t dataCode : {DATA_CODE_GREY, DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        SCOPED_TRACE(dataCode);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(HandOverStandard(dataCode), ERR_OK);
        ASSERT_EQ(SetViewSize(3, kViewSide, kViewSide), ERR_OK);
        for (const int32_t quality : {1, 0}) {
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, quality, 60).Result, ERR_OK);
            const std::vector<uint8_t> image = Fetch(ECC_IMAGE_3D, pixels);
            EXPECT_GT(std::count_if(image.begin(), image.end(), [](uint8_t v) { return v != 0; }),
                      0)
                << quality;
        }
        if (dataCode == DATA_CODE_GREY) {
            continue;
        }
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 61).Result, ERR_BAD_INDEX);
        // Mode 28 through selector 61: the colour pair shows the colour somewhere.
        ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, 28).Result, ERR_OK);
        for (const int32_t quality : {1, 0}) {
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, quality, 61).Result, ERR_OK);
            const std::vector<uint8_t> color = Fetch(ECC_IMAGE_3D_3, pixels);
            const int empty = dataCode == DATA_CODE_GREY_COLOR ? 0 : 128;
            EXPECT_GT(
                std::count_if(color.begin(), color.end(),
                              [empty](uint8_t v) { return v != empty && v != 126 && v != 0; }),
                0)
                << quality;
        }
    }
}

// Geometry-0 headers whose counts, stride or angle tables disagree with the
// volume are refused before a renderer is made: the planes then have none.
TEST_F(Geometry0Messages, RefusedHeadersMakeNoRenderer)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        size_t offset;
        double value;
        size_t lineEntries;
        size_t frameEntries;
        uint32_t result;
    };
    const size_t lines = static_cast<size_t>(volume_.lines);
    const size_t frames = static_cast<size_t>(volume_.frames);
    const std::vector<Row> rows{
        {"as built", INFO_DATA_CODE, 50, lines, frames, ERR_OK},
        {"stride one short", INFO_SLICE_BYTES, volume_.FrameStride() - 1.0, lines, frames,
         ERR_BAD_SIZE},
        {"lines 0", INFO_LINE_COUNT, 0, lines, frames, ERR_BAD_SIZE},
        {"lines 1", INFO_LINE_COUNT, 1, lines, frames, ERR_BAD_SIZE},
        {"frames 4096", INFO_FRAME_COUNT, 4096, lines, frames, ERR_BAD_SIZE},
        {"samples NaN", INFO_SAMPLES_PER_LINE, nan, lines, frames, ERR_BAD_SIZE},
        {"voxel bytes one short", INFO_VOXEL_COUNT, static_cast<double>(volume_.VoxelBytes()) - 1.0,
         lines, frames, ERR_BAD_SIZE},
        {"line table one short", INFO_DATA_CODE, 50, lines - 1, frames, ERR_BAD_SIZE},
        {"frame table one short", INFO_DATA_CODE, 50, lines, frames - 1, ERR_BAD_SIZE},
        {"no frame table", INFO_DATA_CODE, 50, lines, 0, ERR_NULL_OBJECT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        std::vector<uint8_t> header = volume_.Header(DATA_CODE_GREY);
        test::PutDouble(header, row.offset, row.value);
        EXPECT_EQ(HandOver(header, row.lineEntries, row.frameEntries,
                           ConstantChannels(volume_, kGrey, 0, 0)),
                  row.result);
        // Without a renderer the calls that need one answer the preparation's code.
        EXPECT_EQ(SetViewSize(0, kPlaneSide, kPlaneSide), row.result);
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result, row.result);
    }
}

// ---- A .qdr file through the entry against class-level renders --------------------

// The factory's geometry-0 class that also keeps the depth of its last plane
// render and shows the inputs the engine gave it.
template <typename R>
class RecordingRenderer : public R {
public:
    using R::R;

    float lastDepth = 0.0f;

    [[nodiscard]] uint32_t RenderPlaneA(uint32_t flags, float depth) override
    {
        lastDepth = depth;
        return R::RenderPlaneA(flags, depth);
    }
    [[nodiscard]] uint32_t RenderPlaneB(uint32_t flags, float depth) override
    {
        lastDepth = depth;
        return R::RenderPlaneB(flags, depth);
    }
    [[nodiscard]] uint32_t RenderPlaneC(uint32_t flags, float depth) override
    {
        lastDepth = depth;
        return R::RenderPlaneC(flags, depth);
    }

    [[nodiscard]] uint8_t* Grey() const { return this->GreyVolume(); }
    [[nodiscard]] uint8_t* Color() const { return this->ColorVolume(); }
    [[nodiscard]] uint8_t* SignedColor() const { return this->SecondColorVolume(); }
};

// Writes the fixture volume's header, angle tables and the channels of the data
// code as a .qdr file.
void WriteGeometry0Qdr(const std::string& path, const Geometry0Volume& volume, int32_t dataCode,
                       const Channels& channels)
{
    const auto voxelChunk = [](const std::vector<uint8_t>& voxels) {
        return volumegen::ByteWriter().F64(static_cast<double>(voxels.size())).Bytes(voxels).Take();
    };
    volumegen::QdrFileWriter writer;
    writer.Chunk(0x0001, volume.Header(dataCode))
        .Chunk(0x0010, test::PlainUserBlock(0.0, 1))
        .Chunk(0x0100, test::AngleTablePayload(volume.LineTable(), volume.FrameTable()))
        .Chunk(0x0200, voxelChunk(channels.grey));
    if (dataCode != DATA_CODE_GREY) {
        writer.Chunk(0x0210, voxelChunk(channels.color));
    }
    if (dataCode == DATA_CODE_GREY_SIGNED) {
        writer.Chunk(0x0220, voxelChunk(channels.signedColor));
    }
    test::WriteWholeFile(path, writer.Bytes());
}

class Geometry0FileMessages : public Geometry0Messages {
protected:
    void TearDown() override
    {
        Geometry0Messages::TearDown();
        RendererFactory::Instance().RestoreDefaults();
    }

    template <typename R>
    void Check(int32_t dataCode, uint32_t seed);

    test::ScratchFolder folder_;
};

// The class-level plane image `id` of a fresh renderer of class R on the file's
// volume, sized, transformed and fed as the engine's renderer was.
template <typename R, typename Engine>
std::vector<uint8_t> ClassLevelPlane(const Engine& engine, const Geometry0Volume& volume,
                                     int32_t dataCode, size_t index, int16_t id)
{
    FrameBlendState frames;
    R renderer(frames);
    const std::vector<uint8_t> header = volume.Header(dataCode);
    const std::vector<double> lines = volume.LineTable();
    const std::vector<double> frameAngles = volume.FrameTable();
    EXPECT_EQ(renderer.InitGeometry(header.data(), lines.data(), lines.size(), frameAngles.data(),
                                    frameAngles.size(), volume.dims, volume.dims, volume.dims),
              ERR_OK);
    EXPECT_EQ(renderer.SetInputsSignedColor(engine.Grey(), nullptr,
                                            dataCode == DATA_CODE_GREY ? engine.Grey() : engine.Color(),
                                            dataCode == DATA_CODE_GREY_SIGNED ? engine.SignedColor()
                                                                              : engine.Grey()),
              ERR_OK);
    const PlaneGeometry& plane = engine.Plane(index);
    EXPECT_EQ(renderer.SetPlaneImageSize(static_cast<int16_t>(PLANE_A + index), plane.displayWidth,
                                         plane.displayHeight, plane.imageWidth, plane.imageHeight),
              ERR_OK);
    EXPECT_EQ(renderer.SetTransform(engine.Transform()), ERR_OK);
    renderer.SetThresholds(engine.SampleThreshold(), 255);
    renderer.SetPlaneInvert(engine.PlaneInvert());
    const uint32_t status = index == 0   ? renderer.RenderPlaneA(0, engine.lastDepth)
                            : index == 1 ? renderer.RenderPlaneB(0, engine.lastDepth)
                                         : renderer.RenderPlaneC(0, engine.lastDepth);
    EXPECT_EQ(status, ERR_OK);
    std::vector<uint8_t> image(static_cast<size_t>(plane.displayWidth * plane.displayHeight));
    EXPECT_EQ(renderer.GetPlaneImage(id, 0, image.data()), ERR_OK);
    return image;
}

template <typename R>
void Geometry0FileMessages::Check(int32_t dataCode, uint32_t seed)
{
    SCOPED_TRACE(dataCode);
    Channels channels{RandomVoxels(volume_, seed), RandomVoxels(volume_, seed + 1),
                      RandomVoxels(volume_, seed + 2)};
    for (auto& v : channels.color) {
        v = static_cast<uint8_t>(v % 6);
    }
    const std::string path = folder_.File("geometry0.qdr");
    WriteGeometry0Qdr(path, volume_, dataCode, channels);
    RecordingRenderer<R>* engineRenderer = nullptr;
    ASSERT_EQ(RendererFactory::Instance().Register(
                  {GridKind::Acquisition, 40, 0, dataCode},
                  [&engineRenderer](FrameBlendState& frames) {
                      auto made = std::make_unique<RecordingRenderer<R>>(frames);
                      engineRenderer = made.get();
                      return std::unique_ptr<VolumeRendererBase>(std::move(made));
                  }),
              ERR_OK);
    static_cast<void>(test::LoadAndPrepare(path));
    ASSERT_NE(engineRenderer, nullptr);

    // Planes: grey and second images of planes A, B and C.
    const size_t pixels = size_t{kPlaneSide} * kPlaneSide;
    SizePlanes();
    size_t shown = 0;
    for (size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, kExecutes[index], 1).Result, ERR_OK);
        // The file's voxels reach the renderer as they are.
        ASSERT_NE(engineRenderer->Grey(), nullptr);
        EXPECT_TRUE(std::equal(channels.grey.begin(), channels.grey.end(), engineRenderer->Grey()));
        const std::vector<uint8_t> grey = Fetch(kGreyImages[index], pixels);
        EXPECT_EQ(grey, (ClassLevelPlane<R>(*engineRenderer, volume_, dataCode, index,
                                            static_cast<int16_t>(PLANE_A + index))));
        shown += static_cast<size_t>(std::count_if(grey.begin(), grey.end(), [](uint8_t v) { return v != 0; }));
        if (dataCode != DATA_CODE_GREY) {
            EXPECT_EQ(Fetch(kSecondImages[index], pixels),
                      (ClassLevelPlane<R>(*engineRenderer, volume_, dataCode, index,
                                          static_cast<int16_t>(IMAGE_PLANE_A2 + index))));
        }
    }
    EXPECT_GT(shown, pixels) << "the planes should meet the fan";

    // The 3D view: the fetched images equal the engine renderer's class-level
    // render with the state the entry left, in both qualities.
    const size_t viewPixels = size_t{kViewSide} * kViewSide;
    ASSERT_EQ(SetViewSize(3, kViewSide, kViewSide), ERR_OK);
    const auto classLevel = [&](int16_t id) {
        std::vector<uint8_t> image(viewPixels);
        EXPECT_EQ(engineRenderer->GetPlaneImage(id, 0, image.data()), ERR_OK);
        return image;
    };
    struct Pass {
        int16_t mode;
        uint32_t selector;
    };
    std::vector<Pass> passes{{0, 60}, {3, 60}};
    if (dataCode != DATA_CODE_GREY) {
        passes.push_back({28, 61});
        passes.push_back({20, 61});
    }
    for (const Pass& pass : passes) {
        ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, pass.mode).Result, ERR_OK);
        for (const uint32_t quality : {1u, 0u}) {
            SCOPED_TRACE(pass.mode * 10 + static_cast<int>(quality));
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, static_cast<int32_t>(quality),
                                static_cast<int32_t>(pass.selector))
                          .Result,
                      ERR_OK);
            const std::vector<uint8_t> primary = Fetch(ECC_IMAGE_3D, viewPixels);
            const std::vector<uint8_t> companion = Fetch(ECC_IMAGE_3D_2, viewPixels);
            const std::vector<uint8_t> color =
                pass.selector == 61 ? Fetch(ECC_IMAGE_3D_3, viewPixels) : std::vector<uint8_t>{};
            const uint32_t again = pass.selector == 60
                                       ? engineRenderer->Geometry0Renderer50::RenderView(quality)
                                       : engineRenderer->RenderView(quality);
            ASSERT_EQ(again, ERR_OK);
            EXPECT_EQ(primary, classLevel(PLANE_3D));
            EXPECT_EQ(companion, classLevel(IMAGE_3D_ALT));
            if (pass.selector == 61) {
                EXPECT_EQ(color, classLevel(IMAGE_3D_COLOR));
            }
            // Mode 20 of the signed class may draw nothing on random voxels; the others
            // show the volume.
            if (pass.mode != 20) {
                EXPECT_GT(std::count_if(primary.begin(), primary.end(),
                                        [](uint8_t v) { return v != 0; }),
                          0);
            }
        }
    }
}

TEST_F(Geometry0FileMessages, PlanesAndViewsEqualTheClassLevelRenders)
{
    Check<Geometry0Renderer50>(DATA_CODE_GREY, 31);
    Check<Geometry0Renderer51>(DATA_CODE_GREY_COLOR, 41);
    Check<Geometry0Renderer52>(DATA_CODE_GREY_SIGNED, 51);
}

}  // namespace
}  // namespace quadrel::geometry_test
