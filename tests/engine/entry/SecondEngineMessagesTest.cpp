// The second engine through Msg3DPool: the hand-over of the engine's box
// volumes (and of a contour slice stack), the memo replay, the render column
// of ECM_EXECUTE while it exists, the cut mask messages with their flags,
// the cut along a plane and its refusals, and the destroy that gives the
// engine its view back. Volumes are generated .qdr files of a Cartesian
// grid and of acquisition geometries 0 and 1, in each data code.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/render/BoxVolume.h"
#include "engine/render/GreyChannelRenderer.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"
#include "tests/support/EngineStateTest.h"

namespace quadrel::geometry_test {
namespace {

using test::Msg3DCall;

constexpr std::array<int32_t, 3> kFamilies{kCartesian, 0, 1};
constexpr std::array<int32_t, 3> kDataCodes{DATA_CODE_GREY, DATA_CODE_GREY_COLOR,
                                            DATA_CODE_GREY_SIGNED};
constexpr int32_t kPlaneSide = 40;
constexpr int32_t kViewSide = 40;
constexpr size_t kViewPixels = static_cast<size_t>(kViewSide) * kViewSide;
constexpr int32_t kFullQuality = 1;
constexpr int32_t kGreyChannel = COLOR_SELECT_GREY;
constexpr int32_t kBoxInside = 62;

uint32_t Call(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0, int32_t p2 = 0,
              void* ptr = nullptr)
{
    return Msg3DCall(msg, cmd, p0, p1, p2, ptr).Result;
}

size_t ChannelCount(int32_t dataCode)
{
    return static_cast<size_t>(dataCode - DATA_CODE_GREY + 1);
}

// The bytes of the cut mask's shown copies (two or three channels).
std::vector<std::vector<uint8_t>> ShownChannels()
{
    const CutMask* mask = gSecondVolumeEngine->Mask();
    const uint8_t* first = nullptr;
    const uint8_t* second = nullptr;
    const uint8_t* third = nullptr;
    EXPECT_EQ(mask->GetImages(first, second, third), ERR_OK);
    std::vector<std::vector<uint8_t>> out;
    for (const uint8_t* channel : {first, second, third}) {
        if (channel != nullptr && (out.size() < 2 || mask->ChannelCode() != DATA_CODE_GREY)) {
            out.emplace_back(channel, channel + mask->ByteSize());
        }
    }
    return out;
}

std::vector<uint16_t> MaskCells()
{
    const CutMask* mask = gSecondVolumeEngine->Mask();
    if (mask->GetMask() == nullptr) {
        return {};
    }
    const auto cells = static_cast<size_t>(mask->Width()) * static_cast<size_t>(mask->Height());
    return {mask->GetMask(), mask->GetMask() + cells};
}

ScanInfoBlock SecondHeader()
{
    std::array<uint8_t, SCAN_INFO_BLOCK_BYTES> bytes{};
    EXPECT_EQ(gSecondVolumeEngine->GetScanInfo(bytes.data()), ERR_OK);
    ScanInfoBlock header;
    header.CopyFrom(bytes.data());
    return header;
}

std::vector<uint8_t> BytesOf(const BoxVolume& volume)
{
    return {volume.Data(), volume.Data() + volume.Bytes()};
}

class SecondEngineMessages : public test::EngineStateTest {
protected:
    // A fresh engine with the family's volume loaded and prepared, every view
    // sized (remembered for the replay), and the 3D view rendered.
    void LoadFamily(int32_t family, int32_t dataCode)
    {
        const FamilyVolume volume =
            MakeFamilyVolume(family, dataCode, static_cast<uint32_t>(family * 7 + dataCode));
        const std::string path = folder_.File("source.qdr");
        WriteFamilyQdr(path, volume);
        ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
        for (int32_t view = 0; view < 3; ++view) {
            ASSERT_EQ(test::SetViewSize(view, kPlaneSide, kPlaneSide), ERR_OK);
        }
        ASSERT_EQ(test::SetViewSize(3, kViewSide, kViewSide), ERR_OK);
        ASSERT_EQ(Call(ECM_SET_RENDER_MODE, 0, RENDER_MODE_MAXIMUM), ERR_OK);
        ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    }

    // Extraction, second engine, hand-over and cut mask attach.
    void HandOver()
    {
        ASSERT_EQ(Call(ECM_EXTRACT_BOX_VOLUMES, 0), ERR_OK);
        ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ERR_OK);
        ASSERT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_OK);
        ASSERT_EQ(Call(ECM_CUT_ATTACH, 0), ERR_OK);
    }

    // A box stroke of tool 62 over the middle of the 3D view.
    static void StrokeBox()
    {
        ASSERT_EQ(Call(ECM_CUT_SET_TOOL, 0, kBoxInside), ERR_OK);
        ASSERT_EQ(Call(ECM_CUT_INPUT, ECC_CUT_BEGIN, 10, 10), ERR_OK);
        ASSERT_EQ(Call(ECM_CUT_INPUT, ECC_CUT_TRACK, 20, 25), ERR_OK);
        ASSERT_EQ(Call(ECM_CUT_INPUT, ECC_CUT_END, 30, 30), ERR_OK);
    }

