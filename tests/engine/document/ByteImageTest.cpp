/*
 * Checks a byte image stored row by row: its sizes, zero filling, bounds checks, centred copying
 * and the mean of its non-zero pixels. PixelsOf copies the content for comparison, and ThrownClass
 * turns the exception of a refused call into a class name, so one table can hold both successes
 * and refusals. After a refusal the tests compare the pixels again, because a failed call must
 * leave the image unchanged.
 */
#include "engine/document/ByteImage.h"

#include <cstdint>
#include <numeric>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/exceptions/qexException.h"

namespace {

using Pixels = std::vector<uint8_t>;

// The result is a copy, so it does not follow later changes to the image.
Pixels PixelsOf(const quadrel::ByteImage& image)
{
    const auto pixels = image.Pixels();
    return Pixels(pixels.begin(), pixels.end());
}

// Which class of the family an operation threw, by its dynamic type; "none" when it returned.
template <typename Operation>
std::string ThrownClass(Operation operation)
{
    try {
        // Only exceptions of the qex family are turned into names; any other type leaves this
        // function and fails the test.
        operation();
    } catch (const qex::qexException& caught) {
        // typeid compares exact types, so a derived class is not mistaken for its base, and
        // "qexException" means the base class itself.
        if (typeid(caught) == typeid(qex::qexOutOfRange)) {
            return "qexOutOfRange";
        }
        if (typeid(caught) == typeid(qex::qexNullPoint)) {
            return "qexNullPoint";
        }
        if (typeid(caught) == typeid(qex::qexInvalidArgument)) {
            return "qexInvalidArgument";
        }
        if (typeid(caught) == typeid(qex::qexException)) {
            return "qexException";
        }
        return "another qex class";
    }
    return "none";
}

TEST(ByteImageTest, ConstructionStoresSizesAndZeroFills)
{
    const quadrel::ByteImage image(3, 4);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(PixelsOf(image), Pixels(12, 0));

    // With one size zero there are no pixels, yet both sizes are kept as given. An index check
    // then reports the missing buffer, not a bad index.
    const quadrel::ByteImage empty(0, 5);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.GetWidth(), 5);
    EXPECT_TRUE(empty.Pixels().empty());
    EXPECT_EQ(ThrownClass([&empty] { empty.CheckIndex(0, 0); }), "qexNullPoint");

    // A negative size is refused in either position.
    EXPECT_EQ(ThrownClass([] { quadrel::ByteImage negative(-1, 4); }), "qexInvalidArgument");
    EXPECT_EQ(ThrownClass([] { quadrel::ByteImage negative(4, -1); }), "qexInvalidArgument");
}

TEST(ByteImageTest, SetPixelChecksTheValueBeforeTheIndex)
{
    struct Case {
        const char* name;
        int32_t row;
        int32_t column;
        int32_t value;
        std::string thrown;
    };
    // The image has 3 rows and 4 columns.
    const Case cases[] = {
        {"inside", 1, 2, 200, "none"},
        {"corner, 255", 2, 3, 255, "none"},
        {"origin, 0", 0, 0, 0, "none"},
        {"256 at a valid index", 1, 1, 256, "qexOutOfRange"},
        {"256 at a bad index", 3, 9, 256, "qexOutOfRange"},
        {"negative value", 1, 1, -1, "qexOutOfRange"},
        {"255 at row = rows", 3, 0, 255, "qexException"},
        {"column = columns", 0, 4, 1, "qexException"},
        {"negative row", -1, 0, 1, "qexException"},
        {"negative column", 0, -1, 1, "qexException"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each row starts from a fresh image full of nines, so a write to the wrong place shows
        // up.
        quadrel::ByteImage image(3, 4);
        image.Fill(9);
        const auto setPixel = [&] {
            image.SetPixel(testCase.row, testCase.column, testCase.value);
        };
        EXPECT_EQ(ThrownClass(setPixel), testCase.thrown);
        Pixels expected(12, 9);
        if (testCase.thrown == "none") {
            // Pixels lie row by row, 4 to a row: row 1, column 2 is element 1 * 4 + 2 = 6.
            expected[static_cast<size_t>(testCase.row * 4 + testCase.column)] =
                static_cast<uint8_t>(testCase.value);
        }
        EXPECT_EQ(PixelsOf(image), expected);
    }

    try {
        quadrel::ByteImage image(1, 1);
        image.SetPixel(0, 0, 256);
        // Reached only if nothing was thrown; a byte holds at most 255.
        FAIL() << "value 256 was stored";
    } catch (const qex::qexOutOfRange& caught) {
        EXPECT_EQ(caught.Message(), "It is empty !");
    }
}

TEST(ByteImageTest, WithoutABufferEveryIndexIsANullPoint)
{
    quadrel::ByteImage image(0, 0);
    // A valid value gets as far as the missing buffer, while 300 is refused before that, so the
    // two calls name different classes.
    EXPECT_EQ(ThrownClass([&image] { image.SetPixel(0, 0, 1); }), "qexNullPoint");
    EXPECT_EQ(ThrownClass([&image] { image.SetPixel(0, 0, 300); }), "qexOutOfRange");
    // Filling an image without pixels does nothing and does not throw.
    image.Fill(5);
    EXPECT_TRUE(image.Pixels().empty());
}

TEST(ByteImageTest, AllocateReplacesSizesAndBuffer)
{
    quadrel::ByteImage image(2, 2);
    image.Fill(4);
    // The new 3 x 5 buffer holds 15 zeros; none of the fours from the old one carry over.
    image.Allocate(3, 5);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetWidth(), 5);
    EXPECT_EQ(PixelsOf(image), Pixels(15, 0));

    image.Fill(6);
    // The refusal comes before anything is replaced, so the height and the sixes remain.
    EXPECT_EQ(ThrownClass([&image] { image.Allocate(-2, 5); }), "qexInvalidArgument");
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(PixelsOf(image), Pixels(15, 6));

    // A zero width empties the buffer but keeps the height of 4.
    image.Allocate(4, 0);
    EXPECT_EQ(image.GetHeight(), 4);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_TRUE(image.Pixels().empty());
}

