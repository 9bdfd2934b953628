// Filling the engine's document through the entry and reading it back: the
// information blocks, voxel pointers, slice table, contour records, and
// clearing the document.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "quadrel/msg3d.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using test::ExpectedReply;
using test::Msg3DCall;
using test::PointsTo;
using test::ReplyMatches;

// Stores blocks, pointers and records in one engine's document with set messages, reads them back
// with get messages and compares both the reply and the bytes. The fixture makes an engine before
// each test; ScanBlock, SetScanInfo and GetBlock then carry the header to the document and back.
// The header has to be set before a slice table, because its slice count decides whether a table
// is taken. Ownership differs by kind: a voxel pointer comes back as the very address that was
// set, while slice images are copied into the engine.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The helpers are static and hold no state, so one call's data reaches the next only through the
// engine's document.
class DocumentRoundTrip : public test::EngineStateTest {
protected:
    // The base set-up runs before the engine is made. A failed creation is fatal here, and
    // GoogleTest then skips the test body, so no test sends its messages without an engine.
    void SetUp() override
    {
        test::EngineStateTest::SetUp();
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    }

    // A patterned header with the given grid flag, the fields the header
    // rule reads those of a small sound volume.
    static std::vector<uint8_t> ScanBlock(double gridFlag, uint32_t seed)
    {
        std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES);
        // The pattern goes in first: in the other order it would overwrite the fields that make
        // the header acceptable. Different seeds give different blocks, so a stale block cannot
        // pass for a new one.
        test::FillPattern(block, seed);
        test::WriteSoundFields(block, gridFlag);
        return block;
    }

    // Returns just the result code, so that tests of refused headers can compare it directly.
    static uint32_t SetScanInfo(std::vector<uint8_t>& block)
    {
        return Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, block.data()).Result;
    }

    // Reply.Ptr is expected to point into Bytes. Returning the pair from GetBlock keeps that true,
    // since moving a vector hands over its buffer; a copied BlockCopy would have its bytes at
    // another address.
    struct BlockCopy {
        Msg3DReply Reply{};
        std::vector<uint8_t> Bytes;
    };

    // ECM_GET_INFO into a block of 0xEE bytes.
    static BlockCopy GetBlock(uint32_t subCode, size_t size)
    {
        // The 0xEE filling tells a block the engine wrote as zeros from one it never wrote, which
        // the test of the cleared document depends on.
        BlockCopy copy{Msg3DReply{}, std::vector<uint8_t>(size, 0xEE)};
        copy.Reply = Msg3DCall(ECM_GET_INFO, subCode, 0, 0, 0, nullptr, copy.Bytes.data());
        return copy;
    }
};

struct GridFlagCase {
    double GridFlag;
    uint32_t Result;
};

TEST_F(DocumentRoundTrip, ScanBlockComesBackWhateverItsGridFlag)
{
    // Only 0.0 and 1.0 are taken, as a load takes them (the document alone
    // would truncate 0.5 to a Cartesian and 1.9 to an acquisition grid, which
    // no preparation then accepts); anything else is refused and leaves the
    // block held before.
    constexpr std::array<GridFlagCase, 7> kCases{{
        {0.0, ERR_OK},
        {0.5, ERR_BAD_GEOMETRY_KIND},
        {1.0, ERR_OK},
        {1.9, ERR_BAD_GEOMETRY_KIND},
        {2.0, ERR_BAD_GEOMETRY_KIND},
        {-1.0, ERR_BAD_GEOMETRY_KIND},
        {kNaN, ERR_BAD_GEOMETRY_KIND},
    }};
    uint32_t seed = 100;
    // The block the document should hold now. The first case must be an accepted one, or this
    // would still be empty at the first comparison.
    std::vector<uint8_t> held;
    for (const GridFlagCase& testCase : kCases) {
        SCOPED_TRACE(testCase.GridFlag);
        // Each case has its own seed, 101 to 107. After 0.5 is refused the read must give the
        // block of seed 101; after 1.0 is taken, the block of seed 103 has to survive the four
        // refusals that follow.
        std::vector<uint8_t> block = ScanBlock(testCase.GridFlag, ++seed);
        EXPECT_EQ(SetScanInfo(block), testCase.Result);
        if (testCase.Result == ERR_OK) {
            held = block;
        }
        const BlockCopy copy = GetBlock(ECC_INFO_SCAN, SCAN_INFO_BLOCK_BYTES);
        EXPECT_TRUE(ReplyMatches(copy.Reply, ExpectedReply{.Ptr = PointsTo(copy.Bytes.data())}));
        EXPECT_EQ(copy.Bytes, held);
    }
    // A null block is refused both when setting and when reading.
    EXPECT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_SCAN).Result, ERR_NULL_OBJECT);
}

