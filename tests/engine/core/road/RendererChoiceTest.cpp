// Which renderer a header gets, and which acquisition headers are refused
// before any renderer is made. Volumes are handed over by pointer and
// prepared with ECM_PREPARE_RENDER of a sub-code other than 0x10, which
// answers the preparation's status.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/RendererFactory.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel::test {
namespace {

constexpr uint32_t kReload = 0x20;
// NaN fails every ordered comparison, so a bound written as "refuse if below or above" would let
// it pass; the NaN rows hold the checks to refusing it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A test makes an engine, sends the angle tables if the grid needs them, and then calls Prepare,
// whose single answer tells whether the header was accepted. The factory is one shared object, so
// its rows and its call count are put back around each test.
class RendererChoice : public EngineStateTest {
protected:
    // The factory is reset before the engine is created, so the test starts with the default rows
    // and a call count of zero.
    void SetUp() override
    {
        EngineStateTest::SetUp();
        RendererFactory::Instance().RestoreDefaults();
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    }
    // Spy rows registered by a test would otherwise still be in the shared factory when the next
    // test runs.
    void TearDown() override
    {
        EngineStateTest::TearDown();
        RendererFactory::Instance().RestoreDefaults();
    }

    // Hands the header and three voxel buffers of `bytes` bytes over, then
    // prepares.
    uint32_t Prepare(std::vector<uint8_t> header, size_t bytes)
    {
        // Kept in a member because the engine is given a bare pointer to these bytes, which must
        // stay valid after Prepare returns.
        header_ = std::move(header);
        for (std::vector<uint8_t>& buffer : buffers_) {
            buffer.assign(bytes, 60);
        }
        // A header a load would refuse is refused at once, before any
        // preparation.
        const uint32_t taken =
            Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header_.data()).Result;
        // The caller gets one code whichever step refused the header, so the tables below need no
        // column for the step.
        if (taken != ERR_OK) {
            return taken;
        }
        // The three buffers are handed over for every data code, grey-only ones included. Their
        // answers are dropped because only the preparation's status is compared.
        static_cast<void>(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, buffers_[0].data()));
        static_cast<void>(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA2, 0, 0, 0, buffers_[1].data()));
        static_cast<void>(
            Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_SLICES, 0, 0, 0, buffers_[2].data()));
        return Msg3DCall(ECM_PREPARE_RENDER, kReload).Result;
    }

    // Sends a table of rising angles from -0.5 in steps of 0.01; two entries give -0.5 and -0.49.
    // It returns void because ASSERT_EQ needs that, and a failure in it leaves only this function,
    // not the calling test.
    void SetAngleTable(uint32_t subCode, size_t entries)
    {
        // Each sub-code has its own vector, so filling the second table does not disturb the
        // memory handed over for the first.
        std::vector<double>& table = subCode == ECC_ANGLE_TABLE_FIRST ? lineAngles_ : frameAngles_;
        table.assign(entries, 0.0);
        for (size_t index = 0; index < entries; ++index) {
            table[index] = -0.5 + static_cast<double>(index) * 0.01;
        }
        ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, subCode, static_cast<int32_t>(entries), 0, 0,
                            table.data())
                      .Result,
                  ERR_OK);
    }

private:
    // The engine receives pointers into these, so they live as long as the fixture. Prepare and
    // SetAngleTable refill them, which can move their storage; the table tests therefore create a
    // new engine before each row.
    std::vector<uint8_t> header_;
    std::array<std::vector<uint8_t>, 3> buffers_;
    std::vector<double> lineAngles_;
    std::vector<double> frameAngles_;
};

// Builds a header that passes the size checks for the given grid. Grid 0 gives a Cartesian volume
// of 4 x 4 x 4 = 64 voxel bytes; any other value, 0.5 included, gives an acquisition volume of 2
// lines, 2 frames and 2 samples. Tests then spoil single fields of it.
std::vector<uint8_t> Header(double grid, double sampling, double geometry, double dataCode)
{
    std::vector<uint8_t> header = AcquisitionHeader(2, 2, 2, dataCode);
    PutDouble(header, INFO_GRID_FLAG, grid);
    PutDouble(header, INFO_SAMPLING_KIND, sampling);
    PutDouble(header, INFO_GEOMETRY_CODE, geometry);
    for (const size_t extent : {INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z}) {
        PutDouble(header, extent, 4.0);
    }
    // The Cartesian header replaces the one built above as a whole, so sampling and geometry have
    // to be written again.
    if (grid == 0.0) {
        header = CartesianHeader(4, 4, 4, dataCode);
        PutDouble(header, INFO_SAMPLING_KIND, sampling);
        PutDouble(header, INFO_GEOMETRY_CODE, geometry);
    }
    // Two frames of 2 x 2: a stride of 4 and 8 voxel bytes.
    PutDouble(header, INFO_VOXEL_COUNT, grid == 0.0 ? 64.0 : 8.0);
    return header;
}

