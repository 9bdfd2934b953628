// A volume header that does not fit the voxels the engine holds, through the
// entry: every size field of a loaded Cartesian and acquisition file raised
// after the load gets no renderer (1110 from the preparation in both its
// forms and from every call that needs the renderer, nothing rendered); a
// header over voxels handed over by pointer is held to the size the caller
// guaranteed; a refused block changes nothing; files that could show nothing
// are refused at load with their codes; a file that loads but cannot be
// prepared answers its own code at the first call that needs the renderer;
// and every size and count field changed through every road (first
// preparation, reload, save) is either refused with nothing changed or
// rendered and saved to a file that loads again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/engine/render/geometry/AcquisitionMessageSupport.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/HeaderRaises.h"
#include "tests/support/HeaderTable.h"
#include "tests/support/LoadRefusals.h"
#include "tests/support/Msg3DCall.h"
#include "tests/support/StoredFanScan.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/QdrFileWriter.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel {
namespace {

using test::Msg3DCall;
using volumegen::ByteWriter;
using volumegen::QdrFileWriter;
using volumegen::ScannerFileWriter;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The Cartesian volume of the reported fault.
constexpr int32_t kNx = 48;
constexpr int32_t kNy = 40;
constexpr int32_t kNz = 32;

// A two-radius fan: samples per line, lines, frames, radii in voxels.
constexpr int32_t kSamples = 24;
constexpr int32_t kLines = 10;
constexpr int32_t kFrames = 6;
constexpr double kRadius1 = 20.0;
constexpr double kRadius2 = 8.0;
constexpr size_t kRadius1Offset = 11128;
constexpr size_t kRadius2Offset = 11120;

// Chunk tags of the .qdr file.
constexpr uint32_t kInfoChunk = 0x0001;
constexpr uint32_t kUserChunk = 0x0010;
constexpr uint32_t kAngleChunk = 0x0100;
constexpr uint32_t kVoxelChunk = 0x0200;

constexpr int32_t kViewSide = 64;

std::vector<double> Ramp(size_t count, double first, double step)
{
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = first + step * static_cast<double>(i);
    }
    return values;
}

const std::vector<double> kLineAngles = Ramp(kLines, 1.2, 0.08);
const std::vector<double> kFrameAngles = Ramp(kFrames, -0.25, 0.1);

void PutDouble(std::vector<uint8_t>& block, size_t offset, double value)
{
    std::memcpy(block.data() + offset, &value, sizeof(value));
}

std::vector<uint8_t> UserBlock()
{
    return test::MakeBlock(USER_INFO_BLOCK_BYTES,
                           {{USER_VALUE_LOW, 0.0}, {USER_VALUE_HIGH, 255.0}});
}

std::vector<uint8_t> VoxelChunk(size_t count, uint32_t seed)
{
    return ByteWriter().F64(static_cast<double>(count)).Bytes(test::NoiseBytes(count, seed)).Take();
}

std::vector<uint8_t> CartesianQdr(const std::vector<uint8_t>& header)
{
    return QdrFileWriter()
        .Chunk(kInfoChunk, header)
        .Chunk(kUserChunk, UserBlock())
        .Chunk(kVoxelChunk, VoxelChunk(static_cast<size_t>(kNx) * kNy * kNz, 11))
        .Bytes();
}

// The fan's Cartesian extent as the scan conversion gives it: the chord of
// the line fan, the chord of the frame fan, the depth below the chord.
std::array<double, 3> FanExtent()
{
    const double lineRange = kLineAngles.back() - kLineAngles.front();
    const double frameRange = kFrameAngles.back() - kFrameAngles.front();
    return {std::trunc(2.0 * std::sin(lineRange / 2.0) * (kSamples + kRadius1)),
            std::trunc(2.0 * std::sin(frameRange / 2.0) * (kSamples + kRadius1 + kRadius2)),
            std::trunc((kSamples + kRadius2 + kRadius1) -
                       std::cos(frameRange / 2.0) * (kRadius2 + kRadius1))};
}

std::vector<uint8_t> FanHeader()
{
    const std::array<double, 3> extent = FanExtent();
    return test::MakeBlock(SCAN_INFO_BLOCK_BYTES,
                           {{INFO_GRID_FLAG, 1.0},
                            {INFO_GEOMETRY_CODE, 1.0},
                            {INFO_SAMPLING_KIND, 40.0},
                            {INFO_DATA_CODE, 50.0},
                            {INFO_EXTENT_X, extent[0]},
                            {INFO_EXTENT_Y, extent[1]},
                            {INFO_EXTENT_Z, extent[2]},
                            {INFO_FRAME_COUNT, kFrames},
                            {INFO_LINE_COUNT, kLines},
                            {INFO_SAMPLES_PER_LINE, kSamples},
                            {INFO_VOXEL_SIZE, 0.3},
                            {INFO_SLICE_BYTES, static_cast<double>(kSamples) * kLines},
                            {INFO_VOXEL_COUNT, static_cast<double>(kSamples) * kLines * kFrames},
                            {kRadius1Offset, kRadius1},
                            {kRadius2Offset, kRadius2}});
}

// Line count, line angles, frame count, frame angles.
std::vector<uint8_t> AngleChunk(const std::vector<double>& lines, const std::vector<double>& frames)
{
    ByteWriter chunk;
    for (const std::vector<double>* table : {&lines, &frames}) {
        chunk.F64(static_cast<double>(table->size()));
        for (const double angle : *table) {
            chunk.F64(angle);
        }
    }
    return chunk.Take();
}

std::vector<uint8_t> FanQdr(const std::vector<uint8_t>& header, const std::vector<double>& lines,
                            const std::vector<double>& frames)
{
    return QdrFileWriter()
        .Chunk(kInfoChunk, header)
        .Chunk(kUserChunk, UserBlock())
        .Chunk(kAngleChunk, AngleChunk(lines, frames))
        .Chunk(kVoxelChunk, VoxelChunk(static_cast<size_t>(kSamples) * kLines * kFrames, 12))
        .Bytes();
}

