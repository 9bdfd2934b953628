// The exact bytes VolumeDocument::Save writes for small volumes, derived
// here from the file layout: u32 chunk count, u32 tags, then the payloads in
// the order information block, user block, voxels. The save also leaves its
// header fields in the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/InfoBlock.h"
#include "engine/document/RendererHeaderFields.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ByteWriter.h"

namespace quadrel {
namespace {

using volumegen::ByteWriter;

constexpr int32_t kNx = 4;
constexpr int32_t kNy = 3;
constexpr int32_t kNz = 2;
constexpr size_t kVoxels = kNx * kNy * kNz;

// A header with patterned bytes everywhere the save does not write.
std::vector<uint8_t> PatternedHeader(double dataCode)
{
    std::vector<uint8_t> header = test::NoiseBytes(SCAN_INFO_BLOCK_BYTES, 41);
    const std::vector<uint8_t> fields = test::CartesianHeader(kNx, kNy, kNz, dataCode);
    for (const size_t offset :
         {size_t{INFO_GRID_FLAG}, size_t{INFO_GEOMETRY_CODE}, size_t{INFO_DATA_CODE},
          size_t{INFO_EXTENT_X}, size_t{INFO_EXTENT_Y}, size_t{INFO_EXTENT_Z},
          size_t{INFO_SLICE_BYTES}, size_t{INFO_VOXEL_COUNT}, kHeaderAcquisitionCode}) {
        std::copy_n(fields.begin() + static_cast<ptrdiff_t>(offset), 8,
                    header.begin() + static_cast<ptrdiff_t>(offset));
    }
    return header;
}

// The header as the save writes it: marker 170, the mode, no slices and no
// pictures (the document has none), picture size 200 x 200, the slice
// fields and the picture set kind of a fresh document.
std::vector<uint8_t> SavedHeader(std::vector<uint8_t> header, int32_t mode)
{
    ScanInfoBlock block;
    block.CopyFrom(header.data());
    block.WriteDouble(INFO_FORMAT_MARKER, 170.0);
    block.WriteDouble(INFO_SAVE_MODE, mode);
    block.WriteDouble(INFO_SLICE_COUNT, 0.0);
    block.WriteDouble(INFO_PICTURE_COUNT, 0.0);
    block.WriteDouble(INFO_PICTURE_WIDTH, 200.0);
    block.WriteDouble(INFO_PICTURE_HEIGHT, 200.0);
    block.WriteDouble(INFO_SLICE_VALUE, 0.0);
    block.WriteDouble(INFO_SLICE_ROWS, 0.0);
    block.WriteDouble(INFO_SLICE_ROW_BYTES, 0.0);
    block.WriteDouble(INFO_PICTURE_SET_KIND, 100.0);
    block.CopyTo(header.data());
    return header;
}

struct BytesCase {
    const char* Name;
    double DataCode;
    int32_t Mode;
    // Voxel buffers in the file.
    int32_t Buffers;
};

TEST(QdrSaveBytesTest, SmallCartesianVolumes)
{
    const std::vector<BytesCase> cases{
        {"grey, mode 30", 50.0, SAVE_MODE_VOLUME, 1},
        {"grey, mode 31 without pictures", 50.0, SAVE_MODE_PICTURES, 1},
        {"grey and colour: voxels 1 and 2 only", 51.0, SAVE_MODE_VOLUME, 2},
        {"grey and signed colour", 52.0, SAVE_MODE_ALL, 3},
    };
    for (const BytesCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const test::ScratchFolder folder;
        const std::vector<uint8_t> header = PatternedHeader(testCase.DataCode);
        const std::vector<uint8_t> user = test::PlainUserBlock(0.0, 42);
        VolumeDocument document;
        test::FillDocument(document, header, user, 43);
        // A third buffer the data code does not name is not written.
        if (testCase.Buffers < 3) {
            ASSERT_EQ(document.AdoptVoxelBuffer(3, test::NoiseBytes(kVoxels, 44)), ERR_OK);
        }
        const std::string path = folder.File("small.qdr");
        ASSERT_EQ(VolumeFiles::Save(document, path.c_str(), testCase.Mode), ERR_OK);

        const std::vector<uint8_t> savedHeader = SavedHeader(header, testCase.Mode);
        ByteWriter expected;
        expected.U32(static_cast<uint32_t>(2 + testCase.Buffers)).U32(0x0001).U32(0x0010);
        for (int32_t buffer = 0; buffer < testCase.Buffers; ++buffer) {
            expected.U32(0x0200 + 0x10 * static_cast<uint32_t>(buffer));
        }
        expected.Bytes(savedHeader).Bytes(user);
        const std::array<const uint8_t*, 3> voxels{
            document.GetVoxelBuffer1(), document.GetVoxelBuffer2(), document.GetVoxelBuffer3()};
        for (int32_t buffer = 0; buffer < testCase.Buffers; ++buffer) {
            expected.F64(static_cast<double>(kVoxels))
                .Bytes({voxels[static_cast<size_t>(buffer)], kVoxels});
        }
        EXPECT_EQ(test::ReadWholeFile(path), expected.Data());
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"small.qdr"}));

