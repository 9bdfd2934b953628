// VolumeDocument::Export: a chunked file from the caller's header, user
// block and voxels with the document's slice and picture tables. The mode
// decides which header fields come from the document; a document loaded
// from a file keeps its own mode. The document itself changes only in its
// save mode, and only on success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/InfoBlock.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel {
namespace {

// The size in bytes of one voxel buffer for the 4 x 3 x 2 headers given to Export. The exporting
// document is 5 x 5 x 5, so extents taken from the wrong header would not match.
constexpr size_t kVoxels = 4 * 3 * 2;

std::vector<uint8_t> HeaderOf(const VolumeDocument& document)
{
    // GetInfoBlock fills a buffer supplied by the caller, which has to hold the whole block.
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES);
    EXPECT_EQ(document.GetInfoBlock(header.data()), ERR_OK);
    return header;
}

// The exporting document: its own header (patterned, with picture values
// and slice areas), two slices and one picture per table.
void BuildDocument(VolumeDocument& document)
{
    // Noise fills the header so that a field taken from the wrong source shows up in a comparison
    // of bytes.
    std::vector<uint8_t> header = test::NoiseBytes(SCAN_INFO_BLOCK_BYTES, 1);
    const std::vector<uint8_t> fields = test::CartesianHeader(5, 5, 5, 50.0);
    // Noise would give meaningless doubles in the fields that have to be valid, so these
    // eight-byte values are replaced by those of a proper Cartesian header.
    for (const size_t offset : {0u, 8u, 16u, 32u, 248u, 256u, 264u, 11104u, 11144u, 11152u}) {
        std::copy_n(fields.begin() + offset, 8, header.begin() + offset);
    }
    test::FillDocument(document, header, test::PlainUserBlock(0.0, 2), 3);
    // Two slices of 2 rows with 3 bytes each, which is why each slice adopted below has 6 bytes.
    // The 6 in the middle is the slice value that mode 32 writes to the header.
    document.SetSlicing({SAVE_MODE_VOLUME, 2, 6, 2, 3});
    // A failing ASSERT here leaves only this function; the calling test goes on with a half-built
    // document.
    ASSERT_EQ(document.Slices().Adopt(0, 6, 6, test::NoiseBytes(6, 4)), ERR_OK);
    ASSERT_EQ(document.Slices().Adopt(1, 6, 6, test::NoiseBytes(6, 5)), ERR_OK);
    // One picture and set kind 2, the kind for which all four tables are written. Each table gets
    // its own seed, so their contents differ.
    document.SetPictureFields(1, 2);
    for (size_t table = 0; table < 4; ++table) {
        ASSERT_EQ(document.Pictures()[table].Adopt(0, 9, 9, test::NoiseBytes(9, 6 + table)),
                  ERR_OK);
    }
}

// Slices and Pictures tell which tables the exported file must hold, though the document always
// has both.
struct ExportCase {
    const char* Name;
    int32_t Mode;
    bool Slices;
    bool Pictures;
};

