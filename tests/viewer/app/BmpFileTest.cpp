// Screenshot files: the exact bytes of a small BMP and the replace-whole rule.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/app/BmpFile.h"

namespace quadrel {
namespace {

TEST(BmpFileTest, TwoByTwoImageHasItsExactBytes)
{
    // Top-down RGB rows with a stride of 8 (two spare bytes per row):
    // row 0: red, green; row 1: blue, white.
    const std::vector<uint8_t> rgb{255, 0, 0,   0,   255, 0,   9, 9,  //
                                   0,   0, 255, 255, 255, 255, 9, 9};
    const std::vector<uint8_t> expected{
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,    // file header: 54 + 2 x 8 bytes
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,  // info header: 2 x 2, 24 bits
        0, 0, 0, 0, 16, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // bottom row first, blue-green-red, padded to 8 bytes
        255, 0, 0, 255, 255, 255, 0, 0,  //
        0, 0, 255, 0, 255, 0, 0, 0};
    EXPECT_EQ(EncodeBmp24(2, 2, rgb, 8), expected);
}

TEST(BmpFileTest, RefusesSizesThePixelsDoNotCover)
{
    const std::vector<uint8_t> rgb(12, 0);
    EXPECT_TRUE(EncodeBmp24(0, 2, rgb, 6).empty());
    EXPECT_TRUE(EncodeBmp24(2, -1, rgb, 6).empty());
    EXPECT_TRUE(EncodeBmp24(2, 2, rgb, 5).empty());  // stride below a row
    EXPECT_TRUE(EncodeBmp24(2, 3, rgb, 6).empty());  // one row short
    EXPECT_EQ(EncodeBmp24(2, 2, rgb, 6).size(), 54u + 2 * 8);
}

TEST(BmpFileTest, ReplacesAnExistingFileWhole)
{
    const std::string path = ::testing::TempDir() + "/replace-" + std::to_string(getpid()) + ".bmp";
    std::ofstream(path) << std::string(5000, 'x');
    const std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(WriteFileReplacing(path, bytes));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> read{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::filesystem::remove(path);
}

TEST(BmpFileTest, AnUnwritableFolderFailsAndLeavesNothing)
{
    const std::string path = ::testing::TempDir() + "/no-such-folder/shot.bmp";
    const std::vector<uint8_t> bytes{1};
    EXPECT_FALSE(WriteFileReplacing(path, bytes));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quadrel
