/*
 * Checks fixed-size tables of packed blocks, where an entry pairs two lengths with a pointer to
 * bytes that the table owns. Bytes come in either as a copy of a caller's entries, which succeeds
 * or fails as a whole, or one entry at a time through Adopt. The tests free, replace or alias the
 * source bytes to show that the table depends on nothing outside itself. Slice and picture tables
 * share this behaviour.
 */
#include "engine/document/PackedBlockTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace quadrel {
namespace {

// Caller entries 0..n-1 with distinct lengths; entry i holds i + 1 bytes of
// value i, in `images`.
std::vector<PackedBlock> CallerEntries(std::vector<std::vector<uint8_t>>& images, size_t count)
{
    // The entries hold bare pointers into these buffers, so they can be read only while the caller
    // keeps images alive.
    images.assign(count, {});
    std::vector<PackedBlock> entries(count);
    for (size_t i = 0; i < count; ++i) {
        images[i].assign(i + 1, static_cast<uint8_t>(i));
        entries[i].StoredLength = static_cast<double>(i + 1);
        // The two lengths differ for every i (entry 2 has 3 and 7), so swapping them in a copy
        // would be noticed.
        entries[i].UnpackedLength = static_cast<double>(2 * i + 3);
        entries[i].Data = images[i].data();
    }
    return entries;
}

// An unused entry is recognised by zero lengths and a null pointer, the state the other tests
// expect in entries that nothing has filled.
TEST(PackedBlockTableTest, StartsWithEmptyEntries)
{
    const PictureTable table;
    for (size_t i = 0; i < PictureTable::Size; ++i) {
        ASSERT_EQ(table.Entries()[i].StoredLength, 0.0) << i;
        ASSERT_EQ(table.Entries()[i].UnpackedLength, 0.0) << i;
        ASSERT_EQ(table.Entries()[i].Data, nullptr) << i;
    }
}

// The copies outlive the caller's images: the test frees them before it
// reads the table.
TEST(PackedBlockTableTest, CopiesTheFirstEntriesWithTheirBytes)
{
    struct Case {
        size_t Count;
        uint32_t Result;
    };
    const Case cases[] = {
        {0, ERR_OK},
        {1, ERR_OK},
        {3, ERR_OK},
        {SliceTable::Size, ERR_OK},
        {SliceTable::Size + 1, ERR_BAD_INDEX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        std::vector<std::vector<uint8_t>> images;
        // One entry more than the table holds, so that the count of Size + 1 describes real memory
        // and is refused for its size alone.
        const std::vector<PackedBlock> entries = CallerEntries(images, SliceTable::Size + 1);
        SliceTable table;
        EXPECT_EQ(table.CopyEntries(entries.data(), c.Count), c.Result);
        images.clear();
        // A count that is too large copies nothing; it is not cut down to the entries that would
        // fit.
        const size_t copied = c.Result == ERR_OK ? c.Count : 0;
        for (size_t i = 0; i < SliceTable::Size; ++i) {
            const PackedBlock& entry = table.Entries()[i];
            if (i >= copied) {
                ASSERT_EQ(entry.StoredLength, 0.0) << i;
                ASSERT_EQ(entry.Data, nullptr) << i;
                continue;
            }
            ASSERT_EQ(entry.StoredLength, entries[i].StoredLength) << i;
            ASSERT_EQ(entry.UnpackedLength, entries[i].UnpackedLength) << i;
            ASSERT_NE(entry.Data, entries[i].Data) << i;
            // Entry i holds i + 1 bytes, so this compares its full stored length, read after the
            // caller's buffers are gone.
            ASSERT_EQ(std::vector<uint8_t>(entry.Data, entry.Data + i + 1),
                      std::vector<uint8_t>(i + 1, static_cast<uint8_t>(i)))
                << i;
        }
    }
    SliceTable table;
    // A null source is refused once there is something to copy.
    EXPECT_EQ(table.CopyEntries(nullptr, 1), ERR_NULL_OBJECT);
}

// An entry whose stored length is no byte count, or that has bytes but no
// data, refuses the whole copy: the table keeps what it held.
TEST(PackedBlockTableTest, BadEntryRefusesTheCopyAndChangesNothing)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Name;
        double StoredLength;
        bool NullData;
        uint32_t Result;
    };
    // 3e9 is a whole number but exceeds 2,147,483,647, the largest int32. A null pointer is an
    // error only together with a non-zero length, so the last case is a valid empty entry.
    const Case cases[] = {
        {"length -1", -1.0, false, ERR_BAD_SIZE},
        {"length NaN", kNaN, false, ERR_BAD_SIZE},
        {"length infinite", kInfinity, false, ERR_BAD_SIZE},
        {"length beyond int32", 3e9, false, ERR_BAD_SIZE},
        {"bytes without data", 2.0, true, ERR_NULL_OBJECT},
        {"no bytes, no data", 0.0, true, ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SliceTable table;
        // Entry 0 starts with two bytes while the caller's entry 0 has one, so its stored length
        // tells whether the copy took place.
        ASSERT_EQ(table.Adopt(0, 2.0, 2.0, {7, 8}), ERR_OK);
        std::vector<std::vector<uint8_t>> images;
        std::vector<PackedBlock> entries = CallerEntries(images, 3);
        // The bad entry is the last of three. A copy that checked each entry only on reaching it
        // would already have overwritten entries 0 and 1.
        entries[2].StoredLength = c.StoredLength;
        entries[2].Data = c.NullData ? nullptr : entries[2].Data;
        EXPECT_EQ(table.CopyEntries(entries.data(), 3), c.Result);
        const PackedBlock& first = table.Entries()[0];
        if (c.Result == ERR_OK) {
            EXPECT_EQ(first.StoredLength, 1.0);
            EXPECT_EQ(table.Entries()[2].Data, nullptr);
        } else {
            // After a refusal entry 0 keeps both its length and its bytes, and entry 1, which was
            // empty before, has received nothing from the valid part of the input.
            EXPECT_EQ(first.StoredLength, 2.0);
            EXPECT_EQ(std::vector<uint8_t>(first.Data, first.Data + 2),
                      (std::vector<uint8_t>{7, 8}));
            EXPECT_EQ(table.Entries()[1].Data, nullptr);
        }
    }
}

TEST(PackedBlockTableTest, AdoptedBytesBelongToTheEntry)
{
    SliceTable table;
    const std::vector<uint8_t> bytes = {9, 8, 7, 6, 5};
    EXPECT_EQ(table.Adopt(4, 5.0, 12.0, bytes), ERR_OK);
    // The reference stays bound to slot 4 through the later calls, but its Data pointer changes
    // with each Adopt and has to be read again.
    const PackedBlock& entry = table.Entries()[4];
    EXPECT_EQ(entry.StoredLength, 5.0);
    EXPECT_EQ(entry.UnpackedLength, 12.0);
    ASSERT_NE(entry.Data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(entry.Data, entry.Data + 5), bytes);

    // New bytes replace the old ones; no bytes give a null data pointer.
    EXPECT_EQ(table.Adopt(4, 2.0, 2.0, {1, 2}), ERR_OK);
    EXPECT_EQ(std::vector<uint8_t>(entry.Data, entry.Data + 2), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(table.Adopt(4, 0.0, 0.0, {}), ERR_OK);
    EXPECT_EQ(entry.Data, nullptr);

    // Size is the first index out of range, and Size - 1 is the last one that can be used.
    EXPECT_EQ(table.Adopt(SliceTable::Size, 1.0, 1.0, {1}), ERR_BAD_INDEX);
    EXPECT_EQ(table.Adopt(SliceTable::Size - 1, 1.0, 1.0, {3}), ERR_OK);
    EXPECT_EQ(table.Entries()[SliceTable::Size - 1].Data[0], 3);
}

// A caller handing the table's own entries back (all, or shifted by one)
// gets the same bytes: everything is copied before any entry changes.
TEST(PackedBlockTableTest, OwnEntriesHandedBackStayValid)
{
    PictureTable table;
    ASSERT_EQ(table.Adopt(0, 3.0, 3.0, {10, 20, 30}), ERR_OK);
    ASSERT_EQ(table.Adopt(1, 2.0, 2.0, {40, 50}), ERR_OK);

    // The source pointers here are the table's own buffers. Releasing entry 0's bytes before
    // copying them would read freed memory.
    EXPECT_EQ(table.CopyEntries(table.Entries(), 2), ERR_OK);
    EXPECT_EQ(table.Entries()[0].Data[2], 30);
    EXPECT_EQ(table.Entries()[1].Data[1], 50);

    // Shifted by one within the table: entry 0 now holds entry 1's bytes.
    EXPECT_EQ(table.CopyEntries(table.Entries() + 1, 1), ERR_OK);
    EXPECT_EQ(table.Entries()[0].StoredLength, 2.0);
    EXPECT_EQ(table.Entries()[0].Data[0], 40);
    EXPECT_EQ(table.Entries()[0].Data[1], 50);
}

}  // namespace
}  // namespace quadrel