// The same fan as the scanner writes it (format version 1, both axes
// angular).
std::vector<uint8_t> FanScan(const std::vector<double>& lines, const std::vector<double>& frames)
{
    return ScannerFileWriter()
        .TagI16(0x0001, 0x0100, 0x10)
        .TagI16(0xC000, 1, kSamples)
        .TagI16(0xC000, 2, kLines)
        .TagI16(0xC000, 3, kFrames)
        .TagF64(0xC100, 1, 0.3)
        .TagF64(0xC200, 1, kRadius1)
        .TagF64(0xC200, 2, kRadius2)
        .TagF64s(0xC300, 1, frames)
        .TagF64s(0xC300, 2, lines)
        .TagByte(0xC400, 1, 0)
        .Tag(0xD000, 1, test::NoiseBytes(static_cast<size_t>(kSamples) * kLines * kFrames, 13))
        .Bytes();
}

std::vector<double> With(std::vector<double> table, size_t index, double value)
{
    table[index] = value;
    return table;
}

std::vector<uint8_t> FanHeaderWith(size_t offset, double value)
{
    std::vector<uint8_t> header = FanHeader();
    PutDouble(header, offset, value);
    return header;
}

std::vector<uint8_t> CartesianHeaderWith(size_t offset, double value)
{
    std::vector<uint8_t> header = test::CartesianHeader(kNx, kNy, kNz, 50.0);
    PutDouble(header, offset, value);
    return header;
}

class HeaderFitMessagesTest : public test::EngineStateTest {
protected:
    // Creates the engine and loads `bytes` written to a file of `name`.
    uint32_t CreateAndLoad(const std::vector<uint8_t>& bytes, const std::string& name)
    {
        std::string path = folder_.File(name);
        test::WriteWholeFile(path, bytes);
        EXPECT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        return Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, path.data()).Result;
    }

    static std::vector<uint8_t> ScanInfo()
    {
        std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES);
        EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_SCAN, 0, 0, 0, nullptr, block.data()).Result,
                  ERR_OK);
        return block;
    }

    // View sizes, a render of every plane and the 3D view, and plane A's
    // image: the answers of the three kinds of call that need the renderer.
    static std::array<uint32_t, 3> SizeRenderRead()
    {
        std::vector<uint8_t> image(static_cast<size_t>(kViewSide) * kViewSide * 3, 0x5A);
        uint32_t sized = ERR_OK;
        for (const uint32_t plane : {ECC_PLANE_A, ECC_PLANE_B, ECC_PLANE_C, ECC_PLANE_3D}) {
            const uint32_t result =
                Msg3DCall(ECM_SET_VIEW_SIZE, plane, kViewSide, kViewSide).Result;
            sized = sized == ERR_OK ? result : sized;
        }
        return {sized, Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ALL).Result,
                Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, 0, nullptr, image.data()).Result};
    }

    test::ScratchFolder folder_;
};

using test::HeaderRaise;
using test::kHeaderRaises;
using test::SizeField;

struct LoadedFile {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* FileName;
    std::vector<SizeField> Fields;
};

std::vector<LoadedFile> SweptFiles()
{
    return {
        {"Cartesian .qdr 48 x 40 x 32",
         CartesianQdr(test::CartesianHeader(kNx, kNy, kNz, 50.0)),
         "cartesian.qdr",
         {{"extent X", INFO_EXTENT_X},
          {"extent Y", INFO_EXTENT_Y},
          {"extent Z", INFO_EXTENT_Z},
          {"slice stride", INFO_SLICE_BYTES},
          {"voxel count", INFO_VOXEL_COUNT}}},
        {"acquisition scanner file",
         FanScan(kLineAngles, kFrameAngles),
         "fan.vol",
         {{"samples per line", INFO_SAMPLES_PER_LINE},
          {"line count", INFO_LINE_COUNT},
          {"frame count", INFO_FRAME_COUNT},
          {"frame stride", INFO_SLICE_BYTES},
          {"voxel count", INFO_VOXEL_COUNT}}},
    };
}

TEST_F(HeaderFitMessagesTest, TheLoadedHeadersPrepareAndRender)
{
    for (const LoadedFile& file : SweptFiles()) {
        SCOPED_TRACE(file.Name);
        ASSERT_EQ(CreateAndLoad(file.Bytes, file.FileName), ERR_OK);
        std::vector<uint8_t> header = ScanInfo();
        ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()).Result,
                  ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result, ERR_OK);
        EXPECT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{ERR_OK, ERR_OK, ERR_OK}));
        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    }
}

// Each size field raised after the load, each form of the preparation: a
// raise whose sizes no longer hold together by themselves is refused at once
// (1110, the loaded header kept), as a load refuses it; any other is taken,
// but no renderer is made for it.
TEST_F(HeaderFitMessagesTest, EverySizeFieldRaisedAfterTheLoadGetsNoRenderer)
{
    constexpr std::array<uint32_t, 3> kNoRenderer{ERR_BAD_SIZE, ERR_BAD_SIZE, ERR_BAD_SIZE};
    size_t cases = 0;
    size_t refusedAtOnce = 0;
    for (const LoadedFile& file : SweptFiles()) {
        for (const SizeField& field : file.Fields) {
            for (const HeaderRaise& raise : kHeaderRaises) {
                for (const uint32_t form : {ECC_PREPARE_RELOAD, ECC_PREPARE_AFTER_LOAD}) {
                    SCOPED_TRACE(std::string(file.Name) + ", " + field.Name + " " + raise.Name +
                                 (form == ECC_PREPARE_RELOAD ? ", reload" : ", after load"));
                    ASSERT_EQ(CreateAndLoad(file.Bytes, file.FileName), ERR_OK);
                    const std::vector<uint8_t> loaded = ScanInfo();
                    std::vector<uint8_t> header = loaded;
                    PutDouble(header, field.Offset,
                              raise.Apply(test::DoubleAt(header, field.Offset)));
                    const uint32_t taken =
                        Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()).Result;
                    ++cases;
                    if (taken != ERR_OK) {
                        EXPECT_EQ(taken, ERR_BAD_SIZE);
                        EXPECT_EQ(ScanInfo(), loaded);
                        ++refusedAtOnce;
                        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
                        continue;
                    }
                    // The after-load form answers 1 whatever the preparation
                    // gave; the calls after it tell.
                    EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, form).Result,
                              form == ECC_PREPARE_RELOAD ? ERR_BAD_SIZE : ERR_OK);
                    EXPECT_EQ(SizeRenderRead(), kNoRenderer);
                    ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
                }
            }
        }
    }
    EXPECT_EQ(cases, 80U);
    // The voxel count raised alone still holds the other sizes: taken.
    EXPECT_LT(refusedAtOnce, cases);
}