TEST_F(DocumentRoundTrip, BothUserBlocksComeBackSeparately)
{
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES);
    std::vector<uint8_t> user2(USER_INFO_BLOCK_BYTES);
    test::FillPattern(user, 21);
    test::FillPattern(user2, 22);
    // Both blocks are stored before either is read: if they shared storage, the first read would
    // return the pattern of seed 22.
    EXPECT_EQ(Msg3DCall(ECM_SET_USER_INFO, 0, 0, 0, 0, user.data()).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_SET_USER2_INFO, 0, 0, 0, 0, user2.data()).Result, ERR_OK);

    const BlockCopy copy = GetBlock(ECC_INFO_USER, USER_INFO_BLOCK_BYTES);
    const BlockCopy copy2 = GetBlock(ECC_INFO_USER2, USER_INFO_BLOCK_BYTES);
    EXPECT_TRUE(ReplyMatches(copy.Reply, ExpectedReply{.Ptr = PointsTo(copy.Bytes.data())}));
    EXPECT_TRUE(ReplyMatches(copy2.Reply, ExpectedReply{.Ptr = PointsTo(copy2.Bytes.data())}));
    EXPECT_EQ(copy.Bytes, user);
    EXPECT_EQ(copy2.Bytes, user2);

    EXPECT_EQ(Msg3DCall(ECM_SET_USER_INFO, 0).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_SET_USER2_INFO, 0).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_USER).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_USER2).Result, ERR_NULL_OBJECT);
}

TEST_F(DocumentRoundTrip, VoxelPointersComeBackInTheReplyPtr)
{
    // The sub-code that stores a pointer, paired with the one that reads it back.
    struct VoxelCase {
        uint32_t SetSubCode;
        uint32_t GetSubCode;
    };
    constexpr std::array<VoxelCase, 3> kCases{{
        {ECC_VOLUME_DATA, ECC_INFO_VOLUME_DATA},
        {ECC_VOLUME_DATA2, ECC_INFO_VOLUME_DATA2},
        {ECC_VOLUME_SLICES, ECC_INFO_VOLUME_SLICES},
    }};
    std::array<std::vector<uint8_t>, 3> buffers{std::vector<uint8_t>(8, 1),
                                                std::vector<uint8_t>(8, 2),
                                                std::vector<uint8_t>(8, 3)};
    // Its address belongs to none of the buffers, so a reply that still carries it shows that the
    // engine left the caller's pointer alone.
    int marker = 0;
    for (const VoxelCase& testCase : kCases) {
        SCOPED_TRACE(testCase.GetSubCode);
        // Unset: 1108 and the caller's word stays.
        EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_GET_INFO, testCase.GetSubCode, 0, 0, 0, nullptr,
                                           &marker),
                                 ExpectedReply{.Result = ERR_NULL_OBJECT,
                                               .Ptr = PointsTo(&marker)}));
        // A null pointer cannot be used to unset an entry; it is refused.
        EXPECT_EQ(Msg3DCall(ECM_SET_VOLUME, testCase.SetSubCode).Result, ERR_NULL_OBJECT);
    }
    // The three pointers are set before any is read, so a message that wrote into another one's
    // place would show up below.
    for (size_t index = 0; index < kCases.size(); ++index) {
        EXPECT_EQ(Msg3DCall(ECM_SET_VOLUME, kCases[index].SetSubCode, 0, 0, 0,
                            buffers[index].data())
                      .Result,
                  ERR_OK);
    }
    for (size_t index = 0; index < kCases.size(); ++index) {
        SCOPED_TRACE(index);
        // The caller's pointer is replaced in the reply by the stored address; no voxels are
        // copied to it.
        EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_GET_INFO, kCases[index].GetSubCode, 0, 0, 0,
                                           nullptr, &marker),
                                 ExpectedReply{.Ptr = PointsTo(buffers[index].data())}));
    }
}

