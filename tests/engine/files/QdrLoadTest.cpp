// Loading the engine's chunked file: the format chosen by the last three
// letters of the path, the checks the load applies to the header and user
// block, the directory rules, and the document checked as a whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/QdrFileWriter.h"

namespace quadrel {
namespace {

using volumegen::ByteWriter;
using volumegen::QdrFileWriter;

// Builds small chunked files in memory, loads each one and checks the returned code together with
// what the document then holds. SmallFile supplies a valid header and user block, Set overwrites
// single doubles in them, and the blocks are then joined into a file, so a patch has to be made
// before the bytes are taken. The first test writes real files, because there the path chooses the
// format; the others name the format and pass the bytes to test::LoadBytes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The payload of a voxel chunk: the count as a double, then the voxel bytes, so Voxels(8, 8) is 16
// bytes long. The count is a separate argument because the load compares it with the header.
std::vector<uint8_t> Voxels(double count, size_t bytes)
{
    return ByteWriter().F64(count).Bytes(test::NoiseBytes(bytes, 81)).Take();
}

// A 2 x 2 x 2 grey volume: information block, user block, voxels.
struct SmallFile {
    // 2 x 2 x 2 gives the 8 voxels that Bytes() writes; other extents here need another voxel
    // payload there.
    std::vector<uint8_t> Header = test::CartesianHeader(2, 2, 2, 50.0);
    std::vector<uint8_t> User = test::PlainUserBlock(0.0, 82);

