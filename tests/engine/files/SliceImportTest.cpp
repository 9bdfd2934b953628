// The lighter loader ImportSlices on both kinds of file, and slice images
// read back with GetSliceImage: plain, packed, and turned bottom-up for a
// scanner file, with every refused index and size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/LzoCodec.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel {
namespace {

using volumegen::ByteWriter;
using volumegen::ScannerFileWriter;

// The image size used throughout these tests: 8 rows of 64 bytes, 512 bytes in total.
// GetSliceImage writes into a buffer of this size, so the slice fields set in the tests have to
// agree with it.
constexpr int32_t kRows = 8;
constexpr int32_t kRowBytes = 64;
constexpr size_t kImageBytes = kRows * kRowBytes;

// The buffer is filled with 0xEE beforehand, so an image that was not written, or only in part,
// differs from the expected bytes.
std::vector<uint8_t> Image(const VolumeDocument& document, int32_t index)
{
    std::vector<uint8_t> image(kImageBytes, 0xEE);
    EXPECT_EQ(document.GetSliceImage(index, image.data()), ERR_OK);
    return image;
}

// Reverses the order of the rows and leaves the bytes within a row alone: row 0 moves to row 7,
// from byte 0 to byte 448. The image must have kImageBytes bytes, since the row count is fixed.
std::vector<uint8_t> UpsideDown(const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> turned(image.size());
    for (size_t row = 0; row < kRows; ++row) {
        std::copy_n(image.begin() + static_cast<ptrdiff_t>(row * kRowBytes), kRowBytes,
                    turned.begin() + static_cast<ptrdiff_t>((kRows - 1 - row) * kRowBytes));
    }
    return turned;
}

std::vector<uint8_t> HeaderOf(const VolumeDocument& document)
{
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES);
    EXPECT_EQ(document.GetInfoBlock(header.data()), ERR_OK);
    return header;
}

// A document whose header, user block and voxels an import must not touch.
void FillTarget(VolumeDocument& document)
{
    // The first test builds the user block again with the same arguments, 0.0 and 1, to check that
    // it survived the import. A change here has to be made there too.
    test::FillDocument(document, test::CartesianHeader(3, 3, 3, 50.0),
                       test::PlainUserBlock(0.0, 1), 2);
}

TEST(SliceImportTest, ChunkedFileGivesHeaderAndSlices)
{
    const test::ScratchFolder folder;
    const std::vector<uint8_t> plain = test::NoiseBytes(kImageBytes, 3);
    const std::vector<uint8_t> runs = test::RunBytes(kImageBytes, 4);
    VolumeDocument source;
    test::FillDocument(source, test::CartesianHeader(4, 4, 4, 51.0), test::PlainUserBlock(0.0, 5),
                       6);
    // The document is set to SAVE_MODE_VOLUME on purpose. The file is saved with SAVE_MODE_SLICES,
    // and that is the mode the import must report, so the argument of Save counts and not the mode
    // held by the source.
    source.SetSlicing({SAVE_MODE_VOLUME, 2, 11, kRows, kRowBytes});
    ASSERT_EQ(source.Slices().Adopt(0, kImageBytes, kImageBytes, plain), ERR_OK);
    ASSERT_EQ(source.Slices().Adopt(1, kImageBytes, kImageBytes, runs), ERR_OK);
    const std::string path = folder.File("slices.qdr");
    ASSERT_EQ(VolumeFiles::Save(source, path.c_str(), SAVE_MODE_SLICES), ERR_OK);

    VolumeDocument document;
    FillTarget(document);
    // The address is kept, not the contents: the import must leave the buffer itself in place, so
    // a pointer held from before stays usable.
    const uint8_t* voxels = document.GetVoxelBuffer1();
    const std::vector<uint8_t> user = test::PlainUserBlock(0.0, 1);
    ASSERT_EQ(VolumeFiles::ImportSlices(document, path.c_str()), ERR_OK);
    // The header is the one part besides the slices that a chunked file replaces. The target began
    // with a 3 x 3 x 3 header and must now have the one of the source.
    EXPECT_EQ(HeaderOf(document), HeaderOf(source));
    int32_t fields[5] = {};
    ASSERT_EQ(document.GetSliceHeader(fields), ERR_OK);
    EXPECT_EQ((std::vector<int32_t>(fields, fields + 5)),
              (std::vector<int32_t>{SAVE_MODE_SLICES, 2, 11, kRows, kRowBytes}));
    EXPECT_EQ(Image(document, 0), plain);
    EXPECT_EQ(Image(document, 1), runs);
    // The second image was stored packed and stays packed until asked for.
    EXPECT_LT(document.Slices().Entries()[1].StoredLength, static_cast<double>(kImageBytes));
    EXPECT_EQ(document.GetVoxelBuffer1(), voxels);
    EXPECT_TRUE(std::equal(user.begin(), user.end(), document.UserInfo().Bytes()));
    EXPECT_TRUE(document.IsLoadedFromFile());
    EXPECT_FALSE(document.IsScannerFile());

    // A file saved without slices leaves none and save mode 30.
    const std::string volumeOnly = folder.File("volume.qdr");
    ASSERT_EQ(VolumeFiles::Save(source, volumeOnly.c_str(), SAVE_MODE_VOLUME), ERR_OK);
    // The import goes into the document that already holds two slices. They have to disappear,
    // although the new file brings none to replace them.
    ASSERT_EQ(VolumeFiles::ImportSlices(document, volumeOnly.c_str()), ERR_OK);
    ASSERT_EQ(document.GetSliceHeader(fields), ERR_OK);
    EXPECT_EQ(fields[0], SAVE_MODE_VOLUME);
    EXPECT_EQ(fields[1], 0);
    EXPECT_EQ(document.GetSliceImage(0, std::vector<uint8_t>(kImageBytes).data()),
              ERR_NO_SLICE_DATA);
}

