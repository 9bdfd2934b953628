// The chunk payloads of the engine's file: their byte layouts, the packing
// rule of table entries, and every count checked before anything is read.
#include "engine/files/qdr/QdrChunk.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/BoundedReader.h"
#include "engine/document/LzoCodec.h"
#include "engine/files/AtomicFileWriter.h"
#include "engine/files/qdr/QdrAngleChunk.h"
#include "engine/files/qdr/QdrPictureChunk.h"
#include "engine/files/qdr/QdrRecordChunk.h"
#include "engine/files/qdr/QdrSliceChunk.h"
#include "engine/files/qdr/QdrVoxelChunk.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ByteWriter.h"

namespace quadrel {
namespace {

using volumegen::ByteWriter;

// Comparisons such as less-than and greater-than are false for NaN, so a count check made only of
// "too small" or "too large" tests would let it through. The NaN cases below guard against that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The payload a chunk writes.
std::vector<uint8_t> PayloadOf(const QdrChunk& chunk)
{
    // The chunk writes through a real file, which is read back only after Commit. The checks are
    // EXPECT and not ASSERT because a fatal assertion needs a function returning void. The folder
    // lives until the bytes have been returned.
    const test::ScratchFolder folder;
    const std::string path = folder.File("chunk");
    AtomicFileWriter file;
    EXPECT_EQ(file.Open(path), ERR_OK);
    EXPECT_EQ(chunk.Write(file), ERR_OK);
    EXPECT_TRUE(file.Commit());
    return test::ReadWholeFile(path);
}

std::vector<uint8_t> Packed(std::span<const uint8_t> plain)
{
    // Expected streams are made with the engine's own codec, so the tests fix the layout around a
    // stream and not the particular bytes the codec chooses.
    LzoCodec codec;
    std::vector<uint8_t> packed;
    EXPECT_TRUE(codec.Pack(plain, packed));
    return packed;
}

TEST(QdrChunkTest, CreateKnowsTheThirteenTags)
{
    const std::array<uint32_t, 13> tags{
        QDR_TAG_INFO_BLOCK,  QDR_TAG_USER_INFO,   QDR_TAG_USER2_INFO,  QDR_TAG_ANGLE_TABLES,
        QDR_TAG_VOXELS_1,    QDR_TAG_VOXELS_2,    QDR_TAG_VOXELS_3,    QDR_TAG_SLICE_TABLE,
        QDR_TAG_TABLE_361_A, QDR_TAG_TABLE_361_B, QDR_TAG_TABLE_361_C, QDR_TAG_TABLE_361_D,
        QDR_TAG_RECORD_LIST};
    // The tag is compared too, because one chunk class serves several tags: the picture and voxel
    // chunks take theirs in the constructor.
    for (const uint32_t tag : tags) {
        SCOPED_TRACE(tag);
        const std::unique_ptr<QdrChunk> chunk = QdrChunk::Create(tag);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->Tag(), tag);
    }
    // An unknown tag gives a null pointer and no error code, so callers have to test the result
    // before using it.
    for (const uint32_t unknown : {0u, 0x0002u, 0x0230u, 0x0450u, 0xFFFFFFFFu}) {
        EXPECT_EQ(QdrChunk::Create(unknown), nullptr);
    }
}

TEST(QdrChunkTest, AngleTablesHoldExactlyTheirCounts)
{
    // A missing frame table is written as zeros; a line table longer than
    // its count is cut.
    QdrAngleChunk chunk;
    // Four angles meet a count of 3, so 2.0 is dropped. The frame table is empty with a count of
    // 2, so two zeros fill its place.
    const std::vector<double> lines{0.5, 1.0, 1.5, 2.0};
    chunk.Set(3, 2, lines, {});
    // Each table is its count as a double followed by that many doubles, line angles first. The
    // frame count therefore has no fixed offset: here it follows 8 + 3 * 8 = 32 bytes.
    const std::vector<uint8_t> expected =
        ByteWriter().F64(3).F64(0.5).F64(1.0).F64(1.5).F64(2).F64(0.0).F64(0.0).Take();
    EXPECT_EQ(PayloadOf(chunk), expected);

    BoundedReader reader(expected);
    // A second chunk does the reading, so nothing left over from Set can make the comparison pass.
    QdrAngleChunk read;
    ASSERT_EQ(read.Read(reader), ERR_OK);
    EXPECT_EQ(read.LineAngles(), (std::vector<double>{0.5, 1.0, 1.5}));
    EXPECT_EQ(read.FrameAngles(), (std::vector<double>{0.0, 0.0}));
}

TEST(QdrChunkTest, EmptyPictureTableIsItsCountAlone)
{
    QdrPictureChunk chunk(QDR_TAG_TABLE_361_A);
    EXPECT_EQ(PayloadOf(chunk), ByteWriter().F64(0).Take());
}

TEST(QdrChunkTest, PlainEntriesArePackedOnlyWhenShorter)
{
    // Runs shrink when packed and noise does not, so one table exercises both outcomes of the
    // packing rule.
    const std::vector<uint8_t> runs = test::RunBytes(4096, 11);
    const std::vector<uint8_t> noise = test::NoiseBytes(300, 12);
    QdrSliceChunk chunk;
    chunk.Entries().resize(2);
    // Equal lengths mark an entry as plain. Writing may replace the stored length by the packed
    // size, as for the first entry, while the unpacked length stays 4096.
    chunk.Entries()[0] = {4096.0, 4096.0, runs, {}};
    chunk.Entries()[1] = {300.0, 300.0, noise, {}};
    const std::vector<uint8_t> packed = Packed(runs);
    // If the runs did not shrink, the expected payload below would describe the wrong branch.
    ASSERT_LT(packed.size(), runs.size());
    const std::vector<uint8_t> expected = ByteWriter()
                                              .F64(2)
                                              .F64(static_cast<double>(packed.size()))
                                              .F64(4096)
                                              .Bytes(packed)
                                              .F64(300)
                                              .F64(300)
                                              .Bytes(noise)
                                              .Take();
    EXPECT_EQ(PayloadOf(chunk), expected);
}

TEST(QdrChunkTest, ReadSliceEntriesAreWrittenByteForByte)
{
    // A slice entry that arrives packed stays packed in memory and is written back without a new
    // round through the codec. The stored length therefore remains the packed size after reading.
    const std::vector<uint8_t> packed = Packed(test::RunBytes(2000, 13));
    const std::vector<uint8_t> payload =
        ByteWriter().F64(1).F64(static_cast<double>(packed.size())).F64(2000).Bytes(packed).Take();
    BoundedReader reader(payload);
    QdrSliceChunk chunk;
    ASSERT_EQ(chunk.Read(reader), ERR_OK);
    ASSERT_EQ(chunk.Entries().size(), 1u);
    EXPECT_EQ(chunk.Entries()[0].StoredLength, static_cast<double>(packed.size()));
    EXPECT_EQ(chunk.Entries()[0].UnpackedLength, 2000.0);
    EXPECT_EQ(PayloadOf(chunk), payload);
}

TEST(QdrChunkTest, PictureEntriesAreUnpackedOnReading)
{
    // Unlike slices, pictures are expanded as they are read. StoredLength still tells the packed
    // size from the file, so it must not be taken as the size of Owned; UnpackedLength is the one
    // that matches.
    const std::vector<uint8_t> picture = test::RunBytes(40000, 14);
    const std::vector<uint8_t> packed = Packed(picture);
    // The second entry has equal lengths, so its bytes are taken as they are and never reach the
    // codec.
    const std::vector<uint8_t> plain = test::NoiseBytes(50, 15);
    const std::vector<uint8_t> payload = ByteWriter()
                                             .F64(2)
                                             .F64(static_cast<double>(packed.size()))
                                             .F64(40000)
                                             .Bytes(packed)
                                             .F64(50)
                                             .F64(50)
                                             .Bytes(plain)
                                             .Take();
    BoundedReader reader(payload);
    QdrPictureChunk chunk(QDR_TAG_TABLE_361_B);
    ASSERT_EQ(chunk.Read(reader), ERR_OK);
    ASSERT_EQ(chunk.Entries().size(), 2u);
    EXPECT_EQ(chunk.Entries()[0].StoredLength, static_cast<double>(packed.size()));
    EXPECT_EQ(chunk.Entries()[0].UnpackedLength, 40000.0);
    EXPECT_EQ(chunk.Entries()[0].Owned, picture);
    EXPECT_EQ(chunk.Entries()[1].Owned, plain);
}

struct ReadCase {
    const char* Name;
    uint32_t Tag;
    std::vector<uint8_t> Payload;
    uint32_t Result;
};

TEST(QdrChunkTest, CountsAreCheckedBeforeAnythingIsRead)
{
    const std::vector<uint8_t> packed = Packed(test::RunBytes(1000, 16));
    // Builds a table of one entry that ends right after its two lengths, so a check that came too
    // late would find no bytes to read.
    const auto entryHeader = [](double stored, double unpacked) {
        return ByteWriter().F64(1).F64(stored).F64(unpacked).Take();
    };
    // The stream expands to 1000 bytes but claims 999. All lengths pass their checks and only the
    // unpacking notices, so the result is ERR_IO.
    std::vector<uint8_t> expandsPastU =
        ByteWriter().F64(1).F64(static_cast<double>(packed.size())).F64(999).Bytes(packed).Take();
    // Two kinds of refusal are kept apart: a count above the table's capacity, 256 slices or 361
    // pictures, gives ERR_NO_SLICE_DATA, while a negative, NaN or unfulfillable count gives
    // ERR_LOAD_FAILED. A count of 256 is itself allowed and fails only for want of entries.
    // Several cases sit one past a limit: one stored byte allows 256 * 1 + 64 = 320 unpacked bytes
    // and 321 is claimed, and 9 voxels are announced with 8 present.
    const std::vector<ReadCase> cases{
        {"slice count 257", QDR_TAG_SLICE_TABLE, ByteWriter().F64(257).Take(), ERR_NO_SLICE_DATA},
        {"picture count 362", QDR_TAG_TABLE_361_C, ByteWriter().F64(362).Take(),
         ERR_NO_SLICE_DATA},
        {"slice count 256 without entries", QDR_TAG_SLICE_TABLE, ByteWriter().F64(256).Take(),
         ERR_LOAD_FAILED},
        {"slice count NaN", QDR_TAG_SLICE_TABLE, ByteWriter().F64(kNaN).Take(), ERR_LOAD_FAILED},
        {"picture count -1", QDR_TAG_TABLE_361_A, ByteWriter().F64(-1).Take(), ERR_LOAD_FAILED},
        {"voxel count NaN", QDR_TAG_VOXELS_1, ByteWriter().F64(kNaN).Take(), ERR_LOAD_FAILED},
        {"voxel count -1", QDR_TAG_VOXELS_2, ByteWriter().F64(-1).Take(), ERR_LOAD_FAILED},
        {"voxel count 1e300", QDR_TAG_VOXELS_3, ByteWriter().F64(1e300).Take(), ERR_LOAD_FAILED},
        {"voxel count beyond the file", QDR_TAG_VOXELS_1, ByteWriter().F64(9).Fill(8, 1).Take(),
         ERR_LOAD_FAILED},
        {"line count 1e300", QDR_TAG_ANGLE_TABLES, ByteWriter().F64(1e300).Take(),
         ERR_LOAD_FAILED},
        {"frame count NaN", QDR_TAG_ANGLE_TABLES, ByteWriter().F64(0).F64(kNaN).Take(),
         ERR_LOAD_FAILED},
        {"frame count beyond the file", QDR_TAG_ANGLE_TABLES,
         ByteWriter().F64(0).F64(2).F64(0.5).Take(), ERR_LOAD_FAILED},
        {"record count -1", QDR_TAG_RECORD_LIST, ByteWriter().F64(-1).Take(), ERR_LOAD_FAILED},
        {"record count beyond the file", QDR_TAG_RECORD_LIST,
         ByteWriter().F64(2).Fill(16, 0).Take(), ERR_LOAD_FAILED},
        {"stored length NaN", QDR_TAG_SLICE_TABLE, entryHeader(kNaN, 4), ERR_LOAD_FAILED},
        {"stored bytes beyond the file", QDR_TAG_SLICE_TABLE, entryHeader(10, 10),
         ERR_LOAD_FAILED},
        {"packed entry above 256 K + 64", QDR_TAG_SLICE_TABLE,
         ByteWriter().F64(1).F64(1).F64(321).U8(0).Take(), ERR_LOAD_FAILED},
        {"packed picture expanding past U", QDR_TAG_TABLE_361_D, expandsPastU, ERR_IO},
        {"short information block", QDR_TAG_INFO_BLOCK, std::vector<uint8_t>(16383),
         ERR_LOAD_FAILED},
        {"short user block", QDR_TAG_USER2_INFO, std::vector<uint8_t>(8191), ERR_LOAD_FAILED},
    };
    for (const ReadCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        // Every case goes through Create, so the tag alone selects the reader under test. A new
        // chunk each time keeps a failed read from affecting the next case.
        std::unique_ptr<QdrChunk> chunk = QdrChunk::Create(testCase.Tag);
        ASSERT_NE(chunk, nullptr);
        BoundedReader reader(testCase.Payload);
        EXPECT_EQ(chunk->Read(reader), testCase.Result);
    }
}

TEST(QdrChunkTest, VoxelAndRecordPayloads)
{
    const std::vector<uint8_t> voxels = test::NoiseBytes(24, 17);
    QdrVoxelChunk voxelChunk(QDR_TAG_VOXELS_2);
    voxelChunk.Lend(voxels);
    // The voxel count is in bytes, whereas the record count further down is in whole records.
    EXPECT_EQ(PayloadOf(voxelChunk), ByteWriter().F64(24).Bytes(voxels).Take());

    const std::vector<uint8_t> records = test::NoiseBytes(48, 18);
    QdrRecordChunk recordChunk;
    recordChunk.Lend(records);
    // The count is derived from the lent bytes: 48 bytes at 16 per record make 3.
    EXPECT_EQ(recordChunk.Count(), 3);
    const std::vector<uint8_t> payload = ByteWriter().F64(3).Bytes(records).Take();
    EXPECT_EQ(PayloadOf(recordChunk), payload);
    BoundedReader reader(payload);
    QdrRecordChunk read;
    ASSERT_EQ(read.Read(reader), ERR_OK);
    EXPECT_EQ(std::vector<uint8_t>(read.Records().begin(), read.Records().end()), records);
}

// A count that is not a whole number is truncated toward zero: 2.9 records
// read two, and the bytes behind them stay for the next chunk.
TEST(QdrChunkTest, FractionalCountsAreTruncated)
{
    // All three records are present, so rounding 2.9 up to 3 would pass the length check. Only the
    // count and the remaining bytes reveal it.
    const std::vector<uint8_t> records = test::NoiseBytes(3 * CONTOUR_RECORD_BYTES, 12);
    for (const double stored : {2.9, 2.0, 2.5}) {
        SCOPED_TRACE(stored);
        const std::vector<uint8_t> payload = ByteWriter().F64(stored).Bytes(records).Take();
        BoundedReader reader(payload);
        QdrRecordChunk chunk;
        ASSERT_EQ(chunk.Read(reader), ERR_OK);
        EXPECT_EQ(chunk.Count(), 2);
        EXPECT_EQ(std::vector<uint8_t>(chunk.Records().begin(), chunk.Records().end()),
                  std::vector<uint8_t>(records.begin(), records.begin() + 2 * CONTOUR_RECORD_BYTES));
        // Exactly one record must be left. Consuming it would make the next chunk start at the
        // wrong place.
        EXPECT_EQ(reader.Remaining(), CONTOUR_RECORD_BYTES);
    }
}

}  // namespace
}  // namespace quadrel
