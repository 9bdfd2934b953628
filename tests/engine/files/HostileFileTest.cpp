// Hostile files, each with its exact answer and never a crash or an
// overrun: every strict prefix of a small .qdr and of a small scanner file,
// counts out of range, lengths that claim more than the file holds, too many
// tags, bad extents and sizes, and the over-long values a load survives.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/HeaderlessFileWriter.h"
#include "tools/volumegen/QdrFileWriter.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel {
namespace {

using volumegen::ByteWriter;
using volumegen::HeaderlessFileWriter;
using volumegen::QdrFileWriter;
using volumegen::ScannerFileWriter;

// Comparisons of NaN with < or > are false, so a check that only rejects counts below or above a
// bound would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fills tables, records, a slice and pictures before saving with SAVE_MODE_ALL, so that the
// prefixes cut through many kinds of chunk. The bytes are read back before the scratch folder goes
// out of scope.
std::vector<uint8_t> SmallQdr()
{
    const test::ScratchFolder folder;
    VolumeDocument document;
    test::FillDocument(document, test::AcquisitionHeader(2, 2, 2, 51.0),
                       test::PlainUserBlock(1.0, 1), 2);
    const std::vector<double> angles{0.5, 0.6};
    EXPECT_EQ(document.SetAngleTable(0, 2, angles.data()), ERR_OK);
    EXPECT_EQ(document.SetAngleTable(1, 2, angles.data()), ERR_OK);
    EXPECT_EQ(document.SetRecords(1, test::NoiseBytes(16, 3).data()), ERR_OK);
    document.SetSlicing({SAVE_MODE_VOLUME, 1, 0, 2, 2});
    // One slice was announced above, so one must be stored: a save with a slice missing answers
    // ERR_NULL_OBJECT.
    EXPECT_EQ(document.Slices().Adopt(0, 4, 4, {1, 2, 3, 4}), ERR_OK);
    document.SetPictureFields(1, 0);
    // A picture count of 1 needs an entry in both picture stores, each with lengths that are not
    // 0.
    EXPECT_EQ(document.Pictures()[0].Adopt(0, 4, 4, {5, 6, 7, 8}), ERR_OK);
    EXPECT_EQ(document.Pictures()[1].Adopt(0, 4, 4, {9, 10, 11, 12}), ERR_OK);
    const std::string path = folder.File("small.qdr");
    EXPECT_EQ(VolumeFiles::Save(document, path.c_str(), SAVE_MODE_ALL), ERR_OK);
    return test::ReadWholeFile(path);
}

// D1 x D2 x D3 = 2 x 2 x 2, version 1, fan; with `extra` tags before the
// voxels.
ScannerFileWriter SmallScan()
{
    // Two angles in each table, in step with the extents of 2. The voxel tag likewise carries 2 x
    // 2 x 2 = 8 bytes.
    const std::vector<double> angles{1.4, 1.7};
    ScannerFileWriter file;
    file.TagI16(0x0001, 0x0100, 0x10)
        .TagI16(0xC000, 1, 2)
        .TagI16(0xC000, 2, 2)
        .TagI16(0xC000, 3, 2)
        .TagF64(0xC200, 1, 3.0)
        .TagF64s(0xC300, 1, angles)
        .TagF64s(0xC300, 2, angles)
        .Tag(0xD000, 1, test::NoiseBytes(8, 4));
    return file;
}

TEST(HostileFileTest, EveryStrictPrefixOfASmallQdrFails)
{
    const std::vector<uint8_t> file = SmallQdr();
    VolumeDocument whole;
    // The whole file has to load first. Otherwise the prefixes could all fail for a reason that
    // has nothing to do with their length.
    ASSERT_EQ(test::LoadBytes(whole, file, VolumeFileFormat::EngineChunked), ERR_OK);
    // Starts with the empty file and stops one byte short of the whole. Cuts that fall exactly
    // between two chunks are among them, so a file of complete chunks with the last one gone must
    // fail too.
    for (size_t length = 0; length < file.size(); ++length) {
        VolumeDocument document;
        const std::span<const uint8_t> prefix(file.data(), length);
        // ASSERT stops at the first prefix that gives another answer, which keeps one mistake from
        // filling the log with a message per length.
        ASSERT_EQ(test::LoadBytes(document, prefix, VolumeFileFormat::EngineChunked),
                  ERR_LOAD_FAILED)
            << "prefix of " << length << " bytes";
    }
}

TEST(HostileFileTest, EveryStrictPrefixOfASmallScannerFileFails)
{
    const std::vector<uint8_t> file = SmallScan().Bytes();
    VolumeDocument whole;
    ASSERT_EQ(test::LoadBytes(whole, file, VolumeFileFormat::Scanner), ERR_OK);
    // Prefixes shorter than the 16-byte signature are not recognised as scanner files at all.
    // Those cut between two tags hold only complete tags and fail because the closing tag is
    // missing.
    for (size_t length = 0; length < file.size(); ++length) {
        VolumeDocument document;
        const std::span<const uint8_t> prefix(file.data(), length);
        ASSERT_EQ(test::LoadBytes(document, prefix, VolumeFileFormat::Scanner), ERR_LOAD_FAILED)
            << "prefix of " << length << " bytes";
    }
}

// The signature is all 16 bytes: one changed byte anywhere (the blanks
// included) makes the file not a scanner file, so it goes to the headerless
// reader, which refuses a file this short.
TEST(HostileFileTest, OneChangedSignatureByteIsNotAScannerFile)
{
    const std::vector<uint8_t> file = SmallScan().Bytes();
    VolumeDocument whole;
    ASSERT_EQ(test::LoadBytes(whole, file, VolumeFileFormat::Scanner), ERR_OK);
    for (size_t position = 0; position < 16; ++position) {
        // No mask is zero, so the byte always changes: in its lowest bit, in the bit that
        // separates upper and lower case in ASCII, or in its top bit. 0x20 also turns a blank into
        // a zero byte. With 16 positions this makes 48 files.
        for (const uint8_t change : {uint8_t{0x01}, uint8_t{0x20}, uint8_t{0x80}}) {
            // Starts from the intact file each time, so exactly one byte is wrong.
            std::vector<uint8_t> changed = file;
            changed[position] ^= change;
            VolumeDocument document;
            EXPECT_EQ(test::LoadBytes(document, changed, VolumeFileFormat::Scanner),
                      ERR_LOAD_FAILED)
                << "byte " << position << " xor " << int{change};
            // Checks more than the code: the refused file must not leave the document marked as
            // loaded.
            EXPECT_FALSE(document.IsLoadedFromFile());
        }
    }
}

// Format picks the reader that gets the bytes, so a headerless file is listed as Scanner and
// reaches its reader because it has no signature.
struct HostileCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    VolumeFileFormat Format;
    uint32_t Result;
};

