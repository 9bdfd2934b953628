#include "engine/document/PackedBlockTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace quadrel {
namespace {

// Caller entries 0..n-1 with distinct lengths and data pointers into `bytes`.
std::vector<PackedBlock> CallerEntries(std::vector<uint8_t>& bytes, size_t count)
{
    std::vector<PackedBlock> entries(count);
    for (size_t i = 0; i < count; ++i) {
        entries[i].StoredLength = static_cast<double>(i + 1);
        entries[i].UnpackedLength = static_cast<double>(2 * i + 3);
        entries[i].Data = bytes.data() + i;
    }
    return entries;
}

TEST(PackedBlockTableTest, StartsWithEmptyEntries)
{
    const PictureTable table;
    for (size_t i = 0; i < PictureTable::Size; ++i) {
        ASSERT_EQ(table.Entries()[i].StoredLength, 0.0) << i;
        ASSERT_EQ(table.Entries()[i].UnpackedLength, 0.0) << i;
        ASSERT_EQ(table.Entries()[i].Data, nullptr) << i;
    }
}

TEST(PackedBlockTableTest, BorrowsTheFirstEntries)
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
    std::vector<uint8_t> bytes(SliceTable::Size + 1, 0);
    const std::vector<PackedBlock> entries = CallerEntries(bytes, SliceTable::Size + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        SliceTable table;
        EXPECT_EQ(table.BorrowEntries(entries.data(), c.Count), c.Result);
        const size_t copied = c.Result == ERR_OK ? c.Count : 0;
        for (size_t i = 0; i < SliceTable::Size; ++i) {
            const PackedBlock expected = i < copied ? entries[i] : PackedBlock{};
            ASSERT_EQ(table.Entries()[i].StoredLength, expected.StoredLength) << i;
            ASSERT_EQ(table.Entries()[i].UnpackedLength, expected.UnpackedLength) << i;
            ASSERT_EQ(table.Entries()[i].Data, expected.Data) << i;
        }
    }
    SliceTable table;
    EXPECT_EQ(table.BorrowEntries(nullptr, 1), ERR_NULL_OBJECT);
}

TEST(PackedBlockTableTest, AdoptedBytesBelongToTheEntry)
{
    SliceTable table;
    const std::vector<uint8_t> bytes = {9, 8, 7, 6, 5};
    EXPECT_EQ(table.Adopt(4, 5.0, 12.0, bytes), ERR_OK);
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

    EXPECT_EQ(table.Adopt(SliceTable::Size, 1.0, 1.0, {1}), ERR_BAD_INDEX);
    EXPECT_EQ(table.Adopt(SliceTable::Size - 1, 1.0, 1.0, {3}), ERR_OK);
    EXPECT_EQ(table.Entries()[SliceTable::Size - 1].Data[0], 3);
}

// A caller handing the table's own entries back keeps the adopted bytes
// alive: the entry still points at readable data afterwards.
TEST(PackedBlockTableTest, OwnEntriesHandedBackStayValid)
{
    PictureTable table;
    ASSERT_EQ(table.Adopt(0, 3.0, 3.0, {10, 20, 30}), ERR_OK);
    ASSERT_EQ(table.Adopt(1, 2.0, 2.0, {40, 50}), ERR_OK);
    std::array<PackedBlock, 2> copies = {table.Entries()[0], table.Entries()[1]};

    EXPECT_EQ(table.BorrowEntries(table.Entries(), 2), ERR_OK);
    EXPECT_EQ(table.BorrowEntries(copies.data(), 2), ERR_OK);
    EXPECT_EQ(table.Entries()[0].Data[2], 30);
    EXPECT_EQ(table.Entries()[1].Data[1], 50);

    // Shifted by one within the table: entry 0 now borrows entry 1's bytes.
    EXPECT_EQ(table.BorrowEntries(table.Entries() + 1, 1), ERR_OK);
    EXPECT_EQ(table.Entries()[0].StoredLength, 2.0);
    EXPECT_EQ(table.Entries()[0].Data[0], 40);
}

}  // namespace
}  // namespace quadrel