// A header that no longer fits takes the renderer of an earlier preparation
// away; the fitting header brings it back.
TEST_F(HeaderFitMessagesTest, ARefusedPreparationDropsTheRendererUntilTheHeaderFitsAgain)
{
    ASSERT_EQ(CreateAndLoad(CartesianQdr(test::CartesianHeader(kNx, kNy, kNz, 50.0)), "c.qdr"),
              ERR_OK);
    std::vector<uint8_t> header = ScanInfo();
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result, ERR_OK);
    ASSERT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{ERR_OK, ERR_OK, ERR_OK}));

    // One slice more: sizes that hold together, but not with the voxels.
    std::vector<uint8_t> raised = header;
    PutDouble(raised, INFO_EXTENT_Z, kNz + 1.0);
    PutDouble(raised, INFO_VOXEL_COUNT, static_cast<double>(kNx) * kNy * (kNz + 1));
    ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, raised.data()).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result, ERR_BAD_SIZE);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ALL).Result, ERR_BAD_SIZE);

    ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result, ERR_OK);
    EXPECT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{ERR_OK, ERR_OK, ERR_OK}));
}

// Voxels handed over by pointer hold what the header in place promised then
// (or the first header after, when none was in place); a later header that
// asks for more is refused at the preparation.
TEST_F(HeaderFitMessagesTest, HandedOverVoxelsAreHeldToTheGuaranteedSize)
{
    std::vector<uint8_t> voxels = test::NoiseBytes(static_cast<size_t>(kNx) * kNy * kNz, 21);
    std::vector<uint8_t> header = test::CartesianHeader(kNx, kNy, kNz, 50.0);
    std::vector<uint8_t> deeper = CartesianHeaderWith(INFO_EXTENT_Z, kNz * 2.0);
    PutDouble(deeper, INFO_VOXEL_COUNT, static_cast<double>(kNx) * kNy * kNz * 2.0);
    struct Order {
        const char* Name;
        bool VoxelsFirst;
        std::vector<uint8_t>* Later;
        uint32_t Prepared;
    };
    const std::array<Order, 4> orders{{
        {"header, voxels", false, nullptr, ERR_OK},
        {"voxels, header", true, nullptr, ERR_OK},
        {"header, voxels, a deeper header", false, &deeper, ERR_BAD_SIZE},
        {"voxels, header, a deeper header", true, &deeper, ERR_BAD_SIZE},
    }};
    for (const Order& order : orders) {
        SCOPED_TRACE(order.Name);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        if (order.VoxelsFirst) {
            ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, voxels.data()).Result,
                      ERR_OK);
        }
        ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()).Result,
                  ERR_OK);
        if (!order.VoxelsFirst) {
            ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, voxels.data()).Result,
                      ERR_OK);
        }
        if (order.Later != nullptr) {
            ASSERT_EQ(
                Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, order.Later->data()).Result,
                ERR_OK);
        }
        EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result, order.Prepared);
        const uint32_t renders = order.Prepared == ERR_OK ? ERR_OK : ERR_BAD_SIZE;
        EXPECT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{renders, renders, renders}));
        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    }
}

TEST_F(HeaderFitMessagesTest, ARefusedScanBlockChangesNothing)
{
    ASSERT_EQ(CreateAndLoad(CartesianQdr(test::CartesianHeader(kNx, kNy, kNz, 50.0)), "c.qdr"),
              ERR_OK);
    const std::vector<uint8_t> loaded = ScanInfo();
    for (const double grid : {2.0, -1.0, kNaN, kInf, 1e10}) {
        SCOPED_TRACE(grid);
        std::vector<uint8_t> refused = CartesianHeaderWith(INFO_GRID_FLAG, grid);
        PutDouble(refused, INFO_EXTENT_X, 7.0);
        EXPECT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, refused.data()).Result,
                  ERR_BAD_GEOMETRY_KIND);
        EXPECT_EQ(ScanInfo(), loaded);
    }
    EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result, ERR_OK);
}

struct HostileFile {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* FileName;
    uint32_t Result;
};