    test::ScratchFolder folder_;
};

// The header of a box of `extents` voxels: marker 1, grid 0, geometry code
// (-1 for a Cartesian source), sampling 40, data code, extents, slice size,
// voxel count and diagonal sqrt((x-1)^2 + (y-1)^2 + (z-1)^2) + 1.
void ExpectBoxHeader(const ScanInfoBlock& header, const std::array<int32_t, 3>& extents,
                     int32_t family, int32_t dataCode)
{
    const double x = extents[0];
    const double y = extents[1];
    const double z = extents[2];
    EXPECT_EQ(header.ReadDouble(INFO_FORMAT_MARKER), 1.0);
    EXPECT_EQ(header.ReadDouble(INFO_GRID_FLAG), 0.0);
    EXPECT_EQ(header.ReadDouble(INFO_GEOMETRY_CODE), family == kCartesian ? -1.0 : family);
    EXPECT_EQ(header.ReadDouble(INFO_SAMPLING_KIND), 40.0);
    EXPECT_EQ(header.ReadDouble(INFO_DATA_CODE), dataCode);
    EXPECT_EQ(header.ReadDouble(INFO_EXTENT_X), x);
    EXPECT_EQ(header.ReadDouble(INFO_EXTENT_Y), y);
    EXPECT_EQ(header.ReadDouble(INFO_EXTENT_Z), z);
    EXPECT_EQ(header.ReadDouble(INFO_SLICE_BYTES), x * y);
    EXPECT_EQ(header.ReadDouble(INFO_VOXEL_COUNT), x * y * z);
    EXPECT_DOUBLE_EQ(header.ReadDouble(11152),
                     std::sqrt((x - 1) * (x - 1) + (y - 1) * (y - 1) + (z - 1) * (z - 1)) + 1.0);
}

TEST_F(SecondEngineMessages, HandOverRendersTheBoxVolumesOfEveryFamilyAndCode)
{
    for (const int32_t family : kFamilies) {
        for (const int32_t code : kDataCodes) {
            SCOPED_TRACE("family " + std::to_string(family) + " code " + std::to_string(code));
            LoadFamily(family, code);
            ASSERT_EQ(Call(ECM_EXTRACT_BOX_VOLUMES, 0), ERR_OK);
            std::array<std::shared_ptr<BoxVolume>, 4> shares;
            ASSERT_EQ(gEngine->GetBoxVolumes(shares[0], shares[1]), ERR_OK);
            if (code != DATA_CODE_GREY) {
                ASSERT_EQ(gEngine->GetBoxVolume3(shares[2]), ERR_OK);
            }
            if (code == DATA_CODE_GREY_SIGNED) {
                ASSERT_EQ(gEngine->GetBoxVolume4(shares[3]), ERR_OK);
            }
            ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ERR_OK);
            ASSERT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_OK);

            ScanInfoBlock header = SecondHeader();
            ExpectBoxHeader(header, shares[0]->Extents(), family, code);
            EXPECT_EQ(DispatchMemo.SecondGridFlag, family == kCartesian ? 0 : 1);
            EXPECT_EQ(DispatchMemo.SecondOrientation, 2);
            // The document borrows the shares' bytes: nothing is copied.
            void* grey = nullptr;
            ASSERT_EQ(gSecondVolumeEngine->GetVolumePointer(DATA_CODE_GREY, &grey), ERR_OK);
            EXPECT_EQ(grey, shares[0]->Data());
            if (code != DATA_CODE_GREY) {
                void* colour = nullptr;
                ASSERT_EQ(gSecondVolumeEngine->GetVolumePointer(code, &colour), ERR_OK);
                EXPECT_EQ(colour, shares[code == DATA_CODE_GREY_COLOR ? 2 : 3]->Data());
            }

            // The replay: view sizes and render mode remembered before.
            const VolumeRendererBase& renderer = VolumeEngineProbe::Renderer(*gSecondVolumeEngine);
            EXPECT_EQ(renderer.GetRenderMode(), RENDER_MODE_MAXIMUM);
            EXPECT_EQ(renderer.Plane(0).imageWidth, kPlaneSide);

            // The cut mask copies the grey, companion and colour channel.
            ASSERT_EQ(Call(ECM_CUT_ATTACH, 0), ERR_OK);
            const std::vector<std::vector<uint8_t>> channels = ShownChannels();
            ASSERT_EQ(channels.size(), ChannelCount(code) == 1 ? 2u : 3u);
            EXPECT_EQ(channels[0], BytesOf(*shares[0]));
            EXPECT_EQ(channels[1], BytesOf(*shares[1]));
            if (code != DATA_CODE_GREY) {
                EXPECT_EQ(channels[2], BytesOf(*shares[code == DATA_CODE_GREY_COLOR ? 2 : 3]));
            }

            // With an empty mask the render through the mask is the plain
            // grey view of those bytes.
            ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel),
                      ERR_OK);
            const std::vector<uint8_t> viaEntry = FetchImage(ECC_IMAGE_3D, kViewPixels);
            VolumeRendererBase& same = VolumeEngineProbe::Renderer(*gSecondVolumeEngine);
            if (code == DATA_CODE_GREY) {
                ASSERT_EQ(same.RenderView(kFullQuality), ERR_OK);
            } else {
                auto& greyChannel = dynamic_cast<GreyChannelRenderer&>(same);
                ASSERT_EQ(greyChannel.RenderGreyChannel(kFullQuality), ERR_OK);
            }
            EXPECT_EQ(viaEntry, ClassImage(same, PLANE_3D, kViewPixels));
            EXPECT_NE(viaEntry, std::vector<uint8_t>(kViewPixels, 0));
            ASSERT_EQ(Call(ECM_RELEASE_ENGINE, 0), ERR_OK);
        }
    }
}