// A grid flag that is neither 0 nor 1, or an unknown sampling, answers ERR_BAD_GEOMETRY_KIND; a
// geometry unknown to its sampling answers ERR_UNKNOWN_GEOMETRY; a bad data code answers
// ERR_BAD_RENDER_MODE. For a Cartesian grid sampling and geometry play no part, so 7 and 9 are
// accepted.
TEST_F(RendererChoice, FactoryTable)
{
    struct Row {
        const char* Name;
        double Grid, Sampling, Geometry, DataCode;
        uint32_t Result;
    };
    const std::vector<Row> rows{
        {"Cartesian grey", 0.0, 40, 0, 50, ERR_OK},
        {"Cartesian grey, any sampling and geometry", 0.0, 7, 9, 50, ERR_OK},
        {"Cartesian grey and colour", 0.0, 40, 0, 51, ERR_OK},
        {"Cartesian grey and signed colour", 0.0, 41, 3, 52, ERR_OK},
        {"Cartesian data code 53", 0.0, 40, 0, 53, ERR_BAD_RENDER_MODE},
        {"Cartesian data code NaN", 0.0, 40, 0, kNaN, ERR_BAD_RENDER_MODE},
        // The sampling-40 geometries make their renderers; sampling 41 makes a
        // sample-map renderer for geometries 0, 1 and 4 whatever the data code.
        {"Geometry0Renderer50", 1.0, 40, 0, 50, ERR_OK},
        {"Geometry0Renderer51", 1.0, 40, 0, 51, ERR_OK},
        {"Geometry0Renderer52", 1.0, 40, 0, 52, ERR_OK},
        {"Geometry14Renderer50 (1)", 1.0, 40, 1, 50, ERR_OK},
        {"Geometry14Renderer51 (4)", 1.0, 40, 4, 51, ERR_OK},
        {"Geometry14Renderer52 (1)", 1.0, 40, 1, 52, ERR_OK},
        {"Geometry23Renderer50 (2)", 1.0, 40, 2, 50, ERR_OK},
        {"Geometry23Renderer51 (3)", 1.0, 40, 3, 51, ERR_OK},
        {"Geometry23Renderer52 (3)", 1.0, 40, 3, 52, ERR_OK},
        {"Geometry0MapRenderer (50)", 1.0, 41, 0, 50, ERR_OK},
        {"Geometry0MapRenderer (51)", 1.0, 41, 0, 51, ERR_OK},
        {"Geometry14MapRenderer (1, 52)", 1.0, 41, 1, 52, ERR_OK},
        {"Geometry14MapRenderer (4, 50)", 1.0, 41, 4, 50, ERR_OK},
        // Outside the table.
        {"acquisition geometry 5", 1.0, 40, 5, 50, ERR_UNKNOWN_GEOMETRY},
        {"acquisition geometry -1", 1.0, 40, -1, 50, ERR_UNKNOWN_GEOMETRY},
        {"acquisition data code 53", 1.0, 40, 1, 53, ERR_BAD_RENDER_MODE},
        {"mapped geometry 2", 1.0, 41, 2, 50, ERR_UNKNOWN_GEOMETRY},
        {"mapped geometry 3", 1.0, 41, 3, 51, ERR_UNKNOWN_GEOMETRY},
        {"mapped geometry 5", 1.0, 41, 5, 52, ERR_UNKNOWN_GEOMETRY},
        {"acquisition sampling 42", 1.0, 42, 1, 50, ERR_BAD_GEOMETRY_KIND},
        {"acquisition sampling NaN", 1.0, kNaN, 1, 50, ERR_BAD_GEOMETRY_KIND},
        {"grid flag 0.5", 0.5, 40, 0, 50, ERR_BAD_GEOMETRY_KIND},
        {"grid flag 1.0000001", 1.0000001, 40, 0, 50, ERR_BAD_GEOMETRY_KIND},
        {"grid flag -0.0 is 0.0", -0.0, 40, 0, 50, ERR_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new engine for each row, so that the answer cannot depend on the volume or tables of
        // the row before.
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        // Two entries match the 2 lines and 2 frames of the acquisition header; a shorter table
        // would answer ERR_BAD_SIZE before the row under test mattered.
        SetAngleTable(ECC_ANGLE_TABLE_FIRST, 2);
        SetAngleTable(ECC_ANGLE_TABLE_SECOND, 2);
        EXPECT_EQ(Prepare(Header(row.Grid, row.Sampling, row.Geometry, row.DataCode), 64),
                  row.Result);
    }
}

// The two-channel Cartesian renderers answer the render pass through the
// entry. On constant volumes (every channel 60) each plane pixel is the
// constant or empty: in the grey image, and in the colour image of code 51;
// code 52's second image shows the signed channel as stored, with the
// neutral byte 128 on empty pixels. Selector 60 renders the
// grey channel; an unknown selector answers 1122.
TEST_F(RendererChoice, ColourVolumesRenderThroughTheEntry)
{
    // ColourEmpty is the byte of a pixel outside the volume in the colour image; the grey image
    // uses 0 for both codes.
    struct Case {
        double DataCode;
        uint8_t ColourEmpty;
    };
    for (const Case& volumeCase : {Case{51.0, 0}, Case{52.0, 128}}) {
        SCOPED_TRACE(volumeCase.DataCode);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(Prepare(Header(0.0, 40, 0, volumeCase.DataCode), 64), ERR_OK);
        // An 8 x 8 view gives the 64 one-byte pixels that are read back below.
        ASSERT_EQ(SetViewSize(0, 8, 8), ERR_OK);
        ASSERT_EQ(SetViewSize(3, 8, 8), ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A).Result, ERR_OK);
        for (const uint32_t image : {ECC_IMAGE_A, ECC_COLOR_IMAGE_A}) {
            SCOPED_TRACE(image);
            const uint8_t empty = image == ECC_IMAGE_A ? 0 : volumeCase.ColourEmpty;
            CanaryBuffer buffer(64);
            ASSERT_EQ(Msg3DCall(ECM_GET_IMAGE, image, 0, 0, 0, nullptr, buffer.Data()).Result,
                      ERR_OK);
            // The loop also accepts empty pixels, so a fully empty image would pass it; counting
            // the pixels that show 60 rules that out.
            size_t constant = 0;
            for (const uint8_t pixel : buffer.Image(64)) {
                EXPECT_TRUE(pixel == 60 || pixel == empty) << int{pixel};
                constant += pixel == 60 ? 1 : 0;
            }
            EXPECT_GT(constant, 0u);
            // The engine is given no buffer length, so the bytes after the 64 pixels are checked
            // for a write past the image.
            EXPECT_TRUE(buffer.UntouchedFrom(64));
        }
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 60).Result, ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 63).Result, ERR_BAD_COLOR_SELECTOR);
    }
}