// Each axis is centred on its own, with half the size difference rounded down. 3 into 6 leaves 3
// spare, so the copy starts at 1. 5 into 3 drops 2, so it starts at source row 1, column 1, which
// holds 1 * 5 + 1 + 1 = 7. In the 2x5 case rows are padded and columns cropped at once.
TEST(ByteImageTest, CopyCentredPadsOrCropsEqually)
{
    struct Case {
        const char* name;
        int32_t rows;
        int32_t columns;
        int32_t sourceRows;
        int32_t sourceColumns;
        Pixels expected;
    };
    // Sources hold 1, 2, 3, ... row by row.
    const Case cases[] = {
        {"3x3 into 6x6: rows and columns 1 to 3",
         6,
         6,
         3,
         3,
         {0, 0, 0, 0, 0, 0,  //
          0, 1, 2, 3, 0, 0,  //
          0, 4, 5, 6, 0, 0,  //
          0, 7, 8, 9, 0, 0,  //
          0, 0, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0, 0}},
        {"5x5 into 3x3: the middle",
         3,
         3,
         5,
         5,
         {7, 8, 9,     //
          12, 13, 14,  //
          17, 18, 19}},
        {"2x5 into 4x3: padded rows, cropped columns",
         4,
         3,
         2,
         5,
         {0, 0, 0,  //
          2, 3, 4,  //
          7, 8, 9,  //
          0, 0, 0}},
        {"2x2 into 5x5: the odd pixel on the far side",
         5,
         5,
         2,
         2,
         {0, 0, 0, 0, 0,  //
          0, 1, 2, 0, 0,  //
          0, 3, 4, 0, 0,  //
          0, 0, 0, 0, 0,  //
          0, 0, 0, 0, 0}},
        {"equal sizes", 2, 2, 2, 2, {1, 2, 3, 4}},
        {"empty source clears", 2, 2, 0, 3, {0, 0, 0, 0}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Pixels source(static_cast<size_t>(testCase.sourceRows * testCase.sourceColumns));
        // Counting from 1 keeps every source pixel different from the zero padding, and the
        // largest source ends at 25, well within a byte.
        std::iota(source.begin(), source.end(), uint8_t{1});
        quadrel::ByteImage image(testCase.rows, testCase.columns);
        // The old value 200 must be gone everywhere, so the padding has to be cleared and not just
        // left alone.
        image.Fill(200);
        image.CopyCentred(source.data(), testCase.sourceRows, testCase.sourceColumns);
        EXPECT_EQ(PixelsOf(image), testCase.expected);
    }
}

TEST(ByteImageTest, CopyCentredRefusesBadSourcesBeforeChangingAnything)
{
    quadrel::ByteImage image(2, 2);
    image.Fill(7);
    EXPECT_EQ(ThrownClass([&image] { image.CopyCentred(nullptr, 2, 2); }), "qexNullPoint");
    // The pointer is valid here, so only the negative sizes can cause the next two refusals.
    const Pixels source(4, 1);
    EXPECT_EQ(ThrownClass([&] { image.CopyCentred(source.data(), -1, 2); }), "qexInvalidArgument");
    EXPECT_EQ(ThrownClass([&] { image.CopyCentred(source.data(), 2, -3); }), "qexInvalidArgument");
    EXPECT_EQ(PixelsOf(image), Pixels(4, 7));

    // An image without pixels accepts a valid source, and nothing is copied.
    quadrel::ByteImage empty(0, 3);
    EXPECT_EQ(ThrownClass([&] { empty.CopyCentred(source.data(), 2, 2); }), "none");
}

TEST(ByteImageTest, MeanNonZeroSkipsZeroPixels)
{
    quadrel::ByteImage image(2, 3);
    // With no non-zero pixel there is nothing to divide by, and the mean is 0.
    EXPECT_EQ(image.MeanNonZero(), 0.0);
    image.SetPixel(0, 1, 10);
    image.SetPixel(1, 2, 10);
    // Two tens among six pixels give 20 / 2 = 10; counting the zeros would give 20 / 6.
    EXPECT_EQ(image.MeanNonZero(), 10.0);
    image.SetPixel(1, 0, 1);
    // The third non-zero pixel makes it (10 + 10 + 1) / 3 = 7.
    EXPECT_DOUBLE_EQ(image.MeanNonZero(), 21.0 / 3.0);
    EXPECT_EQ(quadrel::ByteImage(0, 0).MeanNonZero(), 0.0);
}

}  // namespace
