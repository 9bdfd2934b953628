// A volume opens at the view stored in its user block, on the real
// virtual-scan library and engine: an engine file whose record holds a zoom
// of 200 % and preset index 0 (preset 103), and a scanner file whose settings
// record asks for preset 5 and a zoom of 200 %. Their first page equals, pixel
// for pixel, the page of the same volume stored at 100 % (same preset) with
// the zoom then set to 200 % by hand, on the same plane; the zoom slider
// shows the stored zoom. A volume without a stored view keeps the program's
// zoom, and the second user block the library holds after a load is the
// file's.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/viewer/app/LibraryWindowTest.h"
#include "tests/viewer/support/StoredViewBlock.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/QdrFileWriter.h"
#include "tools/volumegen/ScannerFileWriter.h"
#include "viewer/controls/TKelvoTrackBar.h"
#include "viewer/view/BlockDouble.h"
#include "viewer/view/TVSMImage.h"
#include "viewer/view/TVSMode.h"

namespace quadrel::testing {
namespace {

using volumegen::ByteWriter;
using volumegen::QdrFileWriter;
using volumegen::ScannerFileWriter;

constexpr int32_t kCubeSide = 64;
constexpr int32_t kFanSamples = 64;
constexpr int32_t kFanLines = 48;
constexpr int32_t kFanFrames = 40;
constexpr double kPi = 3.14159265358979323846;
// The scanner import's zoom of a stored distance d: 130 x 3.8926528342849 / d.
constexpr double kScannerZoomNumerator = 130.0 * 3.8926528342849;
// The engine rotation record the second user block carries.
constexpr std::array<double, 4> kEngineRotation{0.5, 0.5, 0.5, 0.5};

// Echoes in blocks of 8 samples, bright and dark like a checker board, under
// speckle from a fixed seed: a zoom shows in every tile.
std::vector<uint8_t> CheckerVoxels(size_t first, size_t second, size_t third)
{
    std::vector<uint8_t> voxels(first * second * third);
    uint32_t state = 12345;
    size_t index = 0;
    for (size_t k = 0; k < third; ++k) {
        for (size_t j = 0; j < second; ++j) {
            for (size_t i = 0; i < first; ++i) {
                state = state * 1664525u + 1013904223u;
                const int base = ((i / 8 + j / 8 + k / 8) % 2) != 0 ? 190 : 50;
                voxels[index++] = static_cast<uint8_t>(base + static_cast<int>(state >> 27));
            }
        }
    }
    return voxels;
}

// A user block with the value window and, when `zoomPercent` is given, a
// stored view as a save writes it (marker 180, identity transforms, frames
// along the axes, the rotation record switched on) with that zoom and preset
// index 0.
std::vector<uint8_t> UserBlock(std::optional<double> zoomPercent)
{
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES, 0);
    PutBlockDouble(user, USER_VALUE_LOW, 25.0);
    PutBlockDouble(user, USER_VALUE_HIGH, 255.0);
    PutBlockDouble(user, USER_CHECKED_VALUE, 100.0);
    PutBlockDouble(user, USER_CHECKED_VALUE_2, 100.0);
    if (!zoomPercent) {
        PutBlockDouble(user, USER_SAVED_VIEW_MARKER, 100.0);
        return user;
    }
    PutStoredView(user, 180.0, *zoomPercent);
    PutBlockDouble(user, USER_SAVED_PRESET_INDEX, 0.0);
    PutBlockDouble(user, USER_SAVE_EXTRAS, 1.0);
    return user;
}

std::vector<uint8_t> SecondUserBlock()
{
    std::vector<uint8_t> user2(USER_INFO_BLOCK_BYTES, 0);
    PutBlockDouble(user2, 0, 1.0);
    for (size_t index = 0; index < kEngineRotation.size(); ++index) {
        PutBlockDouble(user2, USER2_ENGINE_ROTATION + index * 8, kEngineRotation[index]);
    }
    return user2;
}

std::vector<uint8_t> EngineFile(std::optional<double> zoomPercent)
{
    const std::array<QdrFileWriter::Field, 9> fields{{
        {INFO_GRID_FLAG, 0.0},
        {INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH},
        {INFO_DATA_CODE, DATA_CODE_GREY},
        {INFO_EXTENT_X, kCubeSide},
        {INFO_EXTENT_Y, kCubeSide},
        {INFO_EXTENT_Z, kCubeSide},
        {INFO_VOXEL_SIZE, 0.5},
        {INFO_SLICE_BYTES, static_cast<double>(kCubeSide) * kCubeSide},
        {INFO_VOXEL_COUNT, static_cast<double>(kCubeSide) * kCubeSide * kCubeSide},
    }};
    const std::vector<uint8_t> voxels = CheckerVoxels(kCubeSide, kCubeSide, kCubeSide);
    return QdrFileWriter()
        .Chunk(0x0001, QdrFileWriter::Block(SCAN_INFO_BLOCK_BYTES, fields))
        .Chunk(0x0010, UserBlock(zoomPercent))
        .Chunk(0x0020, SecondUserBlock())
        .Chunk(0x0200, ByteWriter().F64(static_cast<double>(voxels.size())).Bytes(voxels).Take())
        .Bytes();
}

// `count` angles in radians, 70 degrees wide around pi / 2.
std::vector<double> FanAngles(int32_t count)
{
    const double width = 70.0 * kPi / 180.0;
    std::vector<double> angles(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index) {
        angles[static_cast<size_t>(index)] = kPi / 2.0 - width / 2.0 + width * index / (count - 1);
    }
    return angles;
}

// A fan scanner file of format version 0x10 whose settings record asks for
// preset 5 and stores the distance the import turns into the zoom (0: 100 %).
std::vector<uint8_t> ScannerFile(double distance)
{
    std::vector<uint8_t> settings(524, 0);
    PutBlockDouble(settings, 64, 1.0);
    PutBlockDouble(settings, 96, 1.0);
    PutBlockDouble(settings, 128, 1.0);
    PutBlockDouble(settings, 256, distance);
    settings[352] = 5;
    settings[376] = 25;
    settings[378] = 255;
    return ScannerFileWriter()
        .TagI16(0x0001, 0x0100, 0x0010)
        .TagI16(0xC000, 1, kFanSamples)
        .TagI16(0xC000, 2, kFanLines)
        .TagI16(0xC000, 3, kFanFrames)
        .TagF64(0xC100, 1, 0.25)
        .TagF64(0xC200, 1, 40.0)
        .TagF64(0xC200, 2, 25.0)
        .TagF64s(0xC300, 1, FanAngles(kFanFrames))
        .TagF64s(0xC300, 2, FanAngles(kFanLines))
        .TagByte(0xC400, 1, 0)
        .Tag(0xD000, 1, CheckerVoxels(kFanSamples, kFanLines, kFanFrames))
        .Tag(0xF000, 1, settings)
        .Bytes();
}

class StoredViewTest : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        StartWithDemoVolumes("stored-view", {});
        if (IsSkipped()) {
            return;
        }
        const struct {
            const char* name;
            std::vector<uint8_t> bytes;
        } files[] = {
            {"stored-200.qdr", EngineFile(200.0)},
            {"stored-100.qdr", EngineFile(100.0)},
            {"plain.qdr", EngineFile(std::nullopt)},
            {"stored-200.vol", ScannerFile(kScannerZoomNumerator / 200.0)},
            {"stored-100.vol", ScannerFile(0.0)},
        };
        for (const auto& file : files) {
            ASSERT_TRUE(volumegen::WriteFileBytes(folder_ + "/" + file.name, file.bytes));
        }
    }

    // The pictures of the page's tiles.
    std::vector<QImage> Page()
    {
        std::vector<QImage> page;
        for (int32_t tile = 0; tile < View().Paging().PageSize(); ++tile) {
            page.push_back(View().Tile(tile).Canvas());
        }
        return page;
    }

    int32_t ZoomSlider() { return window_->ZoomTrackBar().Position(); }
};

