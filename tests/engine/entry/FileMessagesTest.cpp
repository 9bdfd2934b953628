// The file messages through the entry: a scanner file loaded, its angles
// read back, saved as .qdr in mode 33 and loaded into a new engine with the
// same blocks; a failed load that leaves the engine's document; the flags a
// load sets; and the slice import with its four sub-codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel {
namespace {

using test::ExpectedReply;
using test::Msg3DCall;
using test::PointsTo;
using test::ReplyMatches;
using volumegen::ByteWriter;
using volumegen::ScannerFileWriter;

// The fan has 24 x 10 x 6 = 1440 voxels, and each of its two slice images 12 x 40 = 480 bytes. The
// readers below size or copy buffers by these constants.
constexpr int16_t kSamples = 24;
constexpr int16_t kLines = 10;
constexpr int16_t kFrames = 6;
constexpr int16_t kSliceRows = 12;
constexpr int16_t kSliceRowBytes = 40;
constexpr size_t kSliceBytes = kSliceRows * kSliceRowBytes;

// Each value is computed from its index and not by adding up steps, so rounding does not build up
// and the same arguments give the same doubles again. The tests rely on this when they compare
// angle tables with exact equality.
std::vector<double> Ramp(size_t count, double first, double step)
{
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = first + step * static_cast<double>(i);
    }
    return values;
}

const std::vector<double> kFrameAngles = Ramp(kFrames, 1.1, 0.15);
const std::vector<double> kLineAngles = Ramp(kLines, std::numbers::pi / 2.0 - 0.6, 0.13);

// The scanner's stored view: no rotation, window 25 to 255.
std::vector<uint8_t> SettingsRecord()
{
    std::vector<uint8_t> record = test::MakeBlock(524, {{64, 1.0}, {96, 1.0}, {128, 1.0}});
    record[376] = 25;
    record[378] = 255;
    return record;
}

// A fan volume of format version 1 with a packed and a plain slice.
std::vector<uint8_t> FanFile(int16_t version)
{
    // The file numbers the angle tables the other way round from the entry: element 1 of 0xC300
    // holds the frame angles, read back as ECC_INFO_ANGLE_TABLE_2, and element 2 the line angles,
    // read back as ECC_INFO_ANGLE_TABLE_1. The run-filled slice is written packed and the noise
    // slice plain, so both storage forms pass through load and save. The counts (0xC000, 0xE800)
    // must agree with the data lengths.
    return ScannerFileWriter()
        .TagI16(0x0001, 0x0100, version)
        .TagI16(0xC000, 1, kSamples)
        .TagI16(0xC000, 2, kLines)
        .TagI16(0xC000, 3, kFrames)
        .TagF64(0xC100, 1, 0.3)
        .TagF64(0xC200, 1, 20.0)
        .TagF64(0xC200, 2, 8.0)
        .TagF64s(0xC300, 1, kFrameAngles)
        .TagF64s(0xC300, 2, kLineAngles)
        .TagByte(0xC400, 1, 0)
        .TagText(0x0110, 1, "Patient")
        .Tag(0xD000, 1, test::NoiseBytes(kSamples * kLines * kFrames, 1))
        .TagI16(0xE800, 1, 2)
        .TagI16(0xE800, 3, kSliceRows)
        .TagI16(0xE800, 4, kSliceRowBytes)
        .Tag(0xEC00, 1,
             ByteWriter()
                 .Bytes(ScannerFileWriter::SliceRecord(test::RunBytes(kSliceBytes, 2), true))
                 .Bytes(ScannerFileWriter::SliceRecord(test::NoiseBytes(kSliceBytes, 3), false))
                 .Take())
        .Tag(0xF000, 1, SettingsRecord())
        .Bytes();
}

