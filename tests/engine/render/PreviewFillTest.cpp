// The preview fills: averaged gaps, the empty edge row and column, both
// directions, odd and even heights, and the images a two-channel pass fills.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/render/PreviewFill.h"
#include "quadrel/msg3d.h"

namespace quadrel {
namespace {

using Image = std::vector<uint8_t>;

TEST(PreviewFillTest, FourByFourFromTheTop)
{
    // Rendered rows 0 and 2, columns 0 and 2; the rest holds stale 99s.
    Image image = {10, 99, 30, 99,  //
                   99, 99, 99, 99,  //
                   50, 99, 90, 99,  //
                   99, 99, 99, 99};
    Image companion = image;
    ASSERT_EQ(FillSkippedPixels(image.data(), companion.data(), 4, 4, 0), ERR_OK);
    // Row 0: column 1 = (10 + 30) >> 1, column 3 = F. Row 2 likewise. Row 1 averages rows
    // 0 and 2; row 3 is F.
    const Image expected = {10, 20, 30, 0,  //
                            30, 45, 60, 0,  //
                            50, 70, 90, 0,  //
                            0,  0,  0,  0};
    EXPECT_EQ(image, expected);
    EXPECT_EQ(companion, expected);
}

TEST(PreviewFillTest, FromTheBottomAtOddAndEvenHeights)
{
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        uint8_t signedFlag;
        Image image;
        Image expected;
    };
    const Case cases[] = {
        // Even height 4: rendered lines 3 and 1; line 2 averages 1 and 3; line 0 is F.
        {"even",
         3,
         4,
         0,
         {99, 99, 99,  //
          20, 99, 40,  //
          99, 99, 99,  //
          60, 99, 81},
         {0, 0, 0,    //
          20, 30, 0,  //
          40, 50, 0,  //
          60, 70, 0}},
        // Odd height 5: rendered lines 4, 2 and 0 (column 1 averaged, column 2 F); lines 3
        // and 1 average their neighbours (line 1 from lines 0 and 2), then line 0 becomes F.
        {"odd",
         3,
         5,
         0,
         {100, 99, 50,  //
          99, 99, 99,   //
          20, 99, 40,   //
          99, 99, 99,   //
          60, 99, 80},
         {0, 0, 0,    //
          60, 52, 0,  //
          20, 30, 0,  //
          40, 50, 0,  //
          60, 70, 0}},
        // The signed flag makes the empty value 128.
        {"signed",
         2,
         2,
         1,
         {99, 99,  //
          7, 99},
         {128, 128,  //
          7, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = c.image;
        Image companion = c.image;
        ASSERT_EQ(FillSkippedPixelsReverse(image.data(), companion.data(), c.width, c.height,
                                           c.signedFlag),
                  ERR_OK);
        EXPECT_EQ(image, c.expected);
        EXPECT_EQ(companion, image);
    }
}

TEST(PreviewFillTest, NullImagesAndEmptySizes)
{
    Image image(4, 9);
    EXPECT_EQ(FillSkippedPixels(nullptr, image.data(), 2, 2, 0), ERR_NULL_OBJECT);
    EXPECT_EQ(FillSkippedPixelsReverse(image.data(), nullptr, 2, 2, 0), ERR_NULL_OBJECT);
    EXPECT_EQ(FillSkippedPixelsReverse(image.data(), image.data(), 0, 2, 0), ERR_OK);
    EXPECT_EQ(image, Image(4, 9));
}

TEST(PreviewFillTest, ColourPassFillsTheImagesItsModeWrote)
{
    // 2 x 2 images rendered at (0, 0) only: a filled image keeps 7 there and takes its
    // empty value everywhere else; an image the mode did not write keeps its 99s.
    const Image kept = {7, 99, 99, 99};
    const Image zero = {7, 0, 0, 0};
    const Image neutral = {7, 128, 128, 128};
    struct Case {
        const char* name;
        bool fourImages;
        bool signedFamily;
        // The image left null, or 4 for none.
        size_t missing;
        uint32_t result;
        std::array<Image, 4> expected;
    };
    const Case cases[] = {
        {"modes 20-22", false, false, 4, ERR_OK, {zero, zero, kept, kept}},
        {"modes 20-22 signed", false, true, 4, ERR_OK, {neutral, neutral, kept, kept}},
        {"modes 25-29", true, false, 4, ERR_OK, {zero, zero, zero, zero}},
        {"modes 25-29 signed", true, true, 4, ERR_OK, {zero, zero, neutral, neutral}},
        // The colour pair goes first for code 51, the view pair for code 52: a null
        // image in the second pair stops there with the first pair filled.
        {"view pair missing", true, false, 0, ERR_NULL_OBJECT, {kept, kept, zero, zero}},
        {"colour pair missing", true, true, 3, ERR_NULL_OBJECT, {zero, zero, kept, kept}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<Image, 4> images = {kept, kept, kept, kept};
        std::array<uint8_t*, 4> pointers{};
        for (size_t i = 0; i < 4; ++i) {
            pointers[i] = i == c.missing ? nullptr : images[i].data();
        }
        EXPECT_EQ(FillSkippedColorPixels(pointers, 2, 2, c.fourImages, c.signedFamily), c.result);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(images[i], c.expected[i]);
        }
    }
}

}  // namespace
}  // namespace quadrel