TEST_F(DocumentRoundTrip, SliceTableAndItsAddress)
{
    std::vector<uint8_t> header = ScanBlock(1.0, 41);
    // The table message carries no length of its own. This count, written over the patterned
    // header, makes it three entries.
    test::PutDouble(header, INFO_SLICE_COUNT, 3.0);
    ASSERT_EQ(SetScanInfo(header), ERR_OK);

    std::array<std::array<uint8_t, 16>, 3> images{};
    for (size_t index = 0; index < images.size(); ++index) {
        images[index].fill(static_cast<uint8_t>(index + 1));
    }
    // The middle entry has two different lengths, so a table that swapped them or kept one for
    // both would fail the comparison.
    std::array<PackedBlock, 3> entries{{
        {16.0, 16.0, images[0].data()},
        {10.0, 16.0, images[1].data()},
        {16.0, 16.0, images[2].data()},
    }};
    EXPECT_EQ(Msg3DCall(ECM_SET_SLICE_TABLE, 0, 0, 0, 0, entries.data()).Result, ERR_OK);

    int marker = 0;
    const Msg3DReply reply = Msg3DCall(ECM_GET_INFO, ECC_INFO_TABLE, 0, 0, 0, nullptr, &marker);
    ASSERT_EQ(reply.Result, ERR_OK);
    // Fatal, because the reply is read as a table next, and reading an int that way would run past
    // its end.
    ASSERT_NE(reply.Ptr, &marker);
    const PackedBlock* table = static_cast<const PackedBlock*>(reply.Ptr);
    for (size_t index = 0; index < entries.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(table[index].StoredLength, entries[index].StoredLength);
        EXPECT_EQ(table[index].UnpackedLength, entries[index].UnpackedLength);
        // The engine keeps its own copy of the stored bytes.
        ASSERT_NE(table[index].Data, nullptr);
        EXPECT_NE(table[index].Data, entries[index].Data);
        // Lengths are stored as doubles and need converting before they can bound the byte range.
        const auto stored = static_cast<size_t>(entries[index].StoredLength);
        EXPECT_EQ(std::vector<uint8_t>(table[index].Data, table[index].Data + stored),
                  std::vector<uint8_t>(stored, static_cast<uint8_t>(index + 1)));
    }
    // Entries past the count stay empty up to the end of the fixed-size table: with three slices,
    // index 3 is the first empty one.
    EXPECT_EQ(table[3].Data, nullptr);
    EXPECT_EQ(table[SLICE_TABLE_ENTRIES - 1].StoredLength, 0.0);

    // The address is the same on every read.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_GET_INFO, ECC_INFO_TABLE),
                             ExpectedReply{.Ptr = PointsTo(table)}));
}

TEST_F(DocumentRoundTrip, SliceTableRefusals)
{
    struct SliceCountCase {
        double SliceCount;
        bool NullEntries;
        uint32_t Result;
    };
    // A count of 256 is the largest taken and 257 is refused. Zero is answered with the
    // null-object code although entries are given, unlike the negative and NaN counts.
    constexpr std::array<SliceCountCase, 6> kCases{{
        {3.0, true, ERR_NULL_OBJECT},
        {0.0, false, ERR_NULL_OBJECT},
        {-1.0, false, ERR_BAD_COUNT},
        {257.0, false, ERR_BAD_COUNT},
        {kNaN, false, ERR_BAD_COUNT},
        {256.0, false, ERR_OK},
    }};
    std::array<uint8_t, 4> image{1, 2, 3, 4};
    // The entries are sound and share one small image, so a refusal can only come from the count
    // or the null pointer.
    std::vector<PackedBlock> entries(SLICE_TABLE_ENTRIES, PackedBlock{4.0, 4.0, image.data()});
    for (const SliceCountCase& testCase : kCases) {
        SCOPED_TRACE(testCase.SliceCount);
        std::vector<uint8_t> header = ScanBlock(1.0, 43);
        test::PutDouble(header, INFO_SLICE_COUNT, testCase.SliceCount);
        // The header is accepted even with a count of -1 or NaN; the count is judged when the
        // table is set.
        ASSERT_EQ(SetScanInfo(header), ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_SET_SLICE_TABLE, 0, 0, 0, 0,
                            testCase.NullEntries ? nullptr : entries.data())
                      .Result,
                  testCase.Result);
    }
}