// The helpers return plain values so that the tests can compare them directly. GoogleTest's fatal
// assertions need a void function, so these check with EXPECT_EQ and carry on after a failure.
class FileMessagesTest : public test::EngineStateTest {
protected:
    // The request takes a non-const pointer, so the path is passed by value and its own writable
    // copy is handed over.
    static uint32_t Load(std::string path)
    {
        return Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, path.data()).Result;
    }
    static uint32_t Save(std::string path, int32_t mode)
    {
        return Msg3DCall(ECM_FILE_SAVE, 0, mode, 0, 0, path.data()).Result;
    }
    // The message carries no buffer length: bytes must be the full size of the block asked for, or
    // the engine would write past the end. The 0xEE filling reveals bytes that were not written.
    static std::vector<uint8_t> Block(uint32_t subCode, size_t bytes)
    {
        std::vector<uint8_t> block(bytes, 0xEE);
        EXPECT_EQ(Msg3DCall(ECM_GET_INFO, subCode, 0, 0, 0, nullptr, block.data()).Result, ERR_OK);
        return block;
    }
    // As in Block, the length is not sent along: count must be at least the length of the table
    // the document holds.
    static std::vector<double> Angles(uint32_t subCode, size_t count)
    {
        std::vector<double> angles(count, -1.0);
        EXPECT_EQ(Msg3DCall(ECM_GET_INFO, subCode, 0, 0, 0, nullptr, angles.data()).Result, ERR_OK);
        return angles;
    }
    // reply.Ptr is the engine's own buffer, which a release or another load can end. The copy
    // keeps the voxels for comparison afterwards; count must not exceed the voxels held, and a
    // null pointer gives an empty vector.
    static std::vector<uint8_t> Voxels(size_t count)
    {
        const Msg3DReply reply = Msg3DCall(ECM_GET_INFO, ECC_INFO_VOLUME_DATA);
        EXPECT_EQ(reply.Result, ERR_OK);
        const auto* voxels = static_cast<const uint8_t*>(reply.Ptr);
        return voxels == nullptr ? std::vector<uint8_t>{}
                                 : std::vector<uint8_t>(voxels, voxels + count);
    }
    static std::vector<uint8_t> SliceImage(int32_t index)
    {
        std::vector<uint8_t> image(kSliceBytes, 0xEE);
        EXPECT_EQ(Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_SLICE, index, 0, 0, nullptr, image.data())
                      .Result,
                  ERR_OK);
        return image;
    }

    test::ScratchFolder folder_;
};

TEST_F(FileMessagesTest, ScannerFileSavedAndLoadedIntoANewEngine)
{
    const std::string fan = folder_.File("fan.vol");
    test::WriteWholeFile(fan, FanFile(0x0010));
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Load(fan), ERR_OK);
    EXPECT_EQ(Angles(ECC_INFO_ANGLE_TABLE_2, kFrames), kFrameAngles);
    EXPECT_EQ(Angles(ECC_INFO_ANGLE_TABLE_1, kLines), kLineAngles);
    const std::vector<uint8_t> images[2] = {SliceImage(0), SliceImage(1)};

    const std::string saved = folder_.File("x.qdr");
    ASSERT_EQ(Save(saved, SAVE_MODE_ALL), ERR_OK);
    // The save wrote unpacked, turned copies: the document keeps its packed slice as it
    // was, and hands out the same images as before.
    const Msg3DReply table = Msg3DCall(ECM_GET_INFO, ECC_INFO_TABLE);
    ASSERT_EQ(table.Result, ERR_OK);
    const auto* slices = static_cast<const PackedBlock*>(table.Ptr);
    EXPECT_LT(slices[0].StoredLength, slices[0].UnpackedLength);
    EXPECT_EQ(slices[1].StoredLength, slices[1].UnpackedLength);
    EXPECT_EQ(SliceImage(0), images[0]);
    EXPECT_EQ(SliceImage(1), images[1]);
    // Read after the save, so that the header carries the save mode that goes into the file; it
    // can then be compared byte for byte with the header loaded from there.
    const std::vector<uint8_t> header = Block(ECC_INFO_SCAN, SCAN_INFO_BLOCK_BYTES);
    EXPECT_EQ(test::DoubleAt(header, INFO_FORMAT_MARKER), 170.0);
    EXPECT_EQ(test::DoubleAt(header, INFO_SAVE_MODE), 33.0);
    const std::vector<uint8_t> user = Block(ECC_INFO_USER, USER_INFO_BLOCK_BYTES);
    const std::vector<uint8_t> voxels = Voxels(kSamples * kLines * kFrames);

    // The new engine starts with an empty document, so everything that matches below came from the
    // saved file. The copies made above outlast this release.
    ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Load(saved), ERR_OK);
    EXPECT_EQ(Block(ECC_INFO_SCAN, SCAN_INFO_BLOCK_BYTES), header);
    EXPECT_EQ(Block(ECC_INFO_USER, USER_INFO_BLOCK_BYTES), user);
    EXPECT_EQ(Voxels(kSamples * kLines * kFrames), voxels);
    EXPECT_EQ(Angles(ECC_INFO_ANGLE_TABLE_2, kFrames), kFrameAngles);
    EXPECT_EQ(Angles(ECC_INFO_ANGLE_TABLE_1, kLines), kLineAngles);
    // The scanner's images were saved turned bottom-up: the same images.
    EXPECT_EQ(SliceImage(0), images[0]);
    EXPECT_EQ(SliceImage(1), images[1]);
}