std::vector<uint8_t> ScannerSlices(const std::vector<uint8_t>& plain,
                                   const std::vector<uint8_t>& runs)
{
    // The voxel block is there to be passed over: only the first extent is set, and 50 bytes do
    // not fit it, so interpreting the block would fail the load. The row count is negative to show
    // that its sign is dropped. The first slice record is plain and the second is packed.
    return ScannerFileWriter()
        .TagI16(0xC000, 1, 2)
        .Tag(0xD000, 1, test::NoiseBytes(50, 7))
        .TagI16(0xE800, 1, 2)
        .TagI16(0xE800, 2, 9)
        .TagI16(0xE800, 3, -kRows)
        .TagI16(0xE800, 4, kRowBytes)
        .Tag(0xEC00, 1,
             ByteWriter()
                 .Bytes(ScannerFileWriter::SliceRecord(plain, false))
                 .Bytes(ScannerFileWriter::SliceRecord(runs, true))
                 .Take())
        .Bytes();
}

TEST(SliceImportTest, ScannerFileGivesSlicesTurnedBottomUp)
{
    const test::ScratchFolder folder;
    const std::vector<uint8_t> plain = test::NoiseBytes(kImageBytes, 8);
    const std::vector<uint8_t> runs = test::RunBytes(kImageBytes, 9);
    const std::string path = folder.File("slices.vol");
    test::WriteWholeFile(path, ScannerSlices(plain, runs));

    VolumeDocument document;
    FillTarget(document);
    const std::vector<uint8_t> header = HeaderOf(document);
    ASSERT_EQ(VolumeFiles::ImportSlices(document, path.c_str()), ERR_OK);
    // Unlike a chunked file, a scanner file leaves the header of the document as it was.
    EXPECT_EQ(HeaderOf(document), header);
    int32_t fields[5] = {};
    ASSERT_EQ(document.GetSliceHeader(fields), ERR_OK);
    EXPECT_EQ((std::vector<int32_t>(fields, fields + 5)),
              (std::vector<int32_t>{SAVE_MODE_SLICES, 2, 9, kRows, kRowBytes}));
    EXPECT_TRUE(document.IsScannerFile());
    // ScannerSlices adds seven tags; the expected count is one higher.
    EXPECT_EQ(document.TagCount(), 8u);
    // The images are turned when read from a scanner file, whether the record was stored plain or
    // packed. A packed one has to be unpacked first, as rows cannot be exchanged in the packed
    // stream.
    EXPECT_EQ(Image(document, 0), UpsideDown(plain));
    EXPECT_EQ(Image(document, 1), UpsideDown(runs));

    // Without the signature nothing is read: no slices, save mode 30.
    const std::string unsigned_ = folder.File("plain.vol");
    test::WriteWholeFile(unsigned_, test::NoiseBytes(100, 10));
    // A missing signature counts as success, not as an error, and so it clears the two slices
    // imported above. A failed import would keep them.
    ASSERT_EQ(VolumeFiles::ImportSlices(document, unsigned_.c_str()), ERR_OK);
    ASSERT_EQ(document.GetSliceHeader(fields), ERR_OK);
    EXPECT_EQ(fields[0], SAVE_MODE_VOLUME);
    EXPECT_EQ(fields[1], 0);
}