TEST_F(DocumentRoundTrip, ContourRecordsAndARefusedCount)
{
    std::vector<uint8_t> records(2 * CONTOUR_RECORD_BYTES);
    test::FillPattern(records, 51);
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SET_OBLIQUE_CONTOUR_4SAVE, 0, 2, 0, 0, records.data()),
                             ExpectedReply{}));

    struct RefusedCase {
        int32_t Count;
        bool NullRecords;
    };
    // A null pointer with a valid count also answers with the bad-count code here, not with the
    // null-object code used by the block messages.
    constexpr std::array<RefusedCase, 3> kRefused{{{0, false}, {-1, false}, {1, true}}};
    // Bytes unlike the stored pattern, so a refused call that still wrote something would change
    // the records read back below.
    std::vector<uint8_t> other(CONTOUR_RECORD_BYTES, 0x77);
    for (const RefusedCase& refused : kRefused) {
        SCOPED_TRACE(refused.Count);
        EXPECT_EQ(Msg3DCall(ECM_SET_OBLIQUE_CONTOUR_4SAVE, 0, refused.Count, 0, 0,
                            refused.NullRecords ? nullptr : other.data())
                      .Result,
                  ERR_BAD_COUNT);
    }

    // The first records stay.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_GET_OBLIQUE_CONTOUR_4LOAD, ECC_CONTOUR_NUMBER),
                             ExpectedReply{.Param0 = test::Is(2)}));
    // The data message is given no buffer size, so the buffer must already hold the number of
    // records reported by the message before it.
    std::vector<uint8_t> copy(2 * CONTOUR_RECORD_BYTES, 0);
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_GET_OBLIQUE_CONTOUR_4LOAD, ECC_CONTOUR_DATA, 0, 0, 0,
                                       nullptr, copy.data()),
                             ExpectedReply{.Ptr = PointsTo(copy.data()), .Param0 = test::Is(2)}));
    EXPECT_EQ(copy, records);
    // No buffer to copy into.
    EXPECT_EQ(Msg3DCall(ECM_GET_OBLIQUE_CONTOUR_4LOAD, ECC_CONTOUR_DATA).Result, ERR_NULL_OBJECT);
}

TEST_F(DocumentRoundTrip, FileClearLeavesAnEmptyDocument)
{
    // Something of several kinds is stored first, so that the empty answers after the clear prove
    // a change.
    std::vector<uint8_t> block = ScanBlock(0.0, 61);
    ASSERT_EQ(SetScanInfo(block), ERR_OK);
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES, 0x33);
    ASSERT_EQ(Msg3DCall(ECM_SET_USER_INFO, 0, 0, 0, 0, user.data()).Result, ERR_OK);
    std::vector<uint8_t> voxels(8, 5);
    ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, voxels.data()).Result, ERR_OK);
    std::vector<uint8_t> records(CONTOUR_RECORD_BYTES, 0x44);
    ASSERT_EQ(Msg3DCall(ECM_SET_OBLIQUE_CONTOUR_4SAVE, 0, 1, 0, 0, records.data()).Result, ERR_OK);

    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_FILE_CLEAR, 0), ExpectedReply{}));

    // A cleared block is still readable and gives zeros with ERR_OK, whereas a cleared voxel
    // pointer below answers as one that was never set.
    const BlockCopy header = GetBlock(ECC_INFO_SCAN, SCAN_INFO_BLOCK_BYTES);
    EXPECT_EQ(header.Reply.Result, ERR_OK);
    EXPECT_EQ(header.Bytes, std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0));
    const BlockCopy userCopy = GetBlock(ECC_INFO_USER, USER_INFO_BLOCK_BYTES);
    EXPECT_EQ(userCopy.Reply.Result, ERR_OK);
    EXPECT_EQ(userCopy.Bytes, std::vector<uint8_t>(USER_INFO_BLOCK_BYTES, 0));
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_VOLUME_DATA).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_GET_OBLIQUE_CONTOUR_4LOAD, ECC_CONTOUR_NUMBER).Param0, 0);
    // The reserved file operations only need the document.
    EXPECT_EQ(Msg3DCall(ECM_FILE_RESERVED_1, 0).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_FILE_RESERVED_2, 0).Result, ERR_OK);
}

}  // namespace
}  // namespace quadrel
