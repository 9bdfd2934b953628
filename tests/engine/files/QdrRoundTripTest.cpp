// Save, load, save again: for data codes 50 to 52, both grids, save modes 30
// to 33, plain and packed slices, grey and grey-and-colour pictures, with
// and without the second user block and contour records, the loaded
// document equals the saved one and the second file equals the first.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/document/LzoCodec.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/files/VolumeFileTestSupport.h"

namespace quadrel {
namespace {

// Builds a document holding more than most cases save, writes it, loads it into a second document
// and compares the two, then saves the loaded one and compares the files byte for byte. The save
// mode, data code, picture kind and extras value of a case decide which parts must come back and
// which must be absent. The comparison of documents tells which part differs; the comparison of
// files also covers what it does not read.
constexpr int32_t kSamples = 6;
constexpr int32_t kLines = 5;
// The three extents differ, so exchanged axes would show. They give 6 x 5 x 4 = 120 voxels, and
// lines and frames also set the lengths of the angle tables.
constexpr int32_t kFrames = 4;
constexpr int32_t kSliceRows = 16;
constexpr int32_t kSliceRowBytes = 32;
constexpr size_t kSliceBytes = kSliceRows * kSliceRowBytes;
// One byte for each point of a 200 x 200 picture.
constexpr size_t kPictureBytes = 40000;

struct RoundTripCase {
    const char* Name;
    double DataCode;
    // 0 builds a Cartesian header, 1 an acquisition header with angle tables.
    int32_t Grid;
    int32_t Mode;
    // With 2 all four picture tables are saved, otherwise the first two.
    int32_t PictureKind;
    // Passed into the user block; 1.0 makes the save include the second user block and the
    // records.
    double Extras;
};

std::vector<uint8_t> Header(const VolumeDocument& document)
{
    std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
    // only in a void function.
    EXPECT_EQ(document.GetInfoBlock(block.data()), ERR_OK);
    return block;
}

std::vector<uint8_t> User(const VolumeDocument& document, bool second)
{
    std::vector<uint8_t> block(USER_INFO_BLOCK_BYTES);
    EXPECT_EQ(second ? document.GetUser2Info(block.data()) : document.GetUserInfo(block.data()),
              ERR_OK);
    return block;
}

// A missing table becomes an empty vector, so a grid without angles can be compared like the
// others.
std::vector<double> Angles(const VolumeDocument& document, int32_t index)
{
    const double* table = document.GetAngleTable(index);
    return table == nullptr ? std::vector<double>{}
                            : std::vector<double>(table, table + document.GetAngleTableSize(index));
}

// Gives the unpacked image whether the slice is stored plain or packed, which lets slices be
// compared across both forms.
std::vector<uint8_t> SliceImage(const VolumeDocument& document, int32_t index)
{
    std::vector<uint8_t> image(kSliceBytes, 0xEE);
    EXPECT_EQ(document.GetSliceImage(index, image.data()), ERR_OK);
    return image;
}

// Slices, pictures, second user block and records are set in every case, even where the case does
// not save them. Their absence after loading then shows that the save left them out.
void BuildDocument(const RoundTripCase& testCase, VolumeDocument& document)
{
    const std::vector<uint8_t> header =
        testCase.Grid == 0 ? test::CartesianHeader(kSamples, kLines, kFrames, testCase.DataCode)
                           : test::AcquisitionHeader(kSamples, kLines, kFrames, testCase.DataCode);
    test::FillDocument(document, header, test::PlainUserBlock(testCase.Extras, 51), 52);
    ASSERT_EQ(document.SetUser2Info(test::NoiseBytes(USER_INFO_BLOCK_BYTES, 53).data()), ERR_OK);
    ASSERT_EQ(document.SetRecords(3, test::NoiseBytes(48, 54).data()), ERR_OK);
    // The table lengths must equal the header's lines and frames, since the save refuses a shorter
    // table. SetAngleTable gets a bare pointer, so each vector must hold as many values as the
    // count says.
    if (testCase.Grid == 1) {
        const std::vector<double> lines{1.2, 1.3, 1.4, 1.5, 1.6};
        const std::vector<double> frames{0.9, 1.1, 1.3, 1.5};
        ASSERT_EQ(document.SetAngleTable(0, kLines, lines.data()), ERR_OK);
        ASSERT_EQ(document.SetAngleTable(1, kFrames, frames.data()), ERR_OK);
    }
    // Three slices: plain noise (stays plain), plain runs (packed by the
    // save) and already packed runs (written as they are).
    document.SetSlicing({SAVE_MODE_VOLUME, 3, 7, kSliceRows, kSliceRowBytes});
    ASSERT_EQ(document.Slices().Adopt(0, kSliceBytes, kSliceBytes,
                                      test::NoiseBytes(kSliceBytes, 55)),
              ERR_OK);
    ASSERT_EQ(document.Slices().Adopt(1, kSliceBytes, kSliceBytes, test::RunBytes(kSliceBytes, 56)),
              ERR_OK);
    LzoCodec codec;
    std::vector<uint8_t> packed;
    ASSERT_TRUE(codec.Pack(test::RunBytes(kSliceBytes, 57), packed));
    // A stored length below the unpacked 512 is the only sign given to Adopt that this block is
    // packed.
    const auto packedLength = static_cast<double>(packed.size());
    ASSERT_EQ(document.Slices().Adopt(2, packedLength, kSliceBytes, packed), ERR_OK);
    // Two pictures per table.
    document.SetPictureFields(2, testCase.PictureKind);
    for (size_t table = 0; table < 4; ++table) {
        for (size_t index = 0; index < 2; ++index) {
            // Runs shrink when packed and noise does not, so each table tests both ways of storing
            // a picture.
            std::vector<uint8_t> picture =
                index == 0 ? test::RunBytes(kPictureBytes, static_cast<uint32_t>(60 + table))
                           : test::NoiseBytes(kPictureBytes, static_cast<uint32_t>(70 + table));
            ASSERT_EQ(document.Pictures()[table].Adopt(index, kPictureBytes, kPictureBytes,
                                                       std::move(picture)),
                      ERR_OK);
        }
    }
}

void ExpectSameDocument(const RoundTripCase& testCase, const VolumeDocument& saved,
                        const VolumeDocument& loaded)
{
    EXPECT_TRUE(loaded.IsLoadedFromFile());
    EXPECT_FALSE(loaded.IsScannerFile());
    // Holds only because the save also writes its header fields, such as the mode, into the saved
    // document.
    EXPECT_EQ(Header(loaded), Header(saved));
    EXPECT_EQ(User(loaded, false), User(saved, false));
    const bool extras = testCase.Extras == 1.0;
    // Without extras the second block still reads with ERR_OK, but as zeros.
    EXPECT_EQ(User(loaded, true),
              extras ? User(saved, true) : std::vector<uint8_t>(USER_INFO_BLOCK_BYTES, 0));
    EXPECT_EQ(loaded.RecordBytes().size(), extras ? saved.RecordBytes().size() : 0u);
    if (extras) {
        EXPECT_TRUE(std::equal(saved.RecordBytes().begin(), saved.RecordBytes().end(),
                               loaded.RecordBytes().begin()));
    }

    const size_t voxels = kSamples * kLines * kFrames;
    // Codes 50, 51 and 52 stand for one, two and three voxel buffers.
    const int32_t buffers = testCase.DataCode == 52.0 ? 3 : testCase.DataCode == 51.0 ? 2 : 1;
    const std::array<const uint8_t*, 3> savedVoxels{
        saved.GetVoxelBuffer1(), saved.GetVoxelBuffer2(), saved.GetVoxelBuffer3()};
    const std::array<const uint8_t*, 3> loadedVoxels{
        loaded.GetVoxelBuffer1(), loaded.GetVoxelBuffer2(), loaded.GetVoxelBuffer3()};
    for (size_t buffer = 0; buffer < 3; ++buffer) {
        SCOPED_TRACE(buffer);
        if (static_cast<int32_t>(buffer) >= buffers) {
            EXPECT_EQ(loadedVoxels[buffer], nullptr);
            continue;
        }
        // OwnedVoxelBytes counts buffers from 1, the arrays here from 0. ASSERT ends the
        // comparison on a wrong size, before std::equal would read a short buffer.
        ASSERT_EQ(loaded.OwnedVoxelBytes(static_cast<int32_t>(buffer) + 1), voxels);
        EXPECT_TRUE(std::equal(savedVoxels[buffer], savedVoxels[buffer] + voxels,
                               loadedVoxels[buffer]));
    }
    EXPECT_EQ(Angles(loaded, 0), testCase.Grid == 1 ? Angles(saved, 0) : std::vector<double>{});
    EXPECT_EQ(Angles(loaded, 1), testCase.Grid == 1 ? Angles(saved, 1) : std::vector<double>{});

    const bool slices = testCase.Mode == SAVE_MODE_SLICES || testCase.Mode == SAVE_MODE_ALL;
    EXPECT_EQ(loaded.Slicing().Count, slices ? 3 : 0);
    if (slices) {
        EXPECT_EQ(loaded.Slicing().Value, 7);
        EXPECT_EQ(loaded.Slicing().Rows, kSliceRows);
        EXPECT_EQ(loaded.Slicing().RowBytes, kSliceRowBytes);
        // Compared as images because slice 1 was adopted plain and is packed by the save, so the
        // stored bytes need not agree.
        for (int32_t index = 0; index < 3; ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(SliceImage(loaded, index), SliceImage(saved, index));
        }
        // The packed slice came back byte for byte.
        const PackedBlock& original = saved.Slices().Entries()[2];
        const PackedBlock& back = loaded.Slices().Entries()[2];
        // The length has to agree first, as it bounds the byte comparison that follows.
        ASSERT_EQ(back.StoredLength, original.StoredLength);
        EXPECT_TRUE(std::equal(original.Data,
                               original.Data + static_cast<size_t>(original.StoredLength),
                               back.Data));
    }

    const bool pictures = testCase.Mode == SAVE_MODE_PICTURES || testCase.Mode == SAVE_MODE_ALL;
    EXPECT_EQ(loaded.PictureCount(), pictures ? 2 : 0);
    // In the case with all parts and picture kind 0 this gives 2: tables 0 and 1 are compared, and
    // tables 2 and 3 must have no data.
    const size_t tables = !pictures ? 0 : testCase.PictureKind == 2 ? 4 : 2;
    for (size_t table = 0; table < 4; ++table) {
        for (size_t index = 0; index < 2; ++index) {
            // 31 in a failure message means table 3, picture 1.
            SCOPED_TRACE(table * 10 + index);
            const PackedBlock& back = loaded.Pictures()[table].Entries()[index];
            if (table >= tables) {
                EXPECT_EQ(back.Data, nullptr);
                continue;
            }
            const PackedBlock& original = saved.Pictures()[table].Entries()[index];
            ASSERT_EQ(back.UnpackedLength, static_cast<double>(kPictureBytes));
            // Reads all 40000 bytes from the loaded picture even where its stored length is
            // smaller: pictures are unpacked by the load, unlike slice 2, which stays packed.
            EXPECT_TRUE(std::equal(original.Data, original.Data + kPictureBytes, back.Data));
            // The runs were stored packed, the noise plain.
            EXPECT_EQ(back.StoredLength < back.UnpackedLength, index == 0);
        }
    }
}

TEST(QdrRoundTripTest, LoadedDocumentEqualsTheSavedOneAndSavesTheSameBytes)
{
    const std::vector<RoundTripCase> cases{
        {"grey Cartesian, volume only", 50.0, 0, SAVE_MODE_VOLUME, 0, 0.0},
        {"grey Cartesian, pictures", 50.0, 0, SAVE_MODE_PICTURES, 0, 0.0},
        {"grey and colour, slices", 51.0, 0, SAVE_MODE_SLICES, 2, 0.0},
        {"grey and signed colour, all", 52.0, 0, SAVE_MODE_ALL, 2, 1.0},
        {"acquisition grid with angles, all", 50.0, 1, SAVE_MODE_ALL, 0, 1.0},
        {"acquisition grid, colour pictures", 51.0, 1, SAVE_MODE_PICTURES, 2, 0.0},
        {"acquisition grid, signed colour, slices", 52.0, 1, SAVE_MODE_SLICES, 0, 1.0},
    };
    for (const RoundTripCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const test::ScratchFolder folder;
        VolumeDocument saved;
        BuildDocument(testCase, saved);
        const std::string first = folder.File("first.qdr");
        ASSERT_EQ(VolumeFiles::Save(saved, first.c_str(), testCase.Mode), ERR_OK);

        VolumeDocument loaded;
        ASSERT_EQ(VolumeFiles::Load(loaded, first.c_str()), ERR_OK);
        // Compared before the second save, which would write header fields into the loaded
        // document and could hide a difference.
        ExpectSameDocument(testCase, saved, loaded);

        const std::string second = folder.File("second.qdr");
        // The same mode again, since the mode is part of the header and another one would change
        // the bytes.
        ASSERT_EQ(VolumeFiles::Save(loaded, second.c_str(), testCase.Mode), ERR_OK);
        // Equal files also require that blocks unpacked by the load are packed again to the same
        // bytes.
        EXPECT_EQ(test::ReadWholeFile(second), test::ReadWholeFile(first));
    }
}

}  // namespace
}  // namespace quadrel