// Acquisition files whose angles or extents would leave every view empty,
// and grid flags no renderer exists for, beside the sound files they come
// from.
std::vector<HostileFile> HostileFiles()
{
    const std::vector<uint8_t> fan = FanHeader();
    const std::vector<double>& lines = kLineAngles;
    const std::vector<double>& frames = kFrameAngles;
    const auto qdr = [&](const char* name, const std::vector<uint8_t>& header,
                         const std::vector<double>& lineTable,
                         const std::vector<double>& frameTable, uint32_t result) {
        return HostileFile{name, FanQdr(header, lineTable, frameTable), "fan.qdr", result};
    };
    const auto scan = [](const char* name, const std::vector<double>& lineTable,
                         const std::vector<double>& frameTable, uint32_t result) {
        return HostileFile{name, FanScan(lineTable, frameTable), "fan.vol", result};
    };
    const auto cartesian = [](const char* name, double grid, uint32_t result) {
        return HostileFile{name, CartesianQdr(CartesianHeaderWith(INFO_GRID_FLAG, grid)),
                           "cartesian.qdr", result};
    };
    return {
        qdr("sound fan .qdr", fan, lines, frames, ERR_OK),
        scan("sound fan scanner file", lines, frames, ERR_OK),
        cartesian("sound Cartesian .qdr", 0.0, ERR_OK),
        qdr("extent X 40,000", FanHeaderWith(INFO_EXTENT_X, 40000.0), lines, frames, ERR_BAD_SIZE),
        qdr("extent Y 1e9", FanHeaderWith(INFO_EXTENT_Y, 1e9), lines, frames, ERR_BAD_SIZE),
        qdr("extent Z infinite", FanHeaderWith(INFO_EXTENT_Z, kInf), lines, frames, ERR_BAD_SIZE),
        qdr("extent Z NaN", FanHeaderWith(INFO_EXTENT_Z, kNaN), lines, frames, ERR_BAD_SIZE),
        qdr("radius NaN", FanHeaderWith(kRadius1Offset, kNaN), lines, frames, ERR_BAD_SIZE),
        qdr("line angle 0 amid the fan", fan, With(lines, 4, 0.0), frames, ERR_LOAD_FAILED),
        qdr("line angle infinite", fan, With(lines, 0, kInf), frames, ERR_LOAD_FAILED),
        qdr("line angle NaN", fan, With(lines, 9, kNaN), frames, ERR_LOAD_FAILED),
        qdr("frame angle 0 amid the fan", fan, lines, With(frames, 4, 0.0), ERR_LOAD_FAILED),
        qdr("frame angle -infinite", fan, lines, With(frames, 2, -kInf), ERR_LOAD_FAILED),
        qdr("frame angle NaN", fan, lines, With(frames, 5, kNaN), ERR_LOAD_FAILED),
        qdr("line angles out of order", fan, With(lines, 3, lines[1]), frames, ERR_LOAD_FAILED),
        qdr("frame angles all equal", fan, lines, std::vector<double>(kFrames, 0.1),
            ERR_LOAD_FAILED),
        qdr("falling line angles", fan, Ramp(kLines, 1.92, -0.08), frames, ERR_OK),
        scan("scanner line angle 0 amid the fan", With(lines, 4, 0.0), frames, ERR_LOAD_FAILED),
        scan("scanner frame angle infinite", lines, With(frames, 0, kInf), ERR_LOAD_FAILED),
        scan("scanner frame angle NaN", lines, With(frames, 3, kNaN), ERR_LOAD_FAILED),
        cartesian("grid flag 0.5", 0.5, ERR_BAD_GEOMETRY_KIND),
        cartesian("grid flag denormal", std::numeric_limits<double>::denorm_min(),
                  ERR_BAD_GEOMETRY_KIND),
        cartesian("grid flag 1.5", 1.5, ERR_BAD_GEOMETRY_KIND),
        cartesian("grid flag -0.5", -0.5, ERR_BAD_GEOMETRY_KIND),
    };
}

TEST_F(HeaderFitMessagesTest, FilesThatCouldShowNothingAreRefusedAtLoad)
{
    const std::vector<HostileFile> files = HostileFiles();
    for (const HostileFile& file : files) {
        SCOPED_TRACE(file.Name);
        EXPECT_EQ(CreateAndLoad(file.Bytes, file.FileName), file.Result);
        if (file.Result == ERR_OK) {
            EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result, ERR_OK);
            EXPECT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{ERR_OK, ERR_OK, ERR_OK}));
        }
        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    }
    EXPECT_EQ(files.size(), 24U);
}

// What a load refuses, the messages refuse with the load's code: each header
// change and each angle table, sent over a prepared fan, leaves the header,
// both tables and the renderer as they were; the same change in a file is
// refused by the load.
TEST_F(HeaderFitMessagesTest, WhatALoadRefusesNoMessageTakes)
{
    const std::vector<uint8_t> sound = FanQdr(FanHeader(), kLineAngles, kFrameAngles);
    const auto loadPrepared = [&]() {
        EXPECT_EQ(CreateAndLoad(sound, "fan.qdr"), ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result, ERR_OK);
        return ScanInfo();
    };
    const auto expectIntact = [](const std::vector<uint8_t>& header) {
        EXPECT_EQ(ScanInfo(), header);
        std::vector<double> lines(kLines);
        std::vector<double> frames(kFrames);
        EXPECT_EQ(
            Msg3DCall(ECM_GET_INFO, ECC_INFO_ANGLE_TABLE_1, 0, 0, 0, nullptr, lines.data()).Result,
            ERR_OK);
        EXPECT_EQ(
            Msg3DCall(ECM_GET_INFO, ECC_INFO_ANGLE_TABLE_2, 0, 0, 0, nullptr, frames.data()).Result,
            ERR_OK);
        EXPECT_EQ(lines, kLineAngles);
        EXPECT_EQ(frames, kFrameAngles);
        EXPECT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{ERR_OK, ERR_OK, ERR_OK}));
    };
    size_t cases = 0;
    for (const test::RefusedHeaderChange& change : test::kRefusedHeaderChanges) {
        SCOPED_TRACE(change.Name);
        std::vector<uint8_t> changed =
            FanHeaderWith(change.Offset, change.Apply(test::DoubleAt(FanHeader(), change.Offset)));
        EXPECT_EQ(CreateAndLoad(FanQdr(changed, kLineAngles, kFrameAngles), "fan.qdr"),
                  change.Result);
        const std::vector<uint8_t> before = loadPrepared();
        EXPECT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, changed.data()).Result,
                  change.Result);
        expectIntact(before);
        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
        ++cases;
    }
    for (const uint32_t table : {ECC_ANGLE_TABLE_FIRST, ECC_ANGLE_TABLE_SECOND}) {
        for (const test::RefusedAngleTable& refused : test::kRefusedAngleTables) {
            const bool lineTable = table == ECC_ANGLE_TABLE_FIRST;
            SCOPED_TRACE(std::string(lineTable ? "line table, " : "frame table, ") + refused.Name);
            std::vector<double> lines = lineTable ? refused.Apply(kLineAngles) : kLineAngles;
            std::vector<double> frames = lineTable ? kFrameAngles : refused.Apply(kFrameAngles);
            EXPECT_EQ(CreateAndLoad(FanQdr(FanHeader(), lines, frames), "fan.qdr"),
                      ERR_LOAD_FAILED);
            const std::vector<uint8_t> before = loadPrepared();
            std::vector<double>& sent = lineTable ? lines : frames;
            EXPECT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, table, static_cast<int32_t>(sent.size()), 0, 0,
                                sent.data())
                          .Result,
                      ERR_LOAD_FAILED);
            expectIntact(before);
            ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
            ++cases;
        }
    }
    EXPECT_EQ(cases, 22U);
}