TEST_F(SecondEngineMessages, RefusedHandOverLeavesTheSecondEngineAsItWas)
{
    LoadFamily(kCartesian, DATA_CODE_GREY_COLOR);
    ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ERR_OK);
    // No box extraction yet: the engine holds no box volumes.
    EXPECT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_ALREADY_EXISTS);
    EXPECT_EQ(Call(ECM_SECOND_ENGINE_LOAD_FULL, 0), ERR_ALREADY_EXISTS);
    void* grey = nullptr;
    EXPECT_EQ(gSecondVolumeEngine->GetVolumePointer(DATA_CODE_GREY, &grey), ERR_NULL_OBJECT);
    EXPECT_EQ(DispatchMemo.SecondOrientation, 0);

    ASSERT_EQ(Call(ECM_EXTRACT_BOX_VOLUMES, 0), ERR_OK);
    ASSERT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_OK);
    ASSERT_EQ(Call(ECM_CUT_ATTACH, 0), ERR_OK);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    const std::vector<uint8_t> before = FetchImage(ECC_IMAGE_3D, kViewPixels);
    ASSERT_EQ(gSecondVolumeEngine->GetVolumePointer(DATA_CODE_GREY, &grey), ERR_OK);
    std::array<uint8_t, SCAN_INFO_BLOCK_BYTES> scratch{};
    std::memcpy(scratch.data(), gScratchBuffer.get(), scratch.size());

    // A cleared document drops the engine's renderer and its box volumes:
    // the next hand-over is refused, and the second engine still renders
    // its shares.
    ASSERT_EQ(Call(ECM_FILE_CLEAR, 0), ERR_OK);
    EXPECT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_NULL_OBJECT);
    void* after = nullptr;
    ASSERT_EQ(gSecondVolumeEngine->GetVolumePointer(DATA_CODE_GREY, &after), ERR_OK);
    EXPECT_EQ(after, grey);
    EXPECT_EQ(std::memcmp(scratch.data(), gScratchBuffer.get(), scratch.size()), 0);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(FetchImage(ECC_IMAGE_3D, kViewPixels), before);

    // A new hand-over releases the cut mask, which held the old volumes'
    // copies: strokes answer 1108 until the next attach.
    LoadFamily(kCartesian, DATA_CODE_GREY);
    ASSERT_EQ(Call(ECM_EXTRACT_BOX_VOLUMES, 0), ERR_OK);
    ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ERR_OK);
    ASSERT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_OK);
    ASSERT_EQ(Call(ECM_CUT_ATTACH, 0), ERR_OK);
    ASSERT_EQ(Call(ECM_CUT_INPUT, ECC_CUT_BEGIN, 3, 3), ERR_OK);
    ASSERT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_OK);
    EXPECT_EQ(Call(ECM_CUT_INPUT, ECC_CUT_BEGIN, 3, 3), ERR_NULL_OBJECT);
    EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel),
              ERR_NULL_OBJECT);
    ASSERT_EQ(Call(ECM_CUT_ATTACH, 0), ERR_OK);
    EXPECT_EQ(Call(ECM_CUT_INPUT, ECC_CUT_BEGIN, 3, 3), ERR_OK);
}