TEST_F(FileMessagesTest, VersionTwoAnswersTheSweepPositions)
{
    const std::string path = folder_.File("sweep.vol");
    test::WriteWholeFile(path, FanFile(0x0100));
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Load(path), ERR_OK);
    EXPECT_EQ(Angles(ECC_INFO_ANGLE_TABLE_2, kFrames), kFrameAngles);
    // Version 0x0100 sets the stored line angles aside: ten lines answer i - 5, from -5 to 4,
    // instead of kLineAngles. The frame angles still come from the file.
    EXPECT_EQ(Angles(ECC_INFO_ANGLE_TABLE_1, kLines), Ramp(kLines, -5.0, 1.0));
}

TEST_F(FileMessagesTest, LoadSetsItsFlagsOnlyOnSuccess)
{
    const std::string good = folder_.File("fan.vol");
    test::WriteWholeFile(good, FanFile(0x0010));
    std::vector<uint8_t> cut = FanFile(0x0010);
    // Half the file opens but ends early, which gives ERR_LOAD_FAILED; the missing file further
    // down gives ERR_CANNOT_OPEN_FILE.
    cut.resize(cut.size() / 2);
    const std::string bad = folder_.File("cut.vol");
    test::WriteWholeFile(bad, cut);

    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    EXPECT_FALSE(gEngine->IsFileLoaded());
    EXPECT_EQ(Load(bad), ERR_LOAD_FAILED);
    EXPECT_FALSE(gEngine->IsFileLoaded());
    ASSERT_EQ(Load(good), ERR_OK);
    EXPECT_TRUE(gEngine->IsFileLoaded());
    EXPECT_TRUE(gEngine->IsFirstPrepare());

    // A failed load leaves the loaded document and its buffers.
    const std::vector<uint8_t> header = Block(ECC_INFO_SCAN, SCAN_INFO_BLOCK_BYTES);
    const Msg3DReply before = Msg3DCall(ECM_GET_INFO, ECC_INFO_VOLUME_DATA);
    EXPECT_EQ(Load(bad), ERR_LOAD_FAILED);
    EXPECT_EQ(Load(folder_.File("missing.vol")), ERR_CANNOT_OPEN_FILE);
    EXPECT_EQ(Block(ECC_INFO_SCAN, SCAN_INFO_BLOCK_BYTES), header);
    // The same address as before the failed loads: the voxel buffer was neither replaced nor
    // moved, so a pointer a caller got earlier stays good.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_GET_INFO, ECC_INFO_VOLUME_DATA),
                             ExpectedReply{.Ptr = PointsTo(before.Ptr)}));
    EXPECT_TRUE(gEngine->IsFileLoaded());
}

TEST_F(FileMessagesTest, SaveAnswers)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    // A fresh document's header describes no volume: the header rule refuses
    // it as a load of such a header does.
    EXPECT_EQ(Save(folder_.File("empty.qdr"), SAVE_MODE_VOLUME), ERR_BAD_SIZE);
    // Mode 29 is refused ahead of the header, which is as unusable as in the call above yet gives
    // a different code. The null path below is noticed before the header too.
    EXPECT_EQ(Save(folder_.File("empty.qdr"), 29), ERR_BAD_INDEX);
    EXPECT_EQ(Msg3DCall(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME).Result, ERR_CANNOT_OPEN_FILE);
    // Without a renderer there is no box to export.
    EXPECT_EQ(Msg3DCall(ECM_FILE_EXPORT, 0, SAVE_MODE_VOLUME).Result, ERR_NULL_OBJECT);
    EXPECT_TRUE(folder_.Entries().empty());
}