TEST(QdrExportTest, ModeDecidesTheFieldsAndTables)
{
    // Mode 7 is not refused: it is stored as given, and the file gets neither table.
    const std::vector<ExportCase> cases{
        {"mode 30", SAVE_MODE_VOLUME, false, false},
        {"mode 31", SAVE_MODE_PICTURES, false, true},
        {"mode 32", SAVE_MODE_SLICES, true, false},
        {"mode 33", SAVE_MODE_ALL, true, true},
        {"any other mode", 7, false, false},
    };
    for (const ExportCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const test::ScratchFolder folder;
        // The export changes the document's save mode, so every case builds its own document.
        VolumeDocument document;
        BuildDocument(document);
        const std::vector<uint8_t> ownHeader = HeaderOf(document);
        // With code 51 both the grey and the colour buffer are required; with code 50, used
        // further down, grey alone is enough.
        const std::vector<uint8_t> given = test::CartesianHeader(4, 3, 2, 51.0);
        const std::vector<uint8_t> user = test::PlainUserBlock(0.0, 20);
        const std::vector<uint8_t> grey = test::NoiseBytes(kVoxels, 21);
        const std::vector<uint8_t> colour = test::NoiseBytes(kVoxels, 22);
        const std::string path = folder.File("export.qdr");
        ASSERT_EQ(VolumeFiles::Export(document, path.c_str(), testCase.Mode, given.data(),
                                      user.data(), grey.data(), colour.data(), nullptr),
                  ERR_OK);
        EXPECT_EQ(HeaderOf(document), ownHeader);
        EXPECT_EQ(document.Slicing().SaveMode, testCase.Mode);

        // The header as the mode prepares it, from the given one.
        ScanInfoBlock expected;
        // The expected header starts from the caller's block, and only the fields the mode owns
        // are overwritten.
        expected.CopyFrom(given.data());
        ScanInfoBlock own;
        own.CopyFrom(ownHeader.data());
        expected.WriteDouble(INFO_SAVE_MODE, testCase.Mode);
        // The counts must agree with the tables really written, so they become 0 for a table left
        // out even though the document holds 2 slices and 1 picture.
        expected.WriteDouble(INFO_SLICE_COUNT, testCase.Slices ? 2.0 : 0.0);
        expected.WriteDouble(INFO_PICTURE_COUNT, testCase.Pictures ? 1.0 : 0.0);
        // Only mode 31 brings in the picture fields, and only mode 32 the slice fields below. Mode
        // 33 writes both tables yet sets nothing beyond the mode and the two counts, so the rest
        // stays as the caller gave it.
        if (testCase.Mode == SAVE_MODE_PICTURES) {
            expected.WriteDouble(INFO_PICTURE_SET_KIND, 2.0);
            expected.WriteDouble(INFO_PICTURE_WIDTH, 200.0);
            expected.WriteDouble(INFO_PICTURE_HEIGHT, 200.0);
            expected.WriteBytes(INFO_PICTURE_VALUES, {own.Bytes() + INFO_PICTURE_VALUES, 40});
        }
        if (testCase.Mode == SAVE_MODE_SLICES) {
            expected.WriteDouble(INFO_SLICE_VALUE, 6.0);
            expected.WriteDouble(INFO_SLICE_ROWS, 2.0);
            expected.WriteDouble(INFO_SLICE_ROW_BYTES, 3.0);
            expected.WriteBytes(INFO_SLICE_AREA_1, {own.Bytes() + INFO_SLICE_AREA_1, 4096});
        }
        VolumeDocument loaded;
        ASSERT_EQ(VolumeFiles::Load(loaded, path.c_str()), ERR_OK);
        // Comparing the whole block also catches a field that was changed without being listed
        // above.
        EXPECT_EQ(HeaderOf(loaded), std::vector<uint8_t>(expected.Bytes(),
                                                         expected.Bytes() + SCAN_INFO_BLOCK_BYTES));
        EXPECT_TRUE(std::equal(user.begin(), user.end(), loaded.UserInfo().Bytes()));
        EXPECT_TRUE(std::equal(grey.begin(), grey.end(), loaded.GetVoxelBuffer1()));
        EXPECT_TRUE(std::equal(colour.begin(), colour.end(), loaded.GetVoxelBuffer2()));
        EXPECT_EQ(loaded.GetVoxelBuffer3(), nullptr);
        // Entry 1 is the last of the two slices, so finding it shows that the table did not end
        // after the first.
        EXPECT_EQ(loaded.Slices().Entries()[1].Data != nullptr, testCase.Slices);
        // Picture set kind 2: tables C and D go too.
        EXPECT_EQ(loaded.Pictures()[3].Entries()[0].Data != nullptr, testCase.Pictures);
        // Neither angles nor the second user block nor records.
        EXPECT_EQ(loaded.GetAngleTable(0), nullptr);
        EXPECT_TRUE(loaded.RecordBytes().empty());
    }
}