TEST_F(SecondEngineMessages, SharesOutliveReExtractionPreparationAndLoad)
{
    LoadFamily(0, DATA_CODE_GREY_SIGNED);
    HandOver();
    StrokeBox();
    const std::string path = folder_.File("other.qdr");
    WriteFamilyQdr(path, MakeFamilyVolume(kCartesian, DATA_CODE_GREY, 5));
    // Each step frees or replaces what the engine handed over; the second
    // engine renders, cuts and shows the original on its own shares.
    const std::array<std::pair<const char*, uint32_t>, 4> steps{{
        {"extract", ECM_EXTRACT_BOX_VOLUMES},
        {"prepare", ECM_PREPARE_RENDER},
        {"load", ECM_FILE_LOAD},
        {"clear", ECM_FILE_CLEAR},
    }};
    for (const auto& [name, message] : steps) {
        SCOPED_TRACE(name);
        static_cast<void>(Msg3DCall(message, message == ECM_PREPARE_RENDER ? 0x10u : 0u, 0, 0, 0,
                                    const_cast<char*>(path.c_str())));
        EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
        EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, PLANE_A, kGreyChannel),
                  ERR_ALREADY_EXISTS);
        EXPECT_EQ(Call(ECM_CUT_HISTORY, ECC_CUT_SHOW_ORIGINAL), ERR_OK);
        EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
        EXPECT_EQ(Call(ECM_CUT_HISTORY, ECC_CUT_REDO), ERR_OK);
    }
}

TEST_F(SecondEngineMessages, ExecuteColumnWhileTheSecondEngineExists)
{
    LoadFamily(kCartesian, DATA_CODE_GREY);
    const std::vector<uint8_t> engineView = FetchImage(ECC_IMAGE_3D, kViewPixels);
    HandOver();
    StrokeBox();
    // 0x38 renders nothing; the 3D image read is the second engine's.
    EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    const std::vector<uint8_t> secondBefore = FetchImage(ECC_IMAGE_3D, kViewPixels);
    EXPECT_EQ(MaskCells().size(), kViewPixels);
    // 0x00: the planes with build flag 1, then the second engine's view,
    // which applies the stroke and clears the mask.
    const std::vector<uint16_t> strokeMask = MaskCells();
    ASSERT_NE(std::count(strokeMask.begin(), strokeMask.end(), 1), 0);
    EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_ALL, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(MaskCells(), std::vector<uint16_t>(kViewPixels, 0));
    EXPECT_NE(FetchImage(ECC_IMAGE_3D, kViewPixels), secondBefore);
    // After the destroy the engine renders its own view again.
    ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY), ERR_OK);
    EXPECT_EQ(FetchImage(ECC_IMAGE_3D, kViewPixels), engineView);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(FetchImage(ECC_IMAGE_3D, kViewPixels), engineView);
}

TEST_F(SecondEngineMessages, DestroyRestoresTheEnginesRotatedView)
{
    LoadFamily(kCartesian, DATA_CODE_GREY);
    const std::vector<uint8_t> engineView = FetchImage(ECC_IMAGE_3D, kViewPixels);
    HandOver();
    // Rotations turn both engines while the second one exists.
    ASSERT_EQ(Call(ECM_SET_VIEW_ANGLE, ECC_AXIS_Y, 30), ERR_OK);
    ASSERT_EQ(Call(ECM_SET_VIEW_ANGLE, ECC_AXIS_X, 20), ERR_OK);
    ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY), ERR_OK);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(FetchImage(ECC_IMAGE_3D, kViewPixels), engineView);
}

// The view state record (7 doubles, zoom at byte 48).
std::array<uint8_t, 56> ViewStateRecord()
{
    std::array<uint8_t, 56> state{};
    EXPECT_EQ(Msg3DCall(ECM_GET_VIEW_STATE, 0, 0, 0, 0, nullptr, state.data()).Result, ERR_OK);
    return state;
}

double ZoomOf(const std::array<uint8_t, 56>& state)
{
    double zoom = 0.0;
    std::memcpy(&zoom, state.data() + 48, sizeof(zoom));
    return zoom;
}

// A destroy without a second engine answers 1 and changes nothing: there is no
// saved view to give back, so the engine keeps its zoom (restoring the slot
// that was never written, as a plain reading of the destroy would, dropped it
// to 1.0) and renders the same view.
TEST_F(SecondEngineMessages, StrayDestroyAnswersOneAndKeepsTheEnginesView)
{
    LoadFamily(kCartesian, DATA_CODE_GREY);
    ASSERT_EQ(Call(ECM_SET_MAGNIFICATION, 0, 200), ERR_OK);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    const std::array<uint8_t, 56> state = ViewStateRecord();
    ASSERT_EQ(ZoomOf(state), 2.0);
    const std::vector<uint8_t> view = FetchImage(ECC_IMAGE_3D, kViewPixels);

    EXPECT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY), ERR_OK);
    EXPECT_EQ(ViewStateRecord(), state);
    EXPECT_EQ(gEngine->ViewSnapshotMode(), SNAPSHOT_MODE_ALONE);
    EXPECT_FALSE(gSecondVolumeEngineExists);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(FetchImage(ECC_IMAGE_3D, kViewPixels), view);
}