// A line table whose positions no longer cover the header's extents is
// refused as the load refuses the pair; one that does is taken.
TEST_F(HeaderFitMessagesTest, ALineTableMustCoverTheHeldExtents)
{
    // A linear sweep: line positions 40 voxels apart, the extent X their span.
    std::vector<uint8_t> header = FanHeader();
    const std::vector<double> wide = Ramp(kLines, 0.0, 40.0);
    PutDouble(header, INFO_EXTENT_X, wide.back() - wide.front());
    EXPECT_EQ(CreateAndLoad(FanQdr(header, kLineAngles, kFrameAngles), "fan.qdr"), ERR_BAD_SIZE);
    ASSERT_EQ(CreateAndLoad(FanQdr(header, wide, kFrameAngles), "fan.qdr"), ERR_OK);
    const std::vector<uint8_t> before = ScanInfo();
    std::vector<double> narrow = kLineAngles;
    EXPECT_EQ(
        Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST, kLines, 0, 0, narrow.data()).Result,
        ERR_BAD_SIZE);
    std::vector<double> lines(kLines);
    EXPECT_EQ(
        Msg3DCall(ECM_GET_INFO, ECC_INFO_ANGLE_TABLE_1, 0, 0, 0, nullptr, lines.data()).Result,
        ERR_OK);
    EXPECT_EQ(lines, wide);
    std::vector<double> reversed(wide.rbegin(), wide.rend());
    EXPECT_EQ(
        Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST, kLines, 0, 0, reversed.data()).Result,
        ERR_OK);
    EXPECT_EQ(ScanInfo(), before);
}

// A volume that cannot be prepared: a file is refused at load with the code
// its preparation would give, and nothing is loaded; a header that fits no
// voxels, set by message, is prepared after load, which answers 1 by design,
// so the first call that needs the renderer carries the preparation's code
// instead of "missing object".
TEST_F(HeaderFitMessagesTest, AVolumeThatCannotBePreparedAnswersItsCodeAtTheFirstCall)
{
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* FileName;
        uint32_t Code;
    };
    const std::vector<Case> cases{
        {"data code 53", CartesianQdr(CartesianHeaderWith(INFO_DATA_CODE, 53.0)), "c.qdr",
         ERR_BAD_RENDER_MODE},
        {"acquisition geometry 5",
         FanQdr(FanHeaderWith(INFO_GEOMETRY_CODE, 5.0), kLineAngles, kFrameAngles), "fan.qdr",
         ERR_UNKNOWN_GEOMETRY},
        {"acquisition sampling 42",
         FanQdr(FanHeaderWith(INFO_SAMPLING_KIND, 42.0), kLineAngles, kFrameAngles), "fan.qdr",
         ERR_BAD_GEOMETRY_KIND},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.Name);
        EXPECT_EQ(CreateAndLoad(entry.Bytes, entry.FileName), entry.Code);
        EXPECT_FALSE(gEngine->IsFileLoaded());
        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    }
    ASSERT_EQ(CreateAndLoad(CartesianQdr(test::CartesianHeader(kNx, kNy, kNz, 50.0)), "c.qdr"),
              ERR_OK);
    std::vector<uint8_t> header = ScanInfo();
    PutDouble(header, INFO_EXTENT_Z, kNz * 2.0);
    PutDouble(header, INFO_VOXEL_COUNT, static_cast<double>(kNx) * kNy * kNz * 2.0);
    ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Result, ERR_OK);
    EXPECT_EQ(SizeRenderRead(),
              (std::array<uint32_t, 3>{ERR_BAD_SIZE, ERR_BAD_SIZE, ERR_BAD_SIZE}));
}

// ---- The header sweep ----

// The changes the sweep applies to each size and count field.
struct HeaderChange {
    const char* Name;
    double (*Apply)(double);
};

constexpr std::array<HeaderChange, 6> kHeaderChanges{{
    {"+1", [](double value) { return value + 1.0; }},
    {"-1", [](double value) { return value - 1.0; }},
    {"x 2", [](double value) { return value * 2.0; }},
    {"/ 2", [](double value) { return value / 2.0; }},
    {"2^31 - 1", [](double) { return 2147483647.0; }},
    {"NaN", [](double) { return kNaN; }},
}};

// A volume the engine can be given: its header, angles and voxels, as a file
// or handed over by message.
struct SweptVolume {
    const char* Name;
    std::vector<uint8_t> Header;
    std::vector<double> LineAngles;
    std::vector<double> FrameAngles;
    std::vector<SizeField> Fields;
};

std::vector<SweptVolume> SweptVolumes()
{
    // Every grid's extents, both grids' acquisition counts, the stride and
    // the voxel count: the numbers the buffers, renderers and writer use.
    const std::vector<SizeField> fields{
        {"extent X", INFO_EXTENT_X},     {"extent Y", INFO_EXTENT_Y},
        {"extent Z", INFO_EXTENT_Z},     {"samples per line", INFO_SAMPLES_PER_LINE},
        {"line count", INFO_LINE_COUNT}, {"frame count", INFO_FRAME_COUNT},
        {"stride", INFO_SLICE_BYTES},    {"voxel count", INFO_VOXEL_COUNT}};
    return {{"Cartesian", test::CartesianHeader(kNx, kNy, kNz, 50.0), {}, {}, fields},
            {"acquisition", FanHeader(), kLineAngles, kFrameAngles, fields}};
}

enum class Voxels { Loaded, HandedOver };
enum class Road { FirstPreparation, Reload, Save };