TEST_F(StoredViewTest, AStoredZoomShowsAsTheSameZoomSetByHand)
{
    const struct {
        const char* kind;
        const char* stored200;
        const char* stored100;
        int32_t plane;
    } kinds[] = {{"engine file", "stored-200.qdr", "stored-100.qdr", 0},
                 {"engine file", "stored-200.qdr", "stored-100.qdr", 2},
                 {"scanner file", "stored-200.vol", "stored-100.vol", 0}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(std::string(kind.kind) + ", plane " + std::to_string(kind.plane));
        // Each case starts from a window at 100 % on its plane, which the
        // stored view keeps.
        View().SetZoom(100);
        View().SetReferencePlane(kind.plane);
        Load(kind.stored200);
        EXPECT_EQ(View().PlaneType(), kind.plane);
        EXPECT_EQ(window_->PlaneSelector().currentIndex(), kind.plane);
        EXPECT_EQ(View().Zoom(), 200);
        EXPECT_EQ(ZoomSlider(), 200);
        const std::vector<QImage> opened = Page();

        Load(kind.stored100);
        EXPECT_EQ(View().Zoom(), 100);
        EXPECT_EQ(ZoomSlider(), 100);
        const std::vector<QImage> atHundred = Page();
        View().SetZoom(200);
        const std::vector<QImage> byHand = Page();

        ASSERT_FALSE(opened.empty());
        EXPECT_NE(atHundred, byHand) << "the zoom shows nothing on this volume";
        EXPECT_TRUE(opened == byHand) << "the stored zoom differs from the zoom set by hand";
    }
}

TEST_F(StoredViewTest, AVolumeWithoutAStoredViewKeepsTheProgramsValues)
{
    View().SetReferencePlane(1);
    Load("plain.qdr");
    View().SetZoom(150);
    const std::vector<QImage> before = Page();

    Load("plain.qdr");
    EXPECT_EQ(View().Zoom(), 150);
    EXPECT_EQ(ZoomSlider(), 150);
    EXPECT_EQ(View().PlaneType(), 1);
    EXPECT_TRUE(Page() == before);
}

TEST_F(StoredViewTest, TheLibraryKeepsTheFilesSecondUserBlock)
{
    Load("stored-200.qdr");
    std::array<uint8_t, USER_INFO_BLOCK_BYTES> user2{};
    View().Binding().SendGetUser2Info(user2);
    for (size_t index = 0; index < kEngineRotation.size(); ++index) {
        EXPECT_EQ(ReadBlockDouble(user2, USER2_ENGINE_ROTATION + index * 8), kEngineRotation[index])
            << index;
    }
}

}  // namespace
}  // namespace quadrel::testing