// After ECM_FILE_CLEAR the engine has no view to give back: the destroy ends
// the second engine and answers 1 (not the missing renderer of the view
// restore); a second destroy is a stray one and answers 1 too.
TEST_F(SecondEngineMessages, DestroyAfterAFileClearEndsTheSecondEngineAndAnswersOne)
{
    LoadFamily(kCartesian, DATA_CODE_GREY);
    HandOver();
    ASSERT_EQ(Call(ECM_FILE_CLEAR, 0), ERR_OK);
    EXPECT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY), ERR_OK);
    EXPECT_FALSE(gSecondVolumeEngineExists);
    EXPECT_EQ(gSecondVolumeEngine, nullptr);
    EXPECT_EQ(gScratchBuffer, nullptr);
    EXPECT_EQ(gEngine->ViewSnapshotMode(), SNAPSHOT_MODE_ALONE);
    EXPECT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY), ERR_OK);
    EXPECT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ERR_OK);
}

// While a second engine exists, ECM_SET_MAGNIFICATION hands it the zoom
// relative to the last engine-only zoom, trunc(P0 x 100 / memo + 0.5), and the
// engine P0 itself: 133 after an engine-only 100 and also after an engine-only
// 150 with P0 200 (133.8), so both second engines, holding the same box volumes
// (extracted before the engine-only zoom, which would resample them), show the
// same view; P0 200 after an engine-only 100 hands over 200 and shows another.
TEST_F(SecondEngineMessages, MagnificationHandsTheSecondEngineTheMirroredZoom)
{
    const auto secondView = [this](int32_t engineOnlyZoom, int32_t zoom) {
        LoadFamily(kCartesian, DATA_CODE_GREY);
        EXPECT_EQ(Call(ECM_EXTRACT_BOX_VOLUMES, 0), ERR_OK);
        EXPECT_EQ(Call(ECM_SET_MAGNIFICATION, 0, engineOnlyZoom), ERR_OK);
        EXPECT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ERR_OK);
        EXPECT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_OK);
        EXPECT_EQ(Call(ECM_CUT_ATTACH, 0), ERR_OK);
        EXPECT_EQ(Call(ECM_SET_MAGNIFICATION, 0, zoom), ERR_OK);
        EXPECT_EQ(ZoomOf(ViewStateRecord()), zoom / 100.0);
        EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
        return FetchImage(ECC_IMAGE_3D, kViewPixels);
    };
    const std::vector<uint8_t> at133 = secondView(100, 133);
    EXPECT_GT(std::count_if(at133.begin(), at133.end(), [](uint8_t b) { return b != 0; }), 0);
    EXPECT_EQ(secondView(150, 200), at133);
    EXPECT_NE(secondView(100, 200), at133);
}

TEST_F(SecondEngineMessages, CutHistoryAcrossRenders)
{
    LoadFamily(kCartesian, DATA_CODE_GREY_COLOR);
    HandOver();
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    const std::vector<uint8_t> uncut = FetchImage(ECC_IMAGE_3D, kViewPixels);
    const std::vector<std::vector<uint8_t>> uncutVoxels = ShownChannels();
    StrokeBox();
    EXPECT_TRUE(gSecondVolumeEngine->CutChanged());
    EXPECT_EQ(gSecondVolumeEngine->ApplyFlag(), 1);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_FALSE(gSecondVolumeEngine->CutChanged());
    const std::vector<uint8_t> cut = FetchImage(ECC_IMAGE_3D, kViewPixels);
    EXPECT_NE(cut, uncut);
    const std::vector<std::vector<uint8_t>> cutVoxels = ShownChannels();
    EXPECT_NE(cutVoxels, uncutVoxels);
    EXPECT_EQ(Msg3DCall(ECM_CUT_GET_UNDO_AVAILABLE, 0).Param0, 1);
    EXPECT_EQ(Msg3DCall(ECM_CUT_GET_REDO_AVAILABLE, 0).Param0, 0);

    ASSERT_EQ(Call(ECM_CUT_HISTORY, ECC_CUT_UNDO), ERR_OK);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(FetchImage(ECC_IMAGE_3D, kViewPixels), uncut);
    EXPECT_EQ(ShownChannels(), uncutVoxels);
    EXPECT_EQ(Msg3DCall(ECM_CUT_GET_REDO_AVAILABLE, 0).Param0, 1);
    ASSERT_EQ(Call(ECM_CUT_HISTORY, ECC_CUT_REDO), ERR_OK);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(ShownChannels(), cutVoxels);
    EXPECT_NE(FetchImage(ECC_IMAGE_3D, kViewPixels), uncut);

    // Showing the original renders the sources and erases nothing; the cut
    // along a plane is refused meanwhile.
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_B, 0), ERR_OK);
    StrokeBox();
    ASSERT_EQ(Call(ECM_CUT_HISTORY, ECC_CUT_SHOW_ORIGINAL), ERR_OK);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(ShownChannels(), uncutVoxels);
    EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, PLANE_B, kGreyChannel),
              ERR_ALREADY_EXISTS);
    EXPECT_EQ(ShownChannels(), uncutVoxels);
}