class HeaderSweepTest : public HeaderFitMessagesTest {
protected:
    // The engine holds `volume`: loaded from a .qdr file, or handed over by
    // message (voxels kept alive by the fixture).
    void GiveVolume(const SweptVolume& volume, Voxels source)
    {
        const bool fan = !volume.LineAngles.empty();
        if (source == Voxels::Loaded) {
            const std::vector<uint8_t> file =
                fan ? FanQdr(volume.Header, volume.LineAngles, volume.FrameAngles)
                    : CartesianQdr(volume.Header);
            ASSERT_EQ(CreateAndLoad(file, "given.qdr"), ERR_OK);
            return;
        }
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        std::vector<uint8_t> header = volume.Header;
        ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()).Result,
                  ERR_OK);
        std::vector<uint8_t> userBlock = UserBlock();
        ASSERT_EQ(Msg3DCall(ECM_SET_USER_INFO, 0, 0, 0, 0, userBlock.data()).Result, ERR_OK);
        if (fan) {
            std::vector<double> lines = volume.LineAngles;
            std::vector<double> frames = volume.FrameAngles;
            ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST,
                                static_cast<int32_t>(lines.size()), 0, 0, lines.data())
                          .Result,
                      ERR_OK);
            ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND,
                                static_cast<int32_t>(frames.size()), 0, 0, frames.data())
                          .Result,
                      ERR_OK);
        }
        handedOver_ = test::NoiseBytes(
            static_cast<size_t>(test::DoubleAt(volume.Header, INFO_VOXEL_COUNT)), 31);
        ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, handedOver_.data()).Result,
                  ERR_OK);
    }

    static uint32_t SetHeader(std::vector<uint8_t> header)
    {
        return Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()).Result;
    }

    // The first preparation with the changed header: refused, with every
    // call that needs the renderer answering the refusal; or prepared and
    // rendered.
    static bool FirstPreparation(const std::vector<uint8_t>& changed)
    {
        if (SetHeader(changed) != ERR_OK) {
            return false;
        }
        const uint32_t prepared = Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result;
        return RendersOrAnswers(prepared);
    }

    // A volume prepared after the load and rendered, the header changed, the
    // reload: as the first preparation.
    static bool Reload(const std::vector<uint8_t>& changed)
    {
        EXPECT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Result, ERR_OK);
        EXPECT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{ERR_OK, ERR_OK, ERR_OK}));
        if (SetHeader(changed) != ERR_OK) {
            return false;
        }
        const uint32_t prepared = Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result;
        return RendersOrAnswers(prepared);
    }

    // A save over a sound file: refused with the old file as it was, or
    // saved to a file a fresh document loads, with the header and voxels
    // the engine held.
    bool Save(const std::vector<uint8_t>& changed)
    {
        const std::string path = folder_.File("saved.qdr");
        const std::vector<uint8_t> old{'o', 'l', 'd'};
        test::WriteWholeFile(path, old);
        if (SetHeader(changed) != ERR_OK) {
            return false;
        }
        std::string pathText = path;
        const uint32_t saved =
            Msg3DCall(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, 0, 0, pathText.data()).Result;
        if (saved != ERR_OK) {
            EXPECT_EQ(test::ReadWholeFile(path), old);
            return false;
        }
        VolumeDocument loaded;
        EXPECT_EQ(VolumeFiles::Load(loaded, path.c_str()), ERR_OK);
        const std::vector<uint8_t> held = ScanInfo();
        const auto count = static_cast<size_t>(test::DoubleAt(held, INFO_VOXEL_COUNT));
        EXPECT_EQ(loaded.VoxelBytes(1), count);
        const Msg3DReply voxels = Msg3DCall(ECM_GET_INFO, ECC_INFO_VOLUME_DATA);
        if (loaded.GetVoxelBuffer1() != nullptr && voxels.Ptr != nullptr &&
            loaded.VoxelBytes(1) == count) {
            const auto* given = static_cast<const uint8_t*>(voxels.Ptr);
            EXPECT_TRUE(std::equal(given, given + count, loaded.GetVoxelBuffer1()));
        }
        return true;
    }

    static bool RendersOrAnswers(uint32_t prepared)
    {
        if (prepared == ERR_OK) {
            EXPECT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{ERR_OK, ERR_OK, ERR_OK}));
            return true;
        }
        EXPECT_EQ(SizeRenderRead(), (std::array<uint32_t, 3>{prepared, prepared, prepared}));
        return false;
    }

    std::vector<uint8_t> handedOver_;
};

TEST_F(HeaderSweepTest, EveryFieldChangedThroughEveryRoadIsRefusedOrRenderedAndSaved)
{
    struct RoadName {
        Road Which;
        const char* Name;
    };
    constexpr std::array<RoadName, 3> kRoads{{{Road::FirstPreparation, "first preparation"},
                                              {Road::Reload, "reload"},
                                              {Road::Save, "save"}}};
    size_t rows = 0;
    size_t refused = 0;
    for (const SweptVolume& volume : SweptVolumes()) {
        for (const Voxels source : {Voxels::Loaded, Voxels::HandedOver}) {
            for (const SizeField& field : volume.Fields) {
                for (const HeaderChange& change : kHeaderChanges) {
                    for (const RoadName& road : kRoads) {
                        SCOPED_TRACE(std::string(volume.Name) +
                                     (source == Voxels::Loaded ? " loaded, " : " handed over, ") +
                                     field.Name + " " + change.Name + ", " + road.Name);
                        GiveVolume(volume, source);
                        std::vector<uint8_t> changed = ScanInfo();
                        PutDouble(changed, field.Offset,
                                  change.Apply(test::DoubleAt(changed, field.Offset)));
                        bool taken = false;
                        switch (road.Which) {
                            case Road::FirstPreparation:
                                taken = FirstPreparation(changed);
                                break;
                            case Road::Reload:
                                taken = Reload(changed);
                                break;
                            case Road::Save:
                                taken = Save(changed);
                                break;
                        }
                        refused += taken ? 0 : 1;
                        ++rows;
                        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
                    }
                }
            }
        }
    }
    EXPECT_EQ(rows, 2U * 2U * 8U * 6U * 3U);
    // Every change of the voxel count or the stride is refused on every road.
    EXPECT_GE(refused, 2U * 2U * 2U * 6U * 3U);
    std::printf("header sweep: %zu rows, %zu refused\n", rows, refused);
}