    // Joins the blocks as they are at the time of the call, so a Set made afterwards is not in the
    // result. The header goes first because a voxel chunk ahead of it is refused with
    // ERR_BAD_SIZE.
    [[nodiscard]] std::vector<uint8_t> Bytes() const
    {
        return QdrFileWriter()
            .Chunk(0x0001, Header)
            .Chunk(0x0010, User)
            .Chunk(0x0200, Voxels(8, 8))
            .Bytes();
    }
};

// Encodes the value with the same ByteWriter that builds the payloads, so the patched field has
// the file's byte order. The copy neither grows the block nor checks its end: offset + 8 must not
// exceed block.size().
void Set(std::vector<uint8_t>& block, size_t offset, double value)
{
    const std::vector<uint8_t> field = ByteWriter().F64(value).Take();
    std::copy(field.begin(), field.end(), block.begin() + static_cast<ptrdiff_t>(offset));
}

TEST(QdrLoadTest, FormatIsChosenByTheLastThreeLetters)
{
    const test::ScratchFolder folder;
    const std::vector<uint8_t> bytes = SmallFile().Bytes();
    struct PathCase {
        const char* Name;
        uint32_t Result;
    };
    // The bytes are the same valid file under each name, so only the path can change the result.
    // "volumemqdr" loads without a dot, while "volume.qdrx" ends in "drx" and "volume.qd" in
    // ".qd".
    const std::vector<PathCase> cases{
        {"volume.qdr", ERR_OK},   {"volume.QDR", ERR_OK},
        {"volume.Qdr", ERR_OK},   {"volumemqdr", ERR_OK},
        // Anything else is read as a scanner file: no signature, and far too
        // short for a headerless file.
        {"volume.qdrx", ERR_LOAD_FAILED}, {"volume.qd", ERR_LOAD_FAILED},
        {"dr", ERR_LOAD_FAILED},
    };
    for (const PathCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const std::string path = folder.File(testCase.Name);
        test::WriteWholeFile(path, bytes);
        // A new document for each name, so that a load that worked cannot leave its flag set for
        // the next one.
        VolumeDocument document;
        EXPECT_EQ(VolumeFiles::Load(document, path.c_str()), testCase.Result);
        EXPECT_EQ(document.IsLoadedFromFile(), testCase.Result == ERR_OK);
    }
    VolumeDocument document;
    EXPECT_EQ(VolumeFiles::Load(document, nullptr), ERR_CANNOT_OPEN_FILE);
    EXPECT_EQ(VolumeFiles::Load(document, folder.File("missing.qdr").c_str()),
              ERR_CANNOT_OPEN_FILE);
    // A folder exists and on some systems even opens for reading, yet it has to give the same code
    // as a missing file.
    EXPECT_EQ(VolumeFiles::Load(document, folder.Path().c_str()), ERR_CANNOT_OPEN_FILE);
}

TEST(QdrLoadTest, PictureCountOutsideTheTableTurnsRecordingOff)
{
    // A NaN compares false with both limits, so it tests that the count is checked for being
    // inside the range, not just for being below or above it.
    for (const double count : {400.0, -1.0, kNaN}) {
        SCOPED_TRACE(count);
        SmallFile file;
        Set(file.Header, INFO_PICTURE_COUNT, count);
        // A kind other than 100, so that the 100 expected below shows a reset and not a value kept
        // from the file.
        Set(file.Header, INFO_PICTURE_SET_KIND, 2.0);
        VolumeDocument document;
        ASSERT_EQ(test::LoadBytes(document, file.Bytes(), VolumeFileFormat::EngineChunked),
                  ERR_OK);
        EXPECT_EQ(document.PictureCount(), 0);
        EXPECT_EQ(document.PictureSetKind(), 100);
    }
}

// A low value outside 0 to 255 replaces both ends of the window, even though the high value of 200
// would fit. Both limits count as inside, and low is not compared with high: 255 with 200 stays.
// The checked value may run from 20 to 250 and otherwise becomes 100, independently of the window.
TEST(QdrLoadTest, UserBlockWindowAndCheckedValuesAreMended)
{
    struct UserCase {
        const char* Name;
        double Low;
        double Checked;
        double ExpectedLow;
        double ExpectedHigh;
        double ExpectedChecked;
    };
    // The high value of the file is 200 in every case.
    const std::vector<UserCase> cases{
        {"valid values stay", 10.0, 20.0, 10.0, 200.0, 20.0},
        {"window low 300", 300.0, 250.0, 25.0, 255.0, 250.0},
        {"window low below 0", -0.5, 100.0, 25.0, 255.0, 100.0},
        {"window low not a number", kNaN, 100.0, 25.0, 255.0, 100.0},
        {"checked value 19.9", 0.0, 19.9, 0.0, 200.0, 100.0},
        {"checked value 250.5", 255.0, 250.5, 255.0, 200.0, 100.0},
    };
    for (const UserCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        SmallFile file;
        Set(file.User, USER_VALUE_LOW, testCase.Low);
        Set(file.User, USER_VALUE_HIGH, 200.0);
        Set(file.User, USER_CHECKED_VALUE, testCase.Checked);
        // 7 lies below the range asked of the first checked value, yet it stays as long as the
        // first one is valid: the second is not judged by itself.
        Set(file.User, USER_CHECKED_VALUE_2, 7.0);
        VolumeDocument document;
        ASSERT_EQ(test::LoadBytes(document, file.Bytes(), VolumeFileFormat::EngineChunked),
                  ERR_OK);
        const UserInfoBlock& user = document.UserInfo();
        EXPECT_EQ(user.ReadDouble(USER_VALUE_LOW), testCase.ExpectedLow);
        EXPECT_EQ(user.ReadDouble(USER_VALUE_HIGH), testCase.ExpectedHigh);
        EXPECT_EQ(user.ReadDouble(USER_CHECKED_VALUE), testCase.ExpectedChecked);
        // Equality of the two fields means the first value was kept. With 250 it was, so 7 is
        // expected; 19.9 became 100, so the second value must be 100 too.
        EXPECT_EQ(user.ReadDouble(USER_CHECKED_VALUE_2),
                  testCase.ExpectedChecked == testCase.Checked ? 7.0 : 100.0);
        // Everything else of the block as in the file.
        EXPECT_TRUE(std::equal(file.User.begin() + 208, file.User.end(), user.Bytes() + 208));
    }
}

struct FileCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    uint32_t Result;
};

// The cases without a user block chunk rely on it being optional, as the accepted acquisition file
// shows. Each refused file should depart from a loadable one in a single respect, so that the code
// points to the check that refused it.
TEST(QdrLoadTest, DirectoryAndDocumentChecks)
{
    const SmallFile good;
    const std::vector<uint8_t> voxels = Voxels(8, 8);
    // Data code 51 names two voxel buffers, and its case supplies only the chunk 0x0200.
    std::vector<uint8_t> greyAndColour = test::CartesianHeader(2, 2, 2, 51.0);
    std::vector<uint8_t> gridTwo = good.Header;
    Set(gridTwo, INFO_GRID_FLAG, 2.0);
    // The extents and the voxel chunk still say 8, so the count field alone is at odds with the
    // file.
    std::vector<uint8_t> noVoxels = good.Header;
    Set(noVoxels, INFO_VOXEL_COUNT, 0.0);
    // A slice of 2 x 2 voxels takes 4 bytes, so 3 is one too few.
    std::vector<uint8_t> shortSlice = good.Header;
    Set(shortSlice, INFO_SLICE_BYTES, 3.0);
    std::vector<uint8_t> withSlices = good.Header;
    Set(withSlices, INFO_SLICE_COUNT, 2.0);
    // Picture set kind 2 needs four tables; its case supplies 0x0400 and 0x0410 only.
    std::vector<uint8_t> withPictures = good.Header;
    Set(withPictures, INFO_PICTURE_COUNT, 1.0);
    Set(withPictures, INFO_PICTURE_SET_KIND, 2.0);
    // Two lines and two frames, so the angle chunk must hold two angles for each, the lines first
    // and each list behind its own count.
    const std::vector<uint8_t> fan = test::AcquisitionHeader(2, 2, 2, 50.0);
    // A table with one entry: the entry count, the stored and the unpacked length, then the data.
    // Equal lengths mean the data is not packed.
    const std::vector<uint8_t> oneSlice =
        ByteWriter().F64(1).F64(4).F64(4).Fill(4, 9).Take();
    const std::vector<uint8_t> onePicture =
        ByteWriter().F64(1).F64(4).F64(4).Fill(4, 9).Take();

    // Some cases rule out a second reason for the refusal. The repeated voxel chunks are
    // identical, so the repetition itself is the fault, and Voxels(9, 9) agrees with itself but
    // not with the header's 8. A record chunk with count 0 is an error; a file without records
    // leaves the chunk out.
    const std::vector<FileCase> cases{
        {"the small file", good.Bytes(), ERR_OK},
        {"chunk count 1", QdrFileWriter().Chunk(0x0001, good.Header).Bytes(), ERR_LOAD_FAILED},
        {"chunk count 0", QdrFileWriter().Bytes(), ERR_LOAD_FAILED},
        {"directory beyond the file", QdrFileWriter().DirectoryTag(1).Bytes(1000),
         ERR_LOAD_FAILED},
        {"unknown tag",
         QdrFileWriter().Chunk(0x0001, good.Header).Chunk(0x0200, voxels).Chunk(0x0230, {})
             .Bytes(),
         ERR_LOAD_FAILED},
        {"repeated tag",
         QdrFileWriter().Chunk(0x0001, good.Header).Chunk(0x0200, voxels).Chunk(0x0200, voxels)
             .Bytes(),
         ERR_LOAD_FAILED},
        {"no information chunk",
         QdrFileWriter().Chunk(0x0010, good.User).Chunk(0x0020, good.User).Bytes(),
         ERR_LOAD_FAILED},
        {"voxels before the header",
         QdrFileWriter().Chunk(0x0200, voxels).Chunk(0x0001, good.Header).Bytes(), ERR_BAD_SIZE},
        {"grid flag 2", QdrFileWriter().Chunk(0x0001, gridTwo).Chunk(0x0200, voxels).Bytes(),
         ERR_BAD_GEOMETRY_KIND},
        {"voxel count 0", QdrFileWriter().Chunk(0x0001, noVoxels).Chunk(0x0200, voxels).Bytes(),
         ERR_BAD_SIZE},
        {"voxel chunk longer than the header's count",
         QdrFileWriter().Chunk(0x0001, good.Header).Chunk(0x0200, Voxels(9, 9)).Bytes(),
         ERR_BAD_SIZE},
        {"slice bytes below a slice",
         QdrFileWriter().Chunk(0x0001, shortSlice).Chunk(0x0200, voxels).Bytes(), ERR_BAD_SIZE},
        {"data code 51 without voxels 2",
         QdrFileWriter().Chunk(0x0001, greyAndColour).Chunk(0x0200, voxels).Bytes(),
         ERR_BAD_SIZE},
        {"acquisition grid without angles",
         QdrFileWriter().Chunk(0x0001, fan).Chunk(0x0200, voxels).Bytes(), ERR_BAD_SIZE},
        {"acquisition grid with one line angle short",
         QdrFileWriter()
             .Chunk(0x0001, fan)
             .Chunk(0x0100, ByteWriter().F64(1).F64(0.5).F64(2).F64(0.5).F64(0.6).Take())
             .Chunk(0x0200, voxels)
             .Bytes(),
         ERR_BAD_SIZE},
        {"acquisition grid with its angles",
         QdrFileWriter()
             .Chunk(0x0001, fan)
             .Chunk(0x0100, ByteWriter().F64(2).F64(0.5).F64(0.6).F64(2).F64(0.5).F64(0.6).Take())
             .Chunk(0x0200, voxels)
             .Bytes(),
         ERR_OK},
        {"slice count without a slice table",
         QdrFileWriter().Chunk(0x0001, withSlices).Chunk(0x0200, voxels).Bytes(),
         ERR_NO_SLICE_DATA},
        {"slice table shorter than the slice count",
         QdrFileWriter().Chunk(0x0001, withSlices).Chunk(0x0200, voxels).Chunk(0x0300, oneSlice)
             .Bytes(),
         ERR_NO_SLICE_DATA},
        {"slice table without a slice count",
         QdrFileWriter().Chunk(0x0001, good.Header).Chunk(0x0200, voxels).Chunk(0x0300, oneSlice)
             .Bytes(),
         ERR_NO_SLICE_DATA},
        {"colour pictures without tables C and D",
         QdrFileWriter()
             .Chunk(0x0001, withPictures)
             .Chunk(0x0200, voxels)
             .Chunk(0x0400, onePicture)
             .Chunk(0x0410, onePicture)
             .Bytes(),
         ERR_NO_SLICE_DATA},
        {"record count 0",
         QdrFileWriter().Chunk(0x0001, good.Header).Chunk(0x0200, voxels)
             .Chunk(0x0440, ByteWriter().F64(0).Take()).Bytes(),
         ERR_BAD_COUNT},
    };
    for (const FileCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        VolumeDocument document;
        EXPECT_EQ(test::LoadBytes(document, testCase.Bytes, VolumeFileFormat::EngineChunked),
                  testCase.Result);
        // The flag must stay off even when the fault comes late, as with the record count, which
        // follows a good header and good voxels.
        EXPECT_EQ(document.IsLoadedFromFile(), testCase.Result == ERR_OK);
    }
}

TEST(QdrLoadTest, ReleasingChunksAndSliceData)
{
    // The document owns all it loaded: no chunks to release; the slice
    // images go with ReleaseSliceData.
    SmallFile file;
    // The count must match the one entry of the slice table, and 2 rows of 2 bytes must match its
    // length of 4.
    Set(file.Header, INFO_SLICE_COUNT, 1.0);
    Set(file.Header, INFO_SLICE_ROWS, 2.0);
    Set(file.Header, INFO_SLICE_ROW_BYTES, 2.0);
    const std::vector<uint8_t> bytes =
        QdrFileWriter()
            .Chunk(0x0001, file.Header)
            .Chunk(0x0200, Voxels(8, 8))
            .Chunk(0x0300, ByteWriter().F64(1).F64(4).F64(4).U8(1).U8(2).U8(3).U8(4).Take())
            .Bytes();
    VolumeDocument document;
    ASSERT_EQ(test::LoadBytes(document, bytes, VolumeFileFormat::EngineChunked), ERR_OK);
    // Succeeds with nothing to release and must leave the slices alone, since the image is read
    // next.
    EXPECT_EQ(document.ReleaseChunks(), ERR_OK);
    // GetSliceImage is given no size, so the caller must provide rows x row bytes, here 4.
    std::vector<uint8_t> image(4);
    ASSERT_EQ(document.GetSliceImage(0, image.data()), ERR_OK);
    EXPECT_EQ(image, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(document.ReleaseSliceData(), ERR_OK);
    // The entry itself stays in the table and only its data goes, so a later read gets an error
    // code.
    EXPECT_EQ(document.Slices().Entries()[0].Data, nullptr);
    EXPECT_EQ(document.GetSliceImage(0, image.data()), ERR_NO_SLICE_DATA);
}

}  // namespace
}  // namespace quadrel