TEST_F(SecondEngineMessages, CutModeFlagsFollowModesStrokesAndRenders)
{
    LoadFamily(kCartesian, DATA_CODE_GREY);
    HandOver();
    // Mode 67 at 50 percent holds the cut-changed flag over view changes.
    ASSERT_EQ(Call(ECM_CUT_SET_MODE, ECC_CUT_MODE_PERCENT, 50), ERR_OK);
    EXPECT_TRUE(gSecondVolumeEngine->CutHold());
    EXPECT_TRUE(gSecondVolumeEngine->CutChanged());
    EXPECT_EQ(gSecondVolumeEngine->CutAmount(), 0.5);
    ASSERT_EQ(Call(ECM_SET_VIEW_ANGLE, ECC_AXIS_X, 10), ERR_OK);
    EXPECT_TRUE(gSecondVolumeEngine->CutChanged());
    // A stroke in mode 67 does not apply; renders keep the mask.
    StrokeBox();
    EXPECT_EQ(gSecondVolumeEngine->ApplyFlag(), 0);
    const std::vector<uint16_t> mask = MaskCells();
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(MaskCells(), mask);
    EXPECT_TRUE(gSecondVolumeEngine->CutChanged());
    // The apply sub-code ends the hold; the next render applies and clears.
    ASSERT_EQ(Call(ECM_CUT_SET_MODE, ECC_CUT_MODE_APPLY), ERR_OK);
    EXPECT_FALSE(gSecondVolumeEngine->CutHold());
    ASSERT_EQ(Call(ECM_SET_VIEW_ANGLE, ECC_AXIS_X, 10), ERR_OK);
    EXPECT_FALSE(gSecondVolumeEngine->CutChanged());
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    EXPECT_EQ(MaskCells(), std::vector<uint16_t>(mask.size(), 0));
    // A percent outside 0..100 is refused after the mode is stored.
    EXPECT_EQ(Call(ECM_CUT_SET_MODE, ECC_CUT_MODE_PERCENT, 101), ERR_OUT_OF_RANGE);
    EXPECT_EQ(gSecondVolumeEngine->CutMode(), 67);
    EXPECT_EQ(gSecondVolumeEngine->CutAmount(), 0.5);
    // The default sub-code: mode 66 at 100 percent, applying each stroke.
    ASSERT_EQ(Call(ECM_CUT_SET_MODE, ECC_CUT_MODE_DEFAULT), ERR_OK);
    EXPECT_EQ(gSecondVolumeEngine->CutMode(), 66);
    EXPECT_EQ(gSecondVolumeEngine->CutAmount(), 1.0);
    StrokeBox();
    EXPECT_EQ(gSecondVolumeEngine->ApplyFlag(), 1);
    // An attach clears cut changed and cut hold.
    ASSERT_EQ(Call(ECM_CUT_SET_MODE, ECC_CUT_MODE_PERCENT, 20), ERR_OK);
    ASSERT_EQ(Call(ECM_CUT_ATTACH, 0), ERR_OK);
    EXPECT_FALSE(gSecondVolumeEngine->CutChanged());
    EXPECT_FALSE(gSecondVolumeEngine->CutHold());
    // Freed, the cut mask answers 1108 until the next attach.
    ASSERT_EQ(Call(ECM_CUT_FREE, 0), ERR_OK);
    EXPECT_EQ(Call(ECM_CUT_INPUT, ECC_CUT_BEGIN, 1, 1), ERR_NULL_OBJECT);
    EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel),
              ERR_NULL_OBJECT);
}

TEST_F(SecondEngineMessages, MaskedViewRefusalsChangeNoByte)
{
    LoadFamily(kCartesian, DATA_CODE_GREY_COLOR);
    HandOver();
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel), ERR_OK);
    StrokeBox();
    std::shared_ptr<BoxVolume> first;
    std::shared_ptr<BoxVolume> second;
    ASSERT_EQ(gEngine->GetBoxVolumes(first, second), ERR_OK);
    const std::vector<uint8_t> box = BytesOf(*first);
    const std::vector<uint16_t> mask = MaskCells();
    const std::vector<std::vector<uint8_t>> voxels = ShownChannels();
    const std::vector<uint8_t> image = FetchImage(ECC_IMAGE_3D, kViewPixels);
    struct Refusal {
        const char* Name;
        int32_t Plane;
        int32_t Selector;
        uint32_t Expected;
    };
    // No plane matrix was built since the hand-over.
    const Refusal refusals[] = {
        {"matrix not built", PLANE_A, kGreyChannel, ERR_ALREADY_EXISTS},
        {"plane 69", 69, kGreyChannel, ERR_BAD_INDEX},
        {"plane 73", PLANE_3D, kGreyChannel, ERR_BAD_INDEX},
        {"selector 63", PLANE_A, 63, ERR_BAD_COLOR_SELECTOR},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, refusal.Plane, refusal.Selector),
                  refusal.Expected);
        EXPECT_EQ(MaskCells(), mask);
        EXPECT_EQ(ShownChannels(), voxels);
        EXPECT_EQ(BytesOf(*first), box);
        EXPECT_EQ(FetchImage(ECC_IMAGE_3D, kViewPixels), image);
    }
    // Orientation 2 (the preset index at the hand-over) walks plane 70's cut
    // along plane 71. Once the matrices are built the cut erases the working
    // copies, never the engine's box volumes, and keeps the mask.
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_A, 0), ERR_OK);
    EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, PLANE_A, kGreyChannel),
              ERR_ALREADY_EXISTS);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_B, 0), ERR_OK);
    EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, PLANE_A, kGreyChannel), ERR_OK);
    EXPECT_EQ(MaskCells(), mask);
    EXPECT_NE(ShownChannels(), voxels);
    EXPECT_EQ(BytesOf(*first), box);
}

