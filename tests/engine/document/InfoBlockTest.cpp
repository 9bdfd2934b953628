/*
 * Checks fixed-size byte blocks whose fields are doubles addressed by byte offset. A block starts
 * zeroed, is filled either field by field or by copying a whole image in, and reads back through
 * the same offsets. The tests look at the raw bytes as well as the values, since the byte layout
 * itself is part of what is promised.
 */
#include "engine/document/InfoBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace quadrel {
namespace {

TEST(InfoBlockTest, StartsZero)
{
    const ScanInfoBlock header;
    for (size_t i = 0; i < ScanInfoBlock::Size; ++i) {
        ASSERT_EQ(header.Bytes()[i], 0) << "byte " << i;
    }
    EXPECT_EQ(header.ReadDouble(INFO_GRID_FLAG), 0.0);
}

// Doubles are stored least significant byte first, IEEE binary64.
TEST(InfoBlockTest, WritesLittleEndianDoublesAtTheirOffset)
{
    struct Case {
        size_t Offset;
        double Value;
        std::array<uint8_t, 8> Bytes;
    };
    // Offset 3 shows that a field need not be aligned, and Size - 8 is the last offset where eight
    // bytes still fit. As a worked value, 170 is 1.328125 x 2^7, hence the high bytes 0x40 0x65
    // 0x40, stored last.
    const Case cases[] = {
        {INFO_GRID_FLAG, 1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {INFO_FORMAT_MARKER, 170.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x65, 0x40}},
        {INFO_EXTENT_X, -2.5, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}},
        {3, 1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {ScanInfoBlock::Size - 8, 1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Offset);
        ScanInfoBlock header;
        header.WriteDouble(c.Offset, c.Value);
        // The whole block is scanned, so a write that spills outside its eight bytes fails too.
        // For offset 3 only bytes 3 to 10 may differ from zero.
        for (size_t i = 0; i < ScanInfoBlock::Size; ++i) {
            const bool inField = i >= c.Offset && i < c.Offset + 8;
            const uint8_t expected = inField ? c.Bytes[i - c.Offset] : 0;
            ASSERT_EQ(header.Bytes()[i], expected) << "byte " << i;
        }
        EXPECT_EQ(header.ReadDouble(c.Offset), c.Value);
    }
}

TEST(InfoBlockTest, ReadsDoublesFromBytesCopiedIn)
{
    std::vector<uint8_t> bytes(UserInfoBlock::Size, 0);
    const std::array<uint8_t, 8> marker = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x65, 0x40};
    for (size_t i = 0; i < marker.size(); ++i) {
        bytes[USER_VALUE_HIGH + i] = marker[i];
    }
    UserInfoBlock user;
    user.CopyFrom(bytes.data());
    EXPECT_EQ(user.ReadDouble(USER_VALUE_HIGH), 170.0);
    // The neighbouring field stays zero, so the two offsets do not overlap.
    EXPECT_EQ(user.ReadDouble(USER_VALUE_LOW), 0.0);

    // The 0xAB fill exposes any byte that CopyTo leaves unwritten.
    std::vector<uint8_t> out(UserInfoBlock::Size, 0xAB);
    user.CopyTo(out.data());
    EXPECT_EQ(out, bytes);
}

// A field that would reach past the end reads as NaN and writes nothing.
TEST(InfoBlockTest, OffsetsPastTheEndTouchNothing)
{
    // Size - 7 is one byte too far. The offsets near the top of size_t catch a bounds check that
    // adds first: max - 3 plus 8 wraps around to 4 and would look as if it fitted.
    const size_t cases[] = {
        UserInfoBlock::Size - 7,
        UserInfoBlock::Size,
        UserInfoBlock::Size + 100,
        std::numeric_limits<size_t>::max() - 3,
        std::numeric_limits<size_t>::max(),
    };
    for (const size_t offset : cases) {
        SCOPED_TRACE(offset);
        UserInfoBlock user;
        user.WriteDouble(offset, 1.0);
        for (size_t i = 0; i < UserInfoBlock::Size; ++i) {
            ASSERT_EQ(user.Bytes()[i], 0) << "byte " << i;
        }
        EXPECT_TRUE(std::isnan(user.ReadDouble(offset)));
    }
}

}  // namespace
}  // namespace quadrel