// The reported reload: a Cartesian volume prepared after the load, rendered,
// then a frame count of 1. The frame count is no extent of a Cartesian grid,
// so the reload renders over the whole volume.
TEST_F(HeaderSweepTest, ACartesianFrameCountLoweredAfterTheFirstPreparationRendersTheVolume)
{
    GiveVolume(SweptVolumes()[0], Voxels::Loaded);
    std::vector<uint8_t> changed = ScanInfo();
    PutDouble(changed, INFO_FRAME_COUNT, 1.0);
    EXPECT_TRUE(Reload(changed));
}

// A refused reload leaves no renderer: every later call answers the refusal,
// not the images of before.
TEST_F(HeaderSweepTest, ARefusedReloadLeavesNoRendererBehind)
{
    GiveVolume(SweptVolumes()[1], Voxels::Loaded);
    std::vector<uint8_t> changed = ScanInfo();
    PutDouble(changed, INFO_FRAME_COUNT, kFrames + 1.0);
    PutDouble(changed, INFO_VOXEL_COUNT, static_cast<double>(kSamples) * kLines * (kFrames + 1));
    EXPECT_FALSE(Reload(changed));
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ALL).Result, ERR_BAD_SIZE);
}

// Voxels handed over with one header and a larger count and depth set after:
// the save writes no byte beyond what the caller promised, and the old file
// stays.
TEST_F(HeaderSweepTest, ASaveWritesNoBytePastTheHandedOverCount)
{
    GiveVolume(SweptVolumes()[0], Voxels::HandedOver);
    std::vector<uint8_t> changed = ScanInfo();
    PutDouble(changed, INFO_EXTENT_Z, kNz * 2.0);
    PutDouble(changed, INFO_VOXEL_COUNT, static_cast<double>(kNx) * kNy * kNz * 2.0);
    EXPECT_FALSE(Save(changed));
}

// ---- The header table on every road of the engine's entry ----

// A sound volume a table row changes: its header, user block, angle tables and
// grey voxels.
struct TableVolume {
    std::vector<uint8_t> Header;
    std::vector<uint8_t> User;
    std::vector<double> Lines;
    std::vector<double> Frames;
    std::vector<uint8_t> Grey;
};

void WriteTableQdr(const std::string& path, const TableVolume& volume)
{
    QdrFileWriter writer;
    writer.Chunk(kInfoChunk, volume.Header).Chunk(kUserChunk, volume.User);
    if (!volume.Lines.empty()) {
        writer.Chunk(kAngleChunk, AngleChunk(volume.Lines, volume.Frames));
    }
    writer.Chunk(
        kVoxelChunk,
        ByteWriter().F64(static_cast<double>(volume.Grey.size())).Bytes(volume.Grey).Take());
    test::WriteWholeFile(path, writer.Bytes());
}

// The stored geometry-1 fan (StoredFanScan) read by the engine: the header,
// user block (with the stored view) and voxels of its import.
TableVolume StoredFan(test::ScratchFolder& folder)
{
    const std::string scan = folder.File("stored-fan.vol");
    test::WriteWholeFile(scan, test::StoredFanScan::Bytes());
    std::string path = scan;
    EXPECT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, path.data()).Result, ERR_OK);
    TableVolume volume{std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES),
                       std::vector<uint8_t>(USER_INFO_BLOCK_BYTES),
                       test::StoredFanScan::LineAngles(), test::StoredFanScan::FrameAngles(),
                       test::StoredFanScan::Voxels()};
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_SCAN, 0, 0, 0, nullptr, volume.Header.data()).Result,
              ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_USER, 0, 0, 0, nullptr, volume.User.data()).Result,
              ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    return volume;
}

// The sound volume of a row: the stored fan for geometry 1, else a volume of
// the renderer family shaped so that the first view looks into the scan.
TableVolume VolumeOfRow(int32_t volume, test::ScratchFolder& folder)
{
    if (volume == 1) {
        return StoredFan(folder);
    }
    const geometry_test::FamilyVolume family = geometry_test::MakeFamilyVolume(
        volume == test::kCartesianVolume ? geometry_test::kCartesian : volume, DATA_CODE_GREY,
        static_cast<uint32_t>(60 + volume));
    return {family.header, test::PlainUserBlock(0.0, 1), family.lineTable, family.frameTable,
            family.channels.grey};
}

enum class TableRoad { Load, Import, FirstPreparation, Reload, Save };

struct TableRoadName {
    TableRoad Which;
    const char* Name;
};

constexpr std::array<TableRoadName, 5> kTableRoads{{
    {TableRoad::Load, "load"},
    {TableRoad::Import, "ECM_IMPORT_VOLUME"},
    {TableRoad::FirstPreparation, "ECM_SET_SCAN_INFO, first preparation"},
    {TableRoad::Reload, "ECM_SET_SCAN_INFO, reload"},
    {TableRoad::Save, "ECM_SET_SCAN_INFO, ECM_FILE_SAVE"},
}};