// Puts the given chunk behind a header and a voxel chunk that agree on 2 x 2 x 2 = 8 voxels, which
// leaves the added chunk as the cause of the failure. Passing 0x0001 repeats the header's own tag.
std::vector<uint8_t> QdrWith(uint32_t tag, const std::vector<uint8_t>& payload)
{
    return QdrFileWriter()
        .Chunk(0x0001, test::CartesianHeader(2, 2, 2, 50.0))
        .Chunk(0x0200, ByteWriter().F64(8).Fill(8, 1).Take())
        .Chunk(tag, payload)
        .Bytes();
}

// Only the claimed count varies, while the header asks for 8 voxels. A claim of 7 is a possible
// count that contradicts the header, hence ERR_BAD_SIZE; NaN, -1 and 1e300 are no usable counts
// and give ERR_LOAD_FAILED.
std::vector<uint8_t> VoxelsClaiming(double count)
{
    return QdrFileWriter()
        .Chunk(0x0001, test::CartesianHeader(2, 2, 2, 50.0))
        .Chunk(0x0200, ByteWriter().F64(count).Fill(8, 1).Take())
        .Bytes();
}

// The extents are signed 16-bit values, so -1 can be written as it is. Three times 32767 multiply
// to about 3.5e13, far above both 32 bits and the 64 voxel bytes supplied.
std::vector<uint8_t> ScanWith(std::array<int16_t, 3> extent)
{
    return ScannerFileWriter()
        .TagI16(0xC000, 1, extent[0])
        .TagI16(0xC000, 2, extent[1])
        .TagI16(0xC000, 3, extent[2])
        .Tag(0xD000, 1, test::NoiseBytes(64, 5))
        .Bytes();
}

