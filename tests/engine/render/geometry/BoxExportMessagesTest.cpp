// Box volumes and the box export of every renderer family through Msg3DPool:
// ECM_FILE_EXPORT writes plane A's box as a Cartesian .qdr that ECM_FILE_LOAD
// reads back with the bytes the renderer's box-to-buffers pass makes and the
// saved view of an exported box; refused exports write nothing and keep the
// old file; ECM_EXTRACT_BOX_VOLUMES hands out shares that stay readable
// whatever the engine does next, with a header shaped as they are.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/render/BoxVolume.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"
#include "tests/support/EngineStateTest.h"

namespace quadrel::geometry_test {
namespace {

using test::Msg3DCall;
using test::SetViewSize;

constexpr std::array<int32_t, 6> kFamilies{kCartesian, 0, 1, 2, 3, 4};
constexpr std::array<int32_t, 3> kDataCodes{DATA_CODE_GREY, DATA_CODE_GREY_COLOR,
                                            DATA_CODE_GREY_SIGNED};
constexpr int32_t kPlaneWidth = 46;
constexpr int32_t kPlaneHeight = 48;
constexpr int32_t kViewSide = 40;
// The 3D render selector (P1) of the grey channel; grey volumes ignore it.
constexpr int32_t kGreyChannel = 60;

class BoxExportMessages : public test::EngineStateTest {
protected:
    // A fresh engine with the family's volume loaded and prepared, plane A and
    // the 3D view sized, and the 3D view rendered (which lays out the box).
    void LoadFamily(int32_t family, int32_t dataCode, bool render3D = true)
    {
        FamilyVolume volume =
            MakeFamilyVolume(family, dataCode, static_cast<uint32_t>(family * 10 + dataCode + 20));
        const std::string path = folder_.File("source.qdr");
        WriteFamilyQdr(path, volume);
        ASSERT_EQ(LoadAndPrepareFile(path), ERR_OK);
        ASSERT_EQ(SetViewSize(0, kPlaneWidth, kPlaneHeight), ERR_OK);
        ASSERT_EQ(SetViewSize(3, kViewSide, kViewSide), ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SET_RENDER_MODE, 0, RENDER_MODE_MAXIMUM).Result, ERR_OK);
        if (render3D) {
            ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 0, kGreyChannel).Result, ERR_OK);
        }
    }

    test::ScratchFolder folder_;
};

uint32_t Export(const std::string& path)
{
    return Msg3DCall(ECM_FILE_EXPORT, 0, SAVE_MODE_VOLUME, 0, 0, const_cast<char*>(path.c_str()))
        .Result;
}

size_t ChannelCount(int32_t dataCode)
{
    return static_cast<size_t>(dataCode - DATA_CODE_GREY + 1);
}

std::vector<uint8_t> LoadedVoxels(size_t channel, size_t bytes)
{
    constexpr std::array<uint32_t, 3> kBuffers{ECC_INFO_VOLUME_DATA, ECC_INFO_VOLUME_DATA2,
                                               ECC_INFO_VOLUME_SLICES};
    const Msg3DReply reply = Msg3DCall(ECM_GET_INFO, kBuffers[channel]);
    EXPECT_EQ(reply.Result, ERR_OK);
    if (reply.Result != ERR_OK || reply.Ptr == nullptr) {
        return {};
    }
    const auto* voxels = static_cast<const uint8_t*>(reply.Ptr);
    return {voxels, voxels + bytes};
}

// The saved view of an exported box, field by field: the box
// as six doubles, the view state cleared, the zoom that fits the box into
// plane A, marker 180, identity matrices and quaternion, the resting frames.
void ExpectExportedUserBlock(const UserInfoBlock& user, const RenderBox& box)
{
    const std::array<int32_t, 6> corners{box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ(user.ReadDouble(i * 8), corners[i]) << "box value " << i;
    }
    for (size_t offset = 48; offset < 96; offset += 8) {
        EXPECT_EQ(user.ReadDouble(offset), 0.0) << offset;
    }
    const double width = box.x1 - box.x0 + 1;
    const double height = box.y1 - box.y0 + 1;
    EXPECT_DOUBLE_EQ(user.ReadDouble(240),
                     100.0 * std::min(kPlaneWidth / width, kPlaneHeight / height));
    EXPECT_EQ(user.ReadDouble(368), 180.0);
    for (size_t matrix = 0; matrix < 4; ++matrix) {
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(user.ReadDouble(472 + matrix * 128 + i * 8), i % 5 == 0 ? 1.0 : 0.0)
                << "matrix " << matrix << " value " << i;
        }
    }
    const std::array<double, 4> quaternion{1.0, 0.0, 0.0, 0.0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(user.ReadDouble(984 + i * 8), quaternion[i]);
    }
    const std::array<double, 9> frames{1, 0, 0, 0, -1, 0, 0, 0, -1};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(user.ReadDouble(7024 + i * 8), frames[i]) << "frame value " << i;
    }
}

// A Cartesian header of extents x, y, z: marker 1, grid 0, the geometry code
// (-1 for a Cartesian source), sampling 40, the data code, slice size, voxel
// count and the diagonal over the extents less one, plus one.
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