class HeaderTableTest : public HeaderFitMessagesTest {
protected:
    // The road's answer for the changed header: the first answer that is not
    // 1 among taking the header, preparing it and rendering it, or 1 when
    // the views rendered. A refusal leaves the header as it was; the pixels
    // of planes A to C that show voxels are counted into shown_.
    uint32_t RunRoad(TableRoad road, const std::string& soundPath,
                     const std::vector<uint8_t>& changed, const std::string& changedPath)
    {
        EXPECT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        EXPECT_EQ(Load(soundPath), ERR_OK);
        if (road == TableRoad::Import || road == TableRoad::Reload) {
            EXPECT_EQ(Show(ECC_PREPARE_AFTER_LOAD), ERR_OK);
        }
        before_ = ScanInfo();
        shown_ = 0;
        switch (road) {
            case TableRoad::Load:
                return Taken(Load(changedPath), ECC_PREPARE_AFTER_LOAD);
            case TableRoad::Import: {
                std::string path = changedPath;
                return Taken(
                    Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_OPEN, 0, 0, 0, path.data()).Result,
                    ECC_PREPARE_RELOAD);
            }
            case TableRoad::FirstPreparation:
            case TableRoad::Reload:
                return Taken(SetHeader(changed), ECC_PREPARE_RELOAD);
            case TableRoad::Save:
                return SaveRoad(changed);
        }
        return ERR_UNKNOWN_MESSAGE;
    }

    static uint32_t Load(const std::string& path)
    {
        std::string text = path;
        return Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, text.data()).Result;
    }

    static uint32_t SetHeader(std::vector<uint8_t> header)
    {
        return Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()).Result;
    }

    // The step that takes the changed header answered `taken`: refused, the
    // engine keeps the header it had; taken, the preparation of `form` and
    // the views answer.
    uint32_t Taken(uint32_t taken, uint32_t form)
    {
        if (taken != ERR_OK) {
            EXPECT_EQ(ScanInfo(), before_);
            return taken;
        }
        return Show(form);
    }

    // The preparation of `form` (the after-load form answers 1 whatever it
    // gave; the views then answer its code), every view sized and rendered,
    // planes A to C read back: the first answer that is not 1, or 1.
    uint32_t Show(uint32_t form)
    {
        const uint32_t prepared = Msg3DCall(ECM_PREPARE_RENDER, form).Result;
        if (prepared != ERR_OK) {
            return prepared;
        }
        for (const uint32_t plane : {ECC_PLANE_A, ECC_PLANE_B, ECC_PLANE_C, ECC_PLANE_3D}) {
            const uint32_t sized = Msg3DCall(ECM_SET_VIEW_SIZE, plane, kViewSide, kViewSide).Result;
            if (sized != ERR_OK) {
                return sized;
            }
        }
        for (const uint32_t execute :
             {ECC_EXECUTE_A, ECC_EXECUTE_B, ECC_EXECUTE_C, ECC_EXECUTE_VIEW}) {
            const uint32_t rendered = Msg3DCall(ECM_EXECUTE, execute).Result;
            if (rendered != ERR_OK) {
                return rendered;
            }
        }
        constexpr size_t kPixels = static_cast<size_t>(kViewSide) * kViewSide;
        for (const uint32_t image : {ECC_IMAGE_A, ECC_IMAGE_B, ECC_IMAGE_C}) {
            std::vector<uint8_t> pixels(kPixels * 3, 0);
            const uint32_t read =
                Msg3DCall(ECM_GET_IMAGE, image, 0, 0, 0, nullptr, pixels.data()).Result;
            if (read != ERR_OK) {
                return read;
            }
            shown_ += static_cast<size_t>(std::count_if(pixels.begin(), pixels.begin() + kPixels,
                                                        [](uint8_t pixel) { return pixel != 0; }));
        }
        return ERR_OK;
    }

    // The changed header set and saved over an old file: refused with the
    // old file as it was, or saved to a file that a fresh engine loads and
    // shows.
    uint32_t SaveRoad(const std::vector<uint8_t>& changed)
    {
        const uint32_t taken = SetHeader(changed);
        if (taken != ERR_OK) {
            EXPECT_EQ(ScanInfo(), before_);
            return taken;
        }
        const std::string path = folder_.File("saved.qdr");
        const std::vector<uint8_t> old{'o', 'l', 'd'};
        test::WriteWholeFile(path, old);
        std::string text = path;
        const uint32_t saved = Msg3DCall(ECM_FILE_SAVE, 0, SAVE_MODE_ALL, 0, 0, text.data()).Result;
        if (saved != ERR_OK) {
            EXPECT_EQ(test::ReadWholeFile(path), old);
            return saved;
        }
        EXPECT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        const uint32_t loaded = Load(path);
        return loaded != ERR_OK ? loaded : Show(ECC_PREPARE_AFTER_LOAD);
    }

    std::vector<uint8_t> before_;
    size_t shown_ = 0;
};

// Each row on every road: refused with the row's code, the header as it was
// (and an old file as it was), or taken, rendered, and planes A to C showing
// voxels on at least a quarter as many pixels as the sound volume's planes do
// (a radius moves the scan in the view: a line radius of -2 instead of 40
// leaves about a third of the stored fan's pixels in its stored view).
TEST_F(HeaderTableTest, EveryRowIsRefusedWithItsCodeOrShownOnEveryRoad)
{
    size_t shownRows = 0;
    for (const test::HeaderTableRow& row : test::kHeaderTableRows) {
        const TableVolume sound = VolumeOfRow(row.Volume, folder_);
        const std::string soundPath = folder_.File("sound.qdr");
        WriteTableQdr(soundPath, sound);
        TableVolume changedVolume = sound;
        PutDouble(changedVolume.Header, row.Offset,
                  row.Apply(test::DoubleAt(sound.Header, row.Offset)));
        const std::string changedPath = folder_.File("changed.qdr");
        WriteTableQdr(changedPath, changedVolume);

        ASSERT_EQ(RunRoad(TableRoad::Load, soundPath, sound.Header, soundPath), ERR_OK);
        const size_t soundShown = shown_;
        ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
        std::string shares;
        for (const TableRoadName& road : kTableRoads) {
            SCOPED_TRACE(std::string(row.Name) + ", " + road.Name);
            EXPECT_EQ(RunRoad(road.Which, soundPath, changedVolume.Header, changedPath),
                      row.Result);
            ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
            if (row.Result == ERR_OK) {
                EXPECT_GE(4 * shown_, soundShown);
                shares +=
                    " " + std::to_string(shown_ * 100 / std::max<size_t>(soundShown, 1)) + "%";
            }
        }
        if (row.Result == ERR_OK) {
            ++shownRows;
            std::printf("%-48s shown pixels against the sound volume:%s\n", row.Name,
                        shares.c_str());
        }
    }
    std::printf("header table: %zu rows x %zu roads, %zu rows shown\n",
                test::kHeaderTableRows.size(), kTableRoads.size(), shownRows);
}

}  // namespace
}  // namespace quadrel