        std::vector<uint8_t> documentHeader(SCAN_INFO_BLOCK_BYTES);
        ASSERT_EQ(document.GetInfoBlock(documentHeader.data()), ERR_OK);
        EXPECT_EQ(documentHeader, savedHeader);
        int32_t slices[5] = {};
        ASSERT_EQ(document.GetSliceHeader(slices), ERR_OK);
        EXPECT_EQ(slices[0], testCase.Mode);
    }
}

TEST(QdrSaveBytesTest, AcquisitionGridWritesExactlyTheCountedAngles)
{
    // 3 lines and 2 frames in the header; the document's frame table is one
    // entry long.
    const test::ScratchFolder folder;
    const std::vector<uint8_t> header = test::AcquisitionHeader(4, 3, 2, 50.0);
    VolumeDocument document;
    test::FillDocument(document, header, test::PlainUserBlock(0.0, 45), 46);
    const std::vector<double> lines{1.25, 1.5, 1.75};
    const std::vector<double> frames{0.5, 0.75, 1.0};
    ASSERT_EQ(document.SetAngleTable(0, 3, lines.data()), ERR_OK);
    ASSERT_EQ(document.SetAngleTable(1, 3, frames.data()), ERR_OK);
    const std::string path = folder.File("fan.qdr");
    ASSERT_EQ(VolumeFiles::Save(document, path.c_str(), SAVE_MODE_VOLUME), ERR_OK);

    const std::vector<uint8_t> file = test::ReadWholeFile(path);
    const size_t angles = 4 + 4 * 4 + SCAN_INFO_BLOCK_BYTES + USER_INFO_BLOCK_BYTES;
    ASSERT_EQ(file.size(), angles + 8 * 7 + 8 + 24);
    EXPECT_EQ((std::vector<uint8_t>(file.begin(), file.begin() + 20)),
              ByteWriter().U32(4).U32(0x0001).U32(0x0010).U32(0x0100).U32(0x0200).Take());
    EXPECT_EQ((std::vector<uint8_t>(file.begin() + static_cast<ptrdiff_t>(angles),
                                    file.begin() + static_cast<ptrdiff_t>(angles + 56))),
              ByteWriter().F64(3).F64(1.25).F64(1.5).F64(1.75).F64(2).F64(0.5).F64(0.75).Take());
}

// A table shorter than its count would be padded to a table the loader
// refuses: the save refuses it first and writes nothing.
TEST(QdrSaveBytesTest, AnAngleTableShorterThanItsCountIsRefused)
{
    const test::ScratchFolder folder;
    VolumeDocument document;
    test::FillDocument(document, test::AcquisitionHeader(4, 3, 2, 50.0),
                       test::PlainUserBlock(0.0, 45), 46);
    const std::vector<double> lines{1.25, 1.5};
    const std::vector<double> frames{0.5, 0.75};
    ASSERT_EQ(document.SetAngleTable(0, 2, lines.data()), ERR_OK);
    ASSERT_EQ(document.SetAngleTable(1, 2, frames.data()), ERR_OK);
    EXPECT_EQ(VolumeFiles::Save(document, folder.File("fan.qdr").c_str(), SAVE_MODE_VOLUME),
              ERR_BAD_SIZE);
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace quadrel