// Every family and data code: the exported file loads back with the bytes the
// renderer's box pass makes over the box the engine handed it (plane A's),
// the header of that box and the exported saved view; and it prepares.
TEST_F(BoxExportMessages, ExportOfEveryFamilyLoadsBackWithTheBoxBytes)
{
    for (const int32_t family : kFamilies) {
        for (const int32_t dataCode : kDataCodes) {
            SCOPED_TRACE(testing::Message() << "family " << family << " code " << dataCode);
            LoadFamily(family, dataCode);
            const std::string exported = folder_.File("export.qdr");
            ASSERT_EQ(Export(exported), ERR_OK);

            VolumeRendererBase& renderer = VolumeEngineProbe::Renderer(*gEngine);
            const RenderBox box = renderer.GetRenderBox();
            const std::array<int32_t, 3> extents{box.x1 - box.x0 + 1, box.y1 - box.y0 + 1,
                                                 box.z1 - box.z0 + 1};
            const size_t bytes = static_cast<size_t>(extents[0]) * extents[1] * extents[2];
            std::array<std::vector<uint8_t>, 3> expected;
            for (auto& channel : expected) {
                channel.assign(bytes, 0xEE);
            }
            ASSERT_EQ(renderer.ExtractBoxToBuffers(expected[0].data(), expected[1].data(),
                                                   expected[2].data()),
                      ERR_OK);
            EXPECT_GT(std::count_if(expected[0].begin(), expected[0].end(),
                                    [](uint8_t v) { return v != 0; }),
                      0)
                << "the box shows part of the volume";

            ASSERT_EQ(
                Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(exported.c_str())).Result,
                ERR_OK);
            ExpectBoxHeader(test::EngineHeader(), extents, family, dataCode);
            ExpectExportedUserBlock(test::EngineUserBlock(), box);
            for (size_t channel = 0; channel < ChannelCount(dataCode); ++channel) {
                EXPECT_EQ(LoadedVoxels(channel, bytes), expected[channel]) << "channel " << channel;
            }
            EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Result, ERR_OK);
        }
    }
}

// An export before any 3D render writes the same file as one after it: the
// box is laid out from the 3D view's current matrix, not left at rest.
TEST_F(BoxExportMessages, ExportBeforeA3DRenderTakesTheCurrentBox)
{
    for (const int32_t family : {kCartesian, 1}) {
        SCOPED_TRACE(testing::Message() << "family " << family);
        LoadFamily(family, DATA_CODE_GREY, false);
        const std::string early = folder_.File("early.qdr");
        ASSERT_EQ(Export(early), ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 0, kGreyChannel).Result, ERR_OK);
        const std::string late = folder_.File("late.qdr");
        ASSERT_EQ(Export(late), ERR_OK);
        const RenderBox box = VolumeEngineProbe::Renderer(*gEngine).GetRenderBox();
        EXPECT_GT(box.x1 - box.x0, 4);
        EXPECT_EQ(test::ReadWholeFile(early), test::ReadWholeFile(late));
    }
}

// An inverted crop box gives plane A an empty box: 1110 and no file.
TEST_F(BoxExportMessages, EmptyBoxWritesNoFile)
{
    for (const int32_t family : {kCartesian, 1}) {
        SCOPED_TRACE(testing::Message() << "family " << family);
        LoadFamily(family, DATA_CODE_GREY);
        ASSERT_EQ(Msg3DCall(ECM_SET_CROP_START, ECC_AXIS_X, 20).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_SET_CROP_END, ECC_AXIS_X, 2).Result, ERR_OK);
        static_cast<void>(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 0, kGreyChannel));
        const std::string exported = folder_.File("inverted.qdr");
        EXPECT_EQ(Export(exported), ERR_BAD_SIZE);
        EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"source.qdr"}));
    }
}

// A write that fails (the file size limit stops the user block) answers 1124,
// keeps the old file byte for byte and leaves no temporary behind.
TEST_F(BoxExportMessages, FailedWriteKeepsTheOldFile)
{
    LoadFamily(kCartesian, DATA_CODE_GREY_COLOR);
    const std::string exported = folder_.File("kept.qdr");
    const std::vector<uint8_t> old = test::NoiseBytes(10, 7);
    test::WriteWholeFile(exported, old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const rlimit capped{20000, saved.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    const uint32_t result = Export(exported);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, ERR_IO);
    EXPECT_EQ(test::ReadWholeFile(exported), old);
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"kept.qdr", "source.qdr"}));
}

