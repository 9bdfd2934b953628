// The bounded reader: reads succeed only whole, fields are little-endian,
// counts are checked against the bytes that remain, and a file reader takes
// its size from the file and refuses anything but a regular file.
#include "engine/document/BoundedReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/files/VolumeFileTestSupport.h"

namespace quadrel {
namespace {

// The 15 bytes are used up as 2 + 4 + 1 + 8. Bytes 01 02 read as 0x0201, and the last eight,
// ending in F0 3F, are the double 1.0.
TEST(BoundedReaderTest, FieldsAreLittleEndianAndReadsAreWhole)
{
    const std::vector<uint8_t> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F};
    BoundedReader reader(bytes);
    EXPECT_EQ(reader.Size(), 15u);
    EXPECT_EQ(reader.ReadU16(), 0x0201);
    EXPECT_EQ(reader.ReadU32(), 0x06050403u);
    EXPECT_EQ(reader.ReadU8(), 0x07);
    EXPECT_EQ(reader.Position(), 7u);
    EXPECT_EQ(reader.ReadF64(), 1.0);
    EXPECT_EQ(reader.Remaining(), 0u);
    // Seven bytes remain: a double needs eight.
    ASSERT_TRUE(reader.Seek(8));
    EXPECT_FALSE(reader.ReadF64().has_value());
    std::array<uint8_t, 8> eight{};
    EXPECT_FALSE(reader.Read(eight));
    // The end itself, offset 15, is a valid position, but 16 is refused; from the end not even one
    // byte can be skipped.
    EXPECT_FALSE(reader.Seek(16));
    ASSERT_TRUE(reader.Seek(15));
    EXPECT_FALSE(reader.Skip(1));
}

// One question to Holds: whether Count items of ItemBytes bytes each fit in what remains.
struct HoldsCase {
    uint64_t Count;
    uint64_t ItemBytes;
    bool Holds;
};

TEST(BoundedReaderTest, HoldsChecksCountsAgainstTheRemainingBytes)
{
    const std::vector<uint8_t> bytes(100);
    BoundedReader reader(bytes);
    // Skipping 4 of the 100 bytes leaves 96, so the answers depend on the remaining bytes and not
    // on the size.
    ASSERT_TRUE(reader.Skip(4));
    // 12 * 8 = 96 just fits and 13 * 8 = 104 does not. Zero items fit at any item size. In the
    // last row 2 * 2^63 wraps to 0 in 64 bits, so a plain product would wrongly pass.
    const std::array<HoldsCase, 6> cases{{
        {12, 8, true},
        {13, 8, false},
        {96, 1, true},
        {0, 1000, true},
        {std::numeric_limits<uint64_t>::max(), 16, false},
        {2, std::numeric_limits<uint64_t>::max() / 2 + 1, false},
    }};
    for (const HoldsCase& testCase : cases) {
        SCOPED_TRACE(testCase.Count);
        EXPECT_EQ(reader.Holds(testCase.Count, testCase.ItemBytes), testCase.Holds);
    }
}

TEST(BoundedReaderTest, FileReaderReadsTheFileAndRefusesOtherPaths)
{
    const test::ScratchFolder folder;
    const std::vector<uint8_t> bytes = test::NoiseBytes(5000, 3);
    test::WriteWholeFile(folder.File("volume.bin"), bytes);
    const std::string path = folder.File("volume.bin");
    std::optional<BoundedReader> reader = BoundedReader::OpenFile(path.c_str());
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ(reader->Size(), 5000u);
    // Skipping 1 byte and reading 4999 uses up all 5000, so the next ReadU8 has no value.
    std::vector<uint8_t> read(4999);
    ASSERT_TRUE(reader->Skip(1));
    ASSERT_TRUE(reader->Read(read));
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin() + 1));
    EXPECT_FALSE(reader->ReadU8().has_value());

    // A null path, a missing file and a folder each give an empty optional.
    EXPECT_FALSE(BoundedReader::OpenFile(nullptr).has_value());
    EXPECT_FALSE(BoundedReader::OpenFile(folder.File("missing").c_str()).has_value());
    EXPECT_FALSE(BoundedReader::OpenFile(folder.Path().c_str()).has_value());
}

}  // namespace
}  // namespace quadrel