std::vector<uint8_t> ManyTags(size_t tags)
{
    ScannerFileWriter file = SmallScan();
    // SmallScan already has 8 tags and Bytes adds the closing one. For 200 the loop runs from 8 to
    // 198 and adds 191, so 8 + 191 + 1 = 200 in all. A tag added to SmallScan means a new start
    // value here.
    for (size_t tag = 8; tag + 1 < tags; ++tag) {
        // The running number serves as the second part of the tag, so no two of the added tags are
        // the same.
        file.TagU16(0x7000, static_cast<uint16_t>(tag), 1);
    }
    return file.Bytes();
}

TEST(HostileFileTest, EachCaseGivesItsCode)
{
    const std::vector<uint8_t> frame(280 * 280, 7);
    // Packed from 4000 bytes, while the case using it declares 3999: the smallest possible overrun
    // of the unpacked size.
    const std::vector<uint8_t> packedSlice = ScannerFileWriter::Pack(test::RunBytes(4000, 6));
    // Loading answers a bad slice or picture count with ERR_NO_SLICE_DATA, where saving answers
    // ERR_BAD_COUNT. ERR_IO is for data that is framed correctly but does not unpack: the broken
    // picture frame states its 400 packed bytes truthfully and only their content is noise. The
    // tag of length 0x7FFFFFFF claims 2,147,483,647 bytes with none behind it. 200 tags with the
    // closing one still load and 201 do not, which fixes the limit from both sides.
    const std::vector<HostileCase> cases{
        {"slice count 257", QdrWith(0x0300, ByteWriter().F64(257).Take()),
         VolumeFileFormat::EngineChunked, ERR_NO_SLICE_DATA},
        {"picture count 362", QdrWith(0x0410, ByteWriter().F64(362).Take()),
         VolumeFileFormat::EngineChunked, ERR_NO_SLICE_DATA},
        {"voxel count NaN", VoxelsClaiming(kNaN), VolumeFileFormat::EngineChunked,
         ERR_LOAD_FAILED},
        {"voxel count -1", VoxelsClaiming(-1.0), VolumeFileFormat::EngineChunked,
         ERR_LOAD_FAILED},
        {"voxel count 1e300", VoxelsClaiming(1e300), VolumeFileFormat::EngineChunked,
         ERR_LOAD_FAILED},
        {"voxel count other than the header's", VoxelsClaiming(7.0),
         VolumeFileFormat::EngineChunked, ERR_BAD_SIZE},
        {"record count NaN", QdrWith(0x0440, ByteWriter().F64(kNaN).Take()),
         VolumeFileFormat::EngineChunked, ERR_LOAD_FAILED},
        {"angle count 1e300", QdrWith(0x0100, ByteWriter().F64(1e300).Take()),
         VolumeFileFormat::EngineChunked, ERR_LOAD_FAILED},
        {"repeated .qdr tag", QdrWith(0x0001, test::CartesianHeader(2, 2, 2, 50.0)),
         VolumeFileFormat::EngineChunked, ERR_LOAD_FAILED},
        {"unknown .qdr tag", QdrWith(0x0500, {}), VolumeFileFormat::EngineChunked,
         ERR_LOAD_FAILED},
        {"packed entry expanding past U",
         QdrWith(0x0400, ByteWriter()
                             .F64(1)
                             .F64(static_cast<double>(packedSlice.size()))
                             .F64(3999)
                             .Bytes(packedSlice)
                             .Take()),
         VolumeFileFormat::EngineChunked, ERR_IO},
        {"tag length 0x7FFFFFFF",
         ScannerFileWriter().TagHeaderOnly(0x0110, 1, 0x7FFFFFFF).Bytes(false),
         VolumeFileFormat::Scanner, ERR_LOAD_FAILED},
        {"199 tags and the closing one", ManyTags(200), VolumeFileFormat::Scanner, ERR_OK},
        {"200 tags and the closing one", ManyTags(201), VolumeFileFormat::Scanner,
         ERR_LOAD_FAILED},
        {"no closing tag", SmallScan().Bytes(false), VolumeFileFormat::Scanner, ERR_LOAD_FAILED},
        {"D1 = -1", ScanWith({-1, 2, 2}), VolumeFileFormat::Scanner, ERR_LOAD_FAILED},
        {"huge D product", ScanWith({32767, 32767, 32767}), VolumeFileFormat::Scanner,
         ERR_LOAD_FAILED},
        {"frame width 100",
         SmallScan()
             .TagU16(0xE000, 1, 1)
             .TagU16(0xE000, 2, 100)
             .Tag(0xE400, 1, ScannerFileWriter::FrameRecord(frame, false))
             .Bytes(),
         VolumeFileFormat::Scanner, ERR_LOAD_FAILED},
        {"C1 = 0",
         SmallScan()
             .TagI16(0xC000, 0x0201, 0)
             .TagI16(0xC000, 0x0202, 2)
             .TagI16(0xC000, 0x0203, 2)
             .Tag(0xD000, 0x0201, test::NoiseBytes(8, 7))
             .Bytes(),
         VolumeFileFormat::Scanner, ERR_LOAD_FAILED},
        {"100-byte settings record loads",
         SmallScan().Tag(0xF000, 1, test::NoiseBytes(100, 8)).Bytes(), VolumeFileFormat::Scanner,
         ERR_OK},
        {"broken picture frame", SmallScan()
                                     .TagU16(0xE000, 1, 1)
                                     .TagU16(0xE000, 2, 280)
                                     .Tag(0xE400, 1,
                                          ByteWriter()
                                              .U32(400)
                                              .U32(280 * 280)
                                              .Bytes(test::NoiseBytes(400, 9))
                                              .Take())
                                     .Bytes(),
         VolumeFileFormat::Scanner, ERR_IO},
        {"headerless 65535 cubed",
         HeaderlessFileWriter(65535, 65535, 65535, 1, 0).Voxels(test::NoiseBytes(100, 10)).Bytes(),
         VolumeFileFormat::Scanner, ERR_LOAD_FAILED},
    };
    for (const HostileCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        // Each case loads into a new document, so a failure cannot lean on what an earlier one
        // left.
        VolumeDocument document;
        EXPECT_EQ(test::LoadBytes(document, testCase.Bytes, testCase.Format), testCase.Result);
    }
}