// Shares of the box volumes stay readable after a new extraction, a new
// preparation, a file load and a clear; the box header is shaped as the
// shares, and the engine answers 1114 without a box extraction's volumes.
TEST_F(BoxExportMessages, SharesOutliveTheEngineState)
{
    for (const int32_t family : {kCartesian, 0, 2}) {
        for (const int32_t dataCode : kDataCodes) {
            SCOPED_TRACE(testing::Message() << "family " << family << " code " << dataCode);
            LoadFamily(family, dataCode);
            std::array<uint8_t, SCAN_INFO_BLOCK_BYTES> block{};
            uint16_t gridFlag = 9;
            uint16_t preset = 9;
            EXPECT_EQ(gEngine->BuildBoxHeader(block.data(), gridFlag, preset), ERR_ALREADY_EXISTS);
            std::shared_ptr<BoxVolume> first;
            std::shared_ptr<BoxVolume> second;
            EXPECT_EQ(gEngine->GetBoxVolumes(first, second), ERR_NULL_OBJECT);
            EXPECT_EQ(gEngine->ReleaseBoxVolumes(), ERR_OK);

            ASSERT_EQ(Msg3DCall(ECM_EXTRACT_BOX_VOLUMES, 0).Result, ERR_OK);
            ASSERT_EQ(gEngine->GetBoxVolumes(first, second), ERR_OK);
            std::vector<std::shared_ptr<BoxVolume>> held{first, second};
            std::shared_ptr<BoxVolume> colour;
            EXPECT_EQ(gEngine->GetBoxVolume3(colour),
                      dataCode == DATA_CODE_GREY ? ERR_NULL_OBJECT : ERR_OK);
            std::shared_ptr<BoxVolume> signedColour;
            EXPECT_EQ(gEngine->GetBoxVolume4(signedColour),
                      dataCode == DATA_CODE_GREY_SIGNED ? ERR_OK : ERR_NULL_OBJECT);
            for (const auto& extra : {colour, signedColour}) {
                if (extra) {
                    held.push_back(extra);
                }
            }
            const std::array<int32_t, 3> shape = first->Extents();
            for (const auto& volume : held) {
                EXPECT_EQ(volume->Extents(), shape);
                EXPECT_EQ(volume->WrittenBy(), BoxVolume::Source::Box);
            }
            // The renderer's box plus a one-voxel border on every side.
            const RenderBox box = VolumeEngineProbe::Renderer(*gEngine).GetRenderBox();
            EXPECT_EQ(shape, (std::array<int32_t, 3>{box.x1 - box.x0 + 3, box.y1 - box.y0 + 3,
                                                     box.z1 - box.z0 + 3}));
            ASSERT_EQ(gEngine->BuildBoxHeader(block.data(), gridFlag, preset), ERR_OK);
            ScanInfoBlock header;
            header.CopyFrom(block.data());
            ExpectBoxHeader(header, shape, family, dataCode);
            EXPECT_EQ(gridFlag, family == kCartesian ? 0 : 1);
            std::vector<std::vector<uint8_t>> copies;
            for (const auto& volume : held) {
                copies.emplace_back(volume->Data(), volume->Data() + volume->Bytes());
            }

            // A new box, a new preparation, a load, a clear: the shares keep their bytes.
            ASSERT_EQ(SetViewSize(3, kViewSide + 6, kViewSide - 4), ERR_OK);
            ASSERT_EQ(Msg3DCall(ECM_EXTRACT_BOX_VOLUMES, 0).Result, ERR_OK);
            ASSERT_EQ(gEngine->GetBoxVolumes(first, second), ERR_OK);
            EXPECT_NE(first, held[0]);
            ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Result, ERR_OK);
            const std::string source = folder_.File("source.qdr");
            ASSERT_EQ(
                Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(source.c_str())).Result,
                ERR_OK);
            ASSERT_EQ(Msg3DCall(ECM_FILE_CLEAR, 0).Result, ERR_OK);
            for (size_t v = 0; v < held.size(); ++v) {
                EXPECT_TRUE(std::equal(copies[v].begin(), copies[v].end(), held[v]->Data()))
                    << "volume " << v + 1;
            }
        }
    }
}

// Releasing drops the renderer's shares only.
TEST_F(BoxExportMessages, ReleaseDropsTheRenderersShares)
{
    LoadFamily(kCartesian, DATA_CODE_GREY);
    ASSERT_EQ(Msg3DCall(ECM_EXTRACT_BOX_VOLUMES, 0).Result, ERR_OK);
    std::shared_ptr<BoxVolume> first;
    std::shared_ptr<BoxVolume> second;
    ASSERT_EQ(gEngine->GetBoxVolumes(first, second), ERR_OK);
    EXPECT_EQ(first.use_count(), 2);
    EXPECT_EQ(gEngine->ReleaseBoxVolumes(), ERR_OK);
    EXPECT_EQ(first.use_count(), 1);
    std::shared_ptr<BoxVolume> again;
    EXPECT_EQ(gEngine->GetBoxVolumes(again, again), ERR_NULL_OBJECT);
    EXPECT_EQ(again, nullptr);
    std::array<uint8_t, SCAN_INFO_BLOCK_BYTES> block{};
    uint16_t gridFlag = 0;
    uint16_t preset = 0;
    EXPECT_EQ(gEngine->BuildBoxHeader(block.data(), gridFlag, preset), ERR_ALREADY_EXISTS);
    EXPECT_EQ(gEngine->BuildBoxHeader(nullptr, gridFlag, preset), ERR_NULL_OBJECT);
}

}  // namespace
}  // namespace quadrel::geometry_test