// A save through a link writes the link's file and keeps its mode; a folder
// of someone's files at the temporary's name refuses the save with 1124 and
// stays as it is, and so does the old file.
TEST_F(FileMessagesTest, SaveWritesThroughALinkAndKeepsTheFilesMode)
{
    const std::vector<uint8_t> header = test::CartesianHeader(5, 4, 3, DATA_CODE_GREY);
    std::vector<uint8_t> voxels = test::NoiseBytes(5 * 4 * 3, 4);
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, 0, 0, 0, 0, const_cast<uint8_t*>(header.data())).Result,
              ERR_OK);
    // The engine holds this pointer, so voxels has to stay alive until the load at the end
    // replaces the document.
    ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, voxels.data()).Result, ERR_OK);

    const std::string real = folder_.File("real.qdr");
    const std::string link = folder_.File("volume.qdr");
    const std::vector<uint8_t> old = test::NoiseBytes(16, 5);
    test::WriteWholeFile(real, old);
    // Owner-only permission differs from what a newly made file usually gets, so the check at the
    // end notices a save that does not carry the old mode over.
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    ASSERT_EQ(symlink("real.qdr", link.c_str()), 0);

    // The temporary is named after the link's target, not the link. A folder that holds a file
    // cannot be replaced by renaming a file over it nor removed by rmdir, so the save has to give
    // up.
    const std::string blocked = real + ".tmp";
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    test::WriteWholeFile(blocked + "/keep", old);
    EXPECT_EQ(Save(link, SAVE_MODE_VOLUME), ERR_IO);
    EXPECT_EQ(test::ReadWholeFile(real), old);
    EXPECT_EQ(test::ReadWholeFile(blocked + "/keep"), old);
    // rmdir takes only an empty folder, so its file goes first; with the name free the next save
    // succeeds.
    ASSERT_EQ(unlink((blocked + "/keep").c_str()), 0);
    ASSERT_EQ(rmdir(blocked.c_str()), 0);

    ASSERT_EQ(Save(link, SAVE_MODE_VOLUME), ERR_OK);
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"real.qdr", "volume.qdr"}));
    struct stat status {};
    // lstat looks at the link itself where stat would follow it, and so shows that the save did
    // not replace the link with a plain file.
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(lstat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    ASSERT_EQ(Load(link), ERR_OK);
    EXPECT_EQ(Voxels(voxels.size()), voxels);
}

TEST_F(FileMessagesTest, ImportSubCodes)
{
    const std::string fan = folder_.File("fan.vol");
    test::WriteWholeFile(fan, FanFile(0x0010));
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    std::string path = fan;
    EXPECT_EQ(Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_OPEN, 0, 0, 0, path.data()).Result, ERR_OK);

    std::array<int32_t, 5> fields{};
    EXPECT_TRUE(ReplyMatches(
        Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_HEADER, 0, 0, 0, nullptr, fields.data()),
        ExpectedReply{.Ptr = PointsTo(fields.data())}));
    EXPECT_EQ(fields, (std::array<int32_t, 5>{SAVE_MODE_SLICES, 2, 0, kSliceRows, kSliceRowBytes}));
    EXPECT_EQ(Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_HEADER).Result, ERR_NULL_OBJECT);

    const std::vector<uint8_t> plain = test::NoiseBytes(kSliceBytes, 3);
    std::vector<uint8_t> turned(kSliceBytes);
    // The slice is handed out bottom-up: row 0 of the stored image lands in row 11, at byte 11 x
    // 40 = 440. Only whole rows move; the bytes within a row keep their order.
    for (size_t row = 0; row < kSliceRows; ++row) {
        std::copy_n(
            plain.begin() + static_cast<ptrdiff_t>(row * kSliceRowBytes), kSliceRowBytes,
            turned.begin() + static_cast<ptrdiff_t>((kSliceRows - 1 - row) * kSliceRowBytes));
    }
    EXPECT_EQ(SliceImage(1), turned);
    std::vector<uint8_t> image(kSliceBytes);
    EXPECT_EQ(Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_SLICE, 2, 0, 0, nullptr, image.data()).Result,
              ERR_BAD_INDEX);
    EXPECT_EQ(Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_SLICE, 0).Result, ERR_NULL_OBJECT);

    // Release: the slices go, then the engine's objects.
    EXPECT_EQ(Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_RELEASE).Result, ERR_OK);
    // fields is a valid buffer, so here ERR_NULL_OBJECT comes from the released import and not
    // from a missing output as above.
    EXPECT_EQ(
        Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_HEADER, 0, 0, 0, nullptr, fields.data()).Result,
        ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_IMPORT_VOLUME, 0x40).Result, ERR_UNKNOWN_MESSAGE);
}

}  // namespace
}  // namespace quadrel