TEST(HostileFileTest, OverLongTextLoadsWithItsNeighboursIntact)
{
    const std::vector<uint8_t> text(5000, 'x');
    // Each neighbour is written before the over-long text. In the opposite order it would
    // overwrite any spill and hide it.
    const std::vector<uint8_t> file = SmallScan()
                                          .TagText(0x0110, 2, "Neighbour")
                                          .Tag(0x0110, 1, text)
                                          .TagText(0x0140, 6, "Text")
                                          .Tag(0x0110, 4, text)
                                          .Bytes();
    VolumeDocument document;
    ASSERT_EQ(test::LoadBytes(document, file, VolumeFileFormat::Scanner), ERR_OK);
    const uint8_t* user = document.UserInfo().Bytes();
    // The field takes 65 of the 5000 bytes, from 1032 up to 1097, and is filled to its last byte
    // with no terminating zero. The neighbour begins right at 1097, so a single byte too many
    // would destroy its first letter.
    EXPECT_EQ(std::string(user + 1032, user + 1097), std::string(65, 'x'));
    EXPECT_EQ(std::string(user + 1097, user + 1106), "Neighbour");
    // Index 9 is the last place of the cut text, and the next field starts at 10. Together the two
    // checks show that the text fills its field and ends there.
    EXPECT_EQ(document.ScanText()[9], 'x');
    EXPECT_EQ(std::string(document.ScanText().begin() + 10, document.ScanText().begin() + 14),
              "Text");
}

}  // namespace
}  // namespace quadrel