// count slices of the mask's 200 x 200 pixels, cells set in a square per slice
// (low in plane A, where both families' scanned regions lie).
std::vector<uint8_t> SliceMask(int32_t count)
{
    constexpr int32_t kSide = SCENE_SLICE_SIDE;
    std::vector<uint8_t> mask(static_cast<size_t>(count) * SCENE_SLICE_BYTES, 0);
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t y = 150; y < 190; ++y) {
            for (int32_t x = 80; x < 120; ++x) {
                mask[static_cast<size_t>((k * kSide + y) * kSide + x)] = 1;
            }
        }
    }
    return mask;
}

// Contour slices are cut from plane A at the mask's size.
void SizePlaneAForSlices()
{
    ASSERT_EQ(test::SetViewSize(0, SCENE_SLICE_SIDE, SCENE_SLICE_SIDE), ERR_OK);
}

TEST_F(SecondEngineMessages, ContourSlicesGoToTheSecondEngineAsAStack)
{
    constexpr int16_t kCount = 3;
    constexpr int16_t kMiddleDepth = SCENE_SLICE_SIDE / 2 - 1;
    for (const int32_t family : {0, 1}) {
        for (const int32_t code : kDataCodes) {
            SCOPED_TRACE("family " + std::to_string(family) + " code " + std::to_string(code));
            LoadFamily(family, code);
            SizePlaneAForSlices();
            const std::vector<uint8_t> mask = SliceMask(kCount);
            std::array<uint8_t, SCAN_INFO_BLOCK_BYTES> block{};
            uint16_t grid = 0;
            uint16_t preset = 0;
            // A mask of another length, or no slices: nothing changes.
            EXPECT_EQ(gEngine->ExtractContourSlices(mask.data(), mask.size() - 1, 0, kCount),
                      ERR_BAD_SIZE);
            EXPECT_EQ(gEngine->ExtractContourSlices(mask.data(), mask.size(), 0, 0),
                      ERR_OUT_OF_RANGE);
            EXPECT_EQ(gEngine->ExtractContourSlices(nullptr, mask.size(), 0, kCount),
                      ERR_NULL_OBJECT);
            EXPECT_FALSE(gEngine->SlicesExtracted());
            EXPECT_EQ(gEngine->BuildSliceStackHeader(block.data(), grid, preset),
                      ERR_ALREADY_EXISTS);
            ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ERR_OK);
            EXPECT_EQ(Call(ECM_SECOND_ENGINE_LOAD_FULL, 0), ERR_ALREADY_EXISTS);

            // Slices about the middle of plane A's depth, inside the scanned region.
            ASSERT_EQ(gEngine->ExtractContourSlices(mask.data(), mask.size(), kMiddleDepth, kCount),
                      ERR_OK);
            EXPECT_TRUE(gEngine->SlicesExtracted());
            std::shared_ptr<BoxVolume> stack;
            std::shared_ptr<BoxVolume> companion;
            ASSERT_EQ(gEngine->GetBoxVolumes(stack, companion), ERR_OK);
            // The box header builder does not take a stack, nor the reverse.
            EXPECT_EQ(Call(ECM_SECOND_ENGINE_LOAD, 0), ERR_ALREADY_EXISTS);
            ASSERT_EQ(Call(ECM_SECOND_ENGINE_LOAD_FULL, 0), ERR_OK);
            EXPECT_EQ(DispatchMemo.SecondOrientation, 2);
            EXPECT_EQ(DispatchMemo.SecondGridFlag, 1);
            ScanInfoBlock header = SecondHeader();
            ExpectBoxHeader(header, {SCENE_SLICE_SIDE, SCENE_SLICE_SIDE, kCount}, family, code);
            // The second engine renders the stack's bytes.
            ASSERT_EQ(Call(ECM_CUT_ATTACH, 0), ERR_OK);
            EXPECT_EQ(ShownChannels()[0], BytesOf(*stack));
            EXPECT_EQ(ShownChannels()[1], BytesOf(*companion));
            EXPECT_NE(BytesOf(*stack), std::vector<uint8_t>(stack->Bytes(), 0));
            ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, kFullQuality, kGreyChannel),
                      ERR_OK);
            ASSERT_EQ(Call(ECM_RELEASE_ENGINE, 0), ERR_OK);
        }
    }
}