// A renderer family flips its row by registering its constructor.
TEST_F(RendererChoice, RegisteredRowsMakeTheirRenderer)
{
    std::vector<SpyCall> log;
    RegisterSpy(RendererKey{GridKind::Cartesian, 40, 0, DATA_CODE_GREY_COLOR}, log);
    // The header prepared for this row has geometry 1 and data code 52, not the key's 4 and 0:
    // under this sampling geometries 1 and 4 share a renderer and the data code does not take part
    // in the choice.
    RegisterSpy(RendererKey{GridKind::Acquisition, SAMPLING_PRECOMPUTED, 4, 0}, log);
    // Geometry 7 has no row, so the registration is refused with the geometry's code although the
    // constructor is null as well.
    EXPECT_EQ(RendererFactory::Instance().Register(
                  RendererKey{GridKind::Acquisition, SAMPLING_MAPPED_EACH, 7, 50}, nullptr),
              ERR_UNKNOWN_GEOMETRY);
    EXPECT_EQ(Prepare(Header(0.0, 40, 0, 51), 64), ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    SetAngleTable(ECC_ANGLE_TABLE_FIRST, 2);
    SetAngleTable(ECC_ANGLE_TABLE_SECOND, 2);
    EXPECT_EQ(Prepare(Header(1.0, 41, 1, 52), 64), ERR_OK);
    // One Cartesian and one acquisition preparation reached the factory. Creating an engine in
    // between does not reset the count; RestoreDefaults does.
    EXPECT_EQ(RendererFactory::Instance().MakeCalls(), 2u);
}

// The bounds of an acquisition header: every refusal comes before the
// factory is asked; a header within the bounds reaches its row, where a spy
// renderer counts the call.
TEST_F(RendererChoice, AcquisitionHeaderCheck)
{
    // An entry count of 0 means that the table is not sent at all, which answers ERR_NULL_OBJECT
    // and not ERR_BAD_SIZE.
    struct Row {
        const char* Name;
        double Lines, Frames, Samples, Stride, VoxelBytes;
        size_t LineEntries, FrameEntries;
        uint32_t Result;
    };
    // Lines, frames and samples must lie in 2 to 2047, the stride must hold lines x samples, and
    // the voxel bytes stride x frames. For 2047 lines that is 2047 x 2 = 4094 and 4094 x 2 = 8188.
    // The 2048 rows carry matching strides, byte counts and tables, so only the count itself can
    // be refused.
    const std::vector<Row> rows{
        {"smallest", 2, 2, 2, 4, 8, 2, 2, ERR_OK},
        {"lines 1", 1, 2, 2, 4, 8, 2, 2, ERR_BAD_SIZE},
        {"lines 2047", 2047, 2, 2, 4094, 8188, 2047, 2, ERR_OK},
        {"lines 2048", 2048, 2, 2, 4096, 8192, 2048, 2, ERR_BAD_SIZE},
        {"frames 1", 2, 1, 2, 4, 4, 2, 2, ERR_BAD_SIZE},
        {"frames 2047", 2, 2047, 2, 4, 8188, 2, 2047, ERR_OK},
        {"frames 2048", 2, 2048, 2, 4, 8192, 2, 2048, ERR_BAD_SIZE},
        {"samples 1", 2, 2, 1, 4, 8, 2, 2, ERR_BAD_SIZE},
        {"samples 2047", 2, 2, 2047, 4094, 8188, 2, 2, ERR_OK},
        {"samples 2048", 2, 2, 2048, 4096, 8192, 2, 2, ERR_BAD_SIZE},
        {"stride one short", 2, 2, 2, 3, 8, 2, 2, ERR_BAD_SIZE},
        {"voxel bytes one short", 2, 2, 2, 4, 7, 2, 2, ERR_BAD_SIZE},
        {"line table one short", 3, 2, 2, 6, 12, 2, 2, ERR_BAD_SIZE},
        {"frame table one short", 2, 3, 2, 4, 12, 2, 2, ERR_BAD_SIZE},
        {"no line table", 2, 2, 2, 4, 8, 0, 2, ERR_NULL_OBJECT},
        {"no frame table", 2, 2, 2, 4, 8, 2, 0, ERR_NULL_OBJECT},
        {"lines NaN", kNaN, 2, 2, 4, 8, 2, 2, ERR_BAD_SIZE},
        {"stride huge", 2, 2, 2, 1e300, 8, 2, 2, ERR_BAD_SIZE},
        {"voxel bytes infinite", 2, 2, 2, 4, INFINITY, 2, 2, ERR_BAD_SIZE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Resets the call count for this row. It also drops registered rows, so the spy has to be
        // registered after it.
        RendererFactory::Instance().RestoreDefaults();
        std::vector<SpyCall> log;
        RegisterSpy(RendererKey{GridKind::Acquisition, SAMPLING_PRECOMPUTED, 1, 50}, log);
        // The new engine holds no angle tables; without it the rows that send none would find
        // those of the row before.
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        if (row.LineEntries > 0) {
            SetAngleTable(ECC_ANGLE_TABLE_FIRST, row.LineEntries);
        }
        if (row.FrameEntries > 0) {
            SetAngleTable(ECC_ANGLE_TABLE_SECOND, row.FrameEntries);
        }
        std::vector<uint8_t> header = Header(1.0, 41, 1, 50);
        PutDouble(header, INFO_LINE_COUNT, row.Lines);
        PutDouble(header, INFO_FRAME_COUNT, row.Frames);
        PutDouble(header, INFO_SAMPLES_PER_LINE, row.Samples);
        PutDouble(header, INFO_SLICE_BYTES, row.Stride);
        PutDouble(header, INFO_VOXEL_COUNT, row.VoxelBytes);
        // Converting an infinite or huge double to size_t is undefined, so such rows get a plain
        // 16-byte buffer. The others get their count plus 16 spare bytes, for example 8188 + 16 =
        // 8204.
        const size_t bytes = std::isfinite(row.VoxelBytes) && row.VoxelBytes < 1e6
                                 ? static_cast<size_t>(row.VoxelBytes) + 16
                                 : 16;
        EXPECT_EQ(Prepare(header, bytes), row.Result);
        // A refused header must leave the count at 0, which shows that the bounds are checked
        // before a renderer is looked up.
        EXPECT_EQ(RendererFactory::Instance().MakeCalls(), row.Result == ERR_OK ? 1u : 0u);
    }
}

// A volume read from a file has buffers of known size: a voxel byte count
// beyond them is refused, already by the load.
TEST_F(RendererChoice, AcquisitionVolumeBytesBeyondTheLoadedBuffer)
{
    const ScratchFolder folder;
    // The file holds 8 voxel bytes: a header count of 8 just fits, and 9 is the smallest that does
    // not.
    for (const double voxelBytes : {8.0, 9.0}) {
        SCOPED_TRACE(voxelBytes);
        RendererFactory::Instance().RestoreDefaults();
        std::vector<SpyCall> log;
        RegisterSpy(RendererKey{GridKind::Acquisition, SAMPLING_PRECOMPUTED, 1, 50}, log);
        std::vector<uint8_t> header = Header(1.0, 41, 1, 50);
        PutDouble(header, INFO_VOXEL_COUNT, voxelBytes);
        const std::string path = folder.File("fan.qdr");
        // Two angles per table match the header's 2 lines and 2 frames, so the voxel count is the
        // only possible ground for refusal.
        WriteQdr(path, header, PlainUserBlock(0.0, 3), std::vector<uint8_t>(8, 90), {},
                 AngleTablePayload({-0.1, 0.1}, {-0.2, 0.2}));
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        const bool fits = voxelBytes == 8.0;
        ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(path.c_str())).Result,
                  fits ? ERR_OK : ERR_BAD_SIZE);
        // Sent after the refused load as well, to show that no renderer is made from it; the
        // answer is dropped because only the factory's count matters.
        static_cast<void>(Msg3DCall(ECM_PREPARE_RENDER, kReload));
        EXPECT_EQ(RendererFactory::Instance().MakeCalls(), fits ? 1u : 0u);
    }
}

