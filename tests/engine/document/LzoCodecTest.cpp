// LZO1X packing and the bounds-checked unpacking: a stream unpacks only
// into exactly its length, a broken one never.
#include "engine/document/LzoCodec.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/files/VolumeFileTestSupport.h"

namespace quadrel {
namespace {

TEST(LzoCodecTest, PackedBytesUnpackToExactlyTheirLength)
{
    const std::vector<uint8_t> plain = test::RunBytes(40000, 7);
    LzoCodec codec;
    std::vector<uint8_t> packed;
    ASSERT_TRUE(codec.Pack(plain, packed));
    // The input is expected to compress to under a quarter, 10,000 bytes here, so a codec that
    // merely stored it would fail.
    EXPECT_LT(packed.size(), plain.size() / 4);
    EXPECT_LE(packed.size(), LzoCodec::PackBound(plain.size()));

    // The stream's unpacked length is not returned; the caller must know it beforehand and size
    // the output to match.
    std::vector<uint8_t> unpacked(plain.size());
    ASSERT_TRUE(LzoCodec::Unpack(packed, unpacked));
    EXPECT_EQ(unpacked, plain);

    // One byte more or less than the stream's length is refused.
    std::vector<uint8_t> longer(plain.size() + 1);
    EXPECT_FALSE(LzoCodec::Unpack(packed, longer));
    std::vector<uint8_t> shorter(plain.size() - 1);
    EXPECT_FALSE(LzoCodec::Unpack(packed, shorter));
}

TEST(LzoCodecTest, BrokenStreamsAreRefused)
{
    const std::vector<uint8_t> plain = test::RunBytes(5000, 8);
    LzoCodec codec;
    std::vector<uint8_t> packed;
    ASSERT_TRUE(codec.Pack(plain, packed));
    std::vector<uint8_t> out(plain.size());
    // An LZO1X stream closes with a three-byte end marker, so this cut removes the marker.
    const std::vector<uint8_t> cut(packed.begin(), packed.end() - 3);
    EXPECT_FALSE(LzoCodec::Unpack(cut, out));
    // The packed input must be used up exactly as well: one byte after the end marker is enough
    // for a refusal.
    std::vector<uint8_t> trailing = packed;
    trailing.push_back(0);
    EXPECT_FALSE(LzoCodec::Unpack(trailing, out));
    EXPECT_FALSE(LzoCodec::Unpack(test::NoiseBytes(300, 9), out));
    EXPECT_FALSE(LzoCodec::Unpack({}, out));
}

// The bound is n + n / 16 + 64 + 3, so even an empty input needs room for 67 bytes.
TEST(LzoCodecTest, PackBoundIsTheWorstCase)
{
    EXPECT_EQ(LzoCodec::PackBound(0), 67u);
    EXPECT_EQ(LzoCodec::PackBound(65536), 65536u + 4096u + 67u);
}

}  // namespace
}  // namespace quadrel