TEST_F(SecondEngineMessages, CartesianRenderersExtractNoContourSlices)
{
    LoadFamily(kCartesian, DATA_CODE_GREY);
    SizePlaneAForSlices();
    ASSERT_EQ(Call(ECM_EXTRACT_BOX_VOLUMES, 0), ERR_OK);
    std::shared_ptr<BoxVolume> first;
    std::shared_ptr<BoxVolume> second;
    ASSERT_EQ(gEngine->GetBoxVolumes(first, second), ERR_OK);
    const std::vector<uint8_t> mask = SliceMask(2);
    EXPECT_EQ(gEngine->ExtractContourSlices(mask.data(), mask.size(), 0, 2), ERR_ALREADY_EXISTS);
    EXPECT_FALSE(gEngine->SlicesExtracted());
    std::shared_ptr<BoxVolume> still;
    ASSERT_EQ(gEngine->GetBoxVolumes(still, second), ERR_OK);
    EXPECT_EQ(still, first);
}

TEST_F(SecondEngineMessages, CutAlongEachPlaneErasesTheWorkingCopies)
{
    for (const int32_t family : {kCartesian, 0}) {
        for (const int32_t plane : {PLANE_A, PLANE_B, PLANE_C}) {
            SCOPED_TRACE("family " + std::to_string(family) + " plane " + std::to_string(plane));
            LoadFamily(family, DATA_CODE_GREY_SIGNED);
            const std::vector<uint8_t> engineView = FetchImage(ECC_IMAGE_3D, kViewPixels);
            // A turn between the engine's render and the extraction: the box
            // goes with the view the extraction sees.
            ASSERT_EQ(Call(ECM_SET_VIEW_ANGLE, ECC_AXIS_Y, 15), ERR_OK);
            HandOver();
            std::shared_ptr<BoxVolume> first;
            std::shared_ptr<BoxVolume> second;
            ASSERT_EQ(gEngine->GetBoxVolumes(first, second), ERR_OK);
            const std::vector<uint8_t> box = BytesOf(*first);
            for (const uint32_t execute : {ECC_EXECUTE_A, ECC_EXECUTE_B, ECC_EXECUTE_C}) {
                ASSERT_EQ(Call(ECM_EXECUTE, execute, 0), ERR_OK);
            }
            const std::vector<std::vector<uint8_t>> before = ShownChannels();
            StrokeBox();
            EXPECT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, kFullQuality, plane, kGreyChannel),
                      ERR_OK);
            EXPECT_NE(ShownChannels(), before);
            EXPECT_EQ(BytesOf(*first), box);
            // Undo shows the copies as they were before the stroke.
            ASSERT_EQ(Call(ECM_CUT_HISTORY, ECC_CUT_UNDO), ERR_OK);
            EXPECT_EQ(ShownChannels(), before);
            // After the destroy the 3D image read is the engine's again.
            ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY), ERR_OK);
            EXPECT_EQ(FetchImage(ECC_IMAGE_3D, kViewPixels), engineView);
            ASSERT_EQ(Call(ECM_RELEASE_ENGINE, 0), ERR_OK);
        }
    }
}

// Plane A of a geometry-0 volume after a rotation of the 3D view about y:
// while a slice stack went to the second engine, the engine turns about z
// by the negated angle (the stack lies in plane A's frame).
TEST_F(SecondEngineMessages, RotationAfterASliceStackTurnsTheEngineAboutZ)
{
    constexpr int16_t kCount = 2;
    constexpr size_t kPlanePixels = SCENE_SLICE_BYTES;
    LoadFamily(0, DATA_CODE_GREY);
    SizePlaneAForSlices();
    ASSERT_EQ(Call(ECM_SET_VIEW_ANGLE, ECC_AXIS_Z, -30), ERR_OK);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_A_UPDATE, 0), ERR_OK);
    const std::vector<uint8_t> turnedAlone = FetchImage(ECC_IMAGE_A, kPlanePixels);

    LoadFamily(0, DATA_CODE_GREY);
    SizePlaneAForSlices();
    const std::vector<uint8_t> mask = SliceMask(kCount);
    ASSERT_EQ(gEngine->ExtractContourSlices(mask.data(), mask.size(), 0, kCount), ERR_OK);
    ASSERT_EQ(Call(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ERR_OK);
    ASSERT_EQ(Call(ECM_SECOND_ENGINE_LOAD_FULL, 0), ERR_OK);
    ASSERT_EQ(Call(ECM_SET_VIEW_ANGLE, ECC_AXIS_Y, 30), ERR_OK);
    ASSERT_EQ(Call(ECM_EXECUTE, ECC_EXECUTE_A_UPDATE, 0), ERR_OK);
    EXPECT_EQ(FetchImage(ECC_IMAGE_A, kPlanePixels), turnedAlone);
}

}  // namespace
}  // namespace quadrel::geometry_test