TEST(QdrExportTest, LoadedDocumentKeepsItsFilesMode)
{
    const test::ScratchFolder folder;
    VolumeDocument source;
    BuildDocument(source);
    const std::string saved = folder.File("pictures.qdr");
    // Saving and loading first gives a document that came from a file, which is what makes its
    // mode 31 outrank the mode asked for below.
    ASSERT_EQ(VolumeFiles::Save(source, saved.c_str(), SAVE_MODE_PICTURES), ERR_OK);
    VolumeDocument document;
    ASSERT_EQ(VolumeFiles::Load(document, saved.c_str()), ERR_OK);

    const std::vector<uint8_t> given = test::CartesianHeader(4, 3, 2, 50.0);
    const std::vector<uint8_t> user = test::PlainUserBlock(0.0, 30);
    const std::vector<uint8_t> grey = test::NoiseBytes(kVoxels, 31);
    const std::string path = folder.File("export.qdr");
    // Mode 32 is asked for, but the file comes out as mode 31: no slices, and the picture fields
    // of the document.
    ASSERT_EQ(VolumeFiles::Export(document, path.c_str(), SAVE_MODE_SLICES, given.data(),
                                  user.data(), grey.data(), nullptr, nullptr),
              ERR_OK);
    EXPECT_EQ(document.Slicing().SaveMode, SAVE_MODE_PICTURES);
    VolumeDocument loaded;
    ASSERT_EQ(VolumeFiles::Load(loaded, path.c_str()), ERR_OK);
    const ScanInfoBlock& header = loaded.ScanInfo();
    const ScanInfoBlock& own = document.ScanInfo();
    EXPECT_EQ(header.ReadDouble(INFO_SAVE_MODE), 31.0);
    EXPECT_EQ(header.ReadDouble(INFO_SLICE_COUNT), 0.0);
    // Offsets 80 to 104 and 112 to 151 come from the document's header.
    EXPECT_TRUE(std::equal(own.Bytes() + 80, own.Bytes() + 152, header.Bytes() + 80));
    EXPECT_EQ(loaded.PictureCount(), 1);
}

TEST(QdrExportTest, RefusalsWriteNothing)
{
    const test::ScratchFolder folder;
    VolumeDocument document;
    BuildDocument(document);
    const std::vector<uint8_t> given = test::CartesianHeader(4, 3, 2, 51.0);
    const std::vector<uint8_t> badCode = test::CartesianHeader(4, 3, 2, 49.0);
    const std::vector<uint8_t> user = test::PlainUserBlock(0.0, 40);
    const std::vector<uint8_t> grey = test::NoiseBytes(kVoxels, 41);
    const std::string path = folder.File("export.qdr");
    // Each call spoils one input and keeps the rest usable, so the code returned points to that
    // input alone.
    EXPECT_EQ(VolumeFiles::Export(document, nullptr, 30, given.data(), user.data(), grey.data(),
                                  grey.data(), nullptr),
              ERR_CANNOT_OPEN_FILE);
    EXPECT_EQ(VolumeFiles::Export(document, path.c_str(), 30, nullptr, user.data(), grey.data(),
                                  grey.data(), nullptr),
              ERR_NULL_OBJECT);
    EXPECT_EQ(VolumeFiles::Export(document, path.c_str(), 30, given.data(), nullptr, grey.data(),
                                  grey.data(), nullptr),
              ERR_NULL_OBJECT);
    EXPECT_EQ(VolumeFiles::Export(document, path.c_str(), 30, badCode.data(), user.data(),
                                  grey.data(), grey.data(), nullptr),
              ERR_BAD_RENDER_MODE);
    // The header has code 51, so the missing colour buffer is the reason for this refusal.
    EXPECT_EQ(VolumeFiles::Export(document, path.c_str(), 30, given.data(), user.data(),
                                  grey.data(), nullptr, nullptr),
              ERR_NULL_OBJECT);
    // The header rule as a load holds the file: an acquisition header needs
    // angle tables, which an exported file does not hold; a geometry code no
    // renderer exists for is refused with its code.
    const std::vector<uint8_t> fan = test::AcquisitionHeader(4, 3, 2, 50.0);
    EXPECT_EQ(VolumeFiles::Export(document, path.c_str(), 30, fan.data(), user.data(),
                                  grey.data(), nullptr, nullptr),
              ERR_NULL_OBJECT);
    // Only the geometry code differs from the block refused just before, yet the answer changes:
    // the unknown code is reported ahead of the missing angle tables.
    std::vector<uint8_t> unknown = fan;
    test::PutDouble(unknown, INFO_GEOMETRY_CODE, 5.0);
    EXPECT_EQ(VolumeFiles::Export(document, path.c_str(), 30, unknown.data(), user.data(),
                                  grey.data(), nullptr, nullptr),
              ERR_UNKNOWN_GEOMETRY);
    // An empty folder shows that neither the target nor a temporary file stays behind after a
    // refusal.
    EXPECT_TRUE(folder.Entries().empty());
    EXPECT_EQ(document.Slicing().SaveMode, SAVE_MODE_VOLUME);
}

}  // namespace
}  // namespace quadrel