TEST(SliceImportTest, FailedImportChangesNothing)
{
    const test::ScratchFolder folder;
    const std::vector<uint8_t> plain = test::NoiseBytes(kImageBytes, 11);
    const std::vector<uint8_t> runs = test::RunBytes(kImageBytes, 12);
    const std::string good = folder.File("good.vol");
    test::WriteWholeFile(good, ScannerSlices(plain, runs));
    std::vector<uint8_t> bytes = ScannerSlices(plain, runs);
    // Dropping the last 9 bytes leaves a file that starts correctly and breaks off near its end,
    // so the failure comes after most of the content has been read.
    bytes.resize(bytes.size() - 9);
    const std::string cut = folder.File("cut.vol");
    test::WriteWholeFile(cut, bytes);
    const std::string badCount = folder.File("count.vol");
    test::WriteWholeFile(badCount, ScannerFileWriter().TagI16(0xE800, 1, 300).Bytes());
    const std::string shortQdr = folder.File("short.qdr");
    test::WriteWholeFile(shortQdr, ByteWriter().U32(2).U32(1).Take());

    VolumeDocument document;
    // The document first gets two valid slices, so that a failed import has something it could
    // damage.
    ASSERT_EQ(VolumeFiles::ImportSlices(document, good.c_str()), ERR_OK);
    struct ImportCase {
        std::string Path;
        uint32_t Result;
    };
    const std::vector<ImportCase> cases{{cut, ERR_LOAD_FAILED},
                                        {badCount, ERR_LOAD_FAILED},
                                        {shortQdr, ERR_LOAD_FAILED},
                                        {folder.File("missing.vol"), ERR_CANNOT_OPEN_FILE}};
    // The same document goes through all the cases. The old slices must be readable after each
    // one, so an import may replace them only once the whole file has been read successfully. A
    // missing file has its own code, and the three damaged ones share ERR_LOAD_FAILED.
    for (const ImportCase& testCase : cases) {
        SCOPED_TRACE(testCase.Path);
        EXPECT_EQ(VolumeFiles::ImportSlices(document, testCase.Path.c_str()), testCase.Result);
        EXPECT_EQ(document.Slicing().Count, 2);
        EXPECT_EQ(Image(document, 1), UpsideDown(runs));
    }
}

TEST(SliceImportTest, SliceImageRefusals)
{
    VolumeDocument document;
    std::vector<uint8_t> out(kImageBytes, 0xEE);
    // Without slices the answer is ERR_NO_SLICE_DATA, even for index 0, and not ERR_BAD_INDEX.
    EXPECT_EQ(document.GetSliceImage(0, out.data()), ERR_NO_SLICE_DATA);

    // Three slices are announced but only entries 0 and 1 are filled below. Entry 2 is thus a
    // valid index without data, and index 3 is the first one outside.
    document.SetSlicing({SAVE_MODE_SLICES, 3, 0, kRows, kRowBytes});
    LzoCodec codec;
    std::vector<uint8_t> packed;
    // One byte more than the buffer takes: 513 instead of 8 x 64 = 512. The stream itself is
    // valid, so the refusal comes from the size alone.
    ASSERT_TRUE(codec.Pack(test::RunBytes(kImageBytes + 1, 13), packed));
    ASSERT_EQ(document.Slices().Adopt(0, static_cast<double>(packed.size()), kImageBytes + 1,
                                      packed),
              ERR_OK);
    // Three bytes that claim to unpack to four. They are no valid stream, so the error appears
    // only when the image is asked for and not when the entry is adopted.
    ASSERT_EQ(document.Slices().Adopt(1, 3, 4, {1, 2, 3}), ERR_OK);
    struct RefusedCase {
        const char* Name;
        int32_t Index;
        uint8_t* Out;
        uint32_t Result;
    };
    // The null case uses index 0, whose image is also too large, and expects ERR_NULL_OBJECT: the
    // pointer is checked before the image is looked at.
    const std::vector<RefusedCase> cases{
        {"index -1", -1, out.data(), ERR_BAD_INDEX},
        {"index 3 of 3", 3, out.data(), ERR_BAD_INDEX},
        {"null out", 0, nullptr, ERR_NULL_OBJECT},
        {"image larger than rows x row bytes", 0, out.data(), ERR_IO},
        {"stream that does not unpack", 1, out.data(), ERR_IO},
        {"entry without data", 2, out.data(), ERR_NO_SLICE_DATA},
    };
    for (const RefusedCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        EXPECT_EQ(document.GetSliceImage(testCase.Index, testCase.Out), testCase.Result);
    }
    // Nothing was written for the image too large.
    out.assign(kImageBytes, 0xEE);
    EXPECT_EQ(document.GetSliceImage(0, out.data()), ERR_IO);
    EXPECT_EQ(out, std::vector<uint8_t>(kImageBytes, 0xEE));
}

}  // namespace
}  // namespace quadrel