// Header doubles that are not numbers or too large for their use.
TEST_F(RendererChoice, HostileCartesianHeaders)
{
    // Offset names the one header double that Value replaces.
    struct Row {
        const char* Name;
        size_t Offset;
        double Value;
        uint32_t Result;
    };
    // A slice has 4 x 4 = 16 bytes, so a stride of 15 is one short. The other values are NaN,
    // infinite or far beyond any usable size.
    const std::vector<Row> rows{
        {"extent NaN", INFO_EXTENT_X, kNaN, ERR_BAD_SIZE},
        {"extent huge", INFO_EXTENT_Y, 1e300, ERR_BAD_SIZE},
        {"stride NaN", INFO_SLICE_BYTES, kNaN, ERR_BAD_SIZE},
        {"stride huge", INFO_SLICE_BYTES, 1e12, ERR_BAD_SIZE},
        {"stride short of a slice", INFO_SLICE_BYTES, 15, ERR_BAD_SIZE},
        {"data code infinite", INFO_DATA_CODE, INFINITY, ERR_BAD_RENDER_MODE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        // This header is accepted as it stands (the first row of FactoryTable), so a refusal comes
        // from the one double changed.
        std::vector<uint8_t> header = Header(0.0, 40, 0, 50);
        PutDouble(header, row.Offset, row.Value);
        EXPECT_EQ(Prepare(header, 64), row.Result);
    }
}

}  // namespace
}  // namespace quadrel::test
