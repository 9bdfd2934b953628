// The scanner tag interpreter: text and fixed fields cut at the next field
// of their block, palettes through the shared staging channels, the palette
// override, grey curves, the view table, tags that occur twice, angle
// tables, and the voxel blocks with their data codes, compression flags and
// colour resampling.
#include "engine/files/scanner/ScannerTagInterpreter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/document/BoundedReader.h"
#include "engine/document/ScannerTagList.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/scanner/ResampleColorVolume.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel {
namespace {

using volumegen::ByteWriter;
using volumegen::ScannerFileWriter;

// Reads the file's tag list into the document and interprets it.
uint32_t Interpret(const ScannerFileWriter& file, VolumeDocument& document,
                   const VoxelDecompressor& decompressor)
{
    // The bytes stay in a local variable while the reader and the tag list are in use. The checks
    // in this helper are EXPECT and not ASSERT because gtest allows ASSERT only in functions that
    // return void; a failed read is therefore reported, and the walk still runs and returns its
    // code.
    const std::vector<uint8_t> bytes = file.Bytes();
    BoundedReader reader(bytes);
    // The tag list begins after the first 16 bytes, so the reader has to stand behind them before
    // Read is called.
    EXPECT_TRUE(reader.Skip(16));
    ScannerTagList tags;
    EXPECT_EQ(tags.Read(reader), ERR_OK);
    return ScannerTagInterpreter(document, decompressor).InterpretScannerTags(tags);
}

// For files whose voxel blocks are plain. A block that reaches this decompressor makes the walk
// return ERR_IO, as the last case of CompressedBlocksGoToTheDecompressor shows, so ERR_OK from
// this overload also means that no block was handed to it.
uint32_t Interpret(const ScannerFileWriter& file, VolumeDocument& document)
{
    const test::FailingDecompressor decompressor;
    return Interpret(file, document, decompressor);
}

// The letters repeat after 26 bytes: starting from 'a', index 25 holds 'z' and index 26 holds 'a'
// again. With that start no byte is zero, so a terminator added by the interpreter would show up
// when the blocks are compared.
std::vector<uint8_t> Letters(size_t count, char first)
{
    std::vector<uint8_t> text(count);
    for (size_t i = 0; i < count; ++i) {
        text[i] = static_cast<uint8_t>(first + static_cast<char>(i % 26));
    }
    return text;
}

// Copies a range of the user block so that it can be compared as a vector. The range is not
// checked here: offset + count must not exceed USER_INFO_BLOCK_BYTES.
std::vector<uint8_t> UserBytes(const VolumeDocument& document, size_t offset, size_t count)
{
    const uint8_t* bytes = document.UserInfo().Bytes() + offset;
    return {bytes, bytes + count};
}

// The same for the scan text record, where offset + count must not exceed ScanTextRecordBytes. The
// casts are there because iterators move by signed distances.
std::vector<uint8_t> TextBytes(const VolumeDocument& document, size_t offset, size_t count)
{
    const auto begin = document.ScanText().begin() + static_cast<ptrdiff_t>(offset);
    return {begin, begin + static_cast<ptrdiff_t>(count)};
}

// One tag and the place where its value must land. Offset counts from the start of the block that
// InUserBlock selects, so offset 9 with false lies in the scan text record and has nothing to do
// with byte 9 of the user block.
struct FieldCase {
    uint16_t Group;
    uint16_t Element;
    bool InUserBlock;
    size_t Offset;
    // Bytes the field takes: up to the next field of its block.
    size_t Field;
};

TEST(ScannerTagInterpreterTest, LongValuesStopAtTheNextField)
{
    // Where fields are adjacent, offset plus length gives the next offset: 1032 + 65 = 1097, 1097
    // + 65 = 1162. The layout does not follow the tag numbers: (0x0130, 1) at 1406 comes directly
    // after (0x0140, 4), which takes the 7 bytes from 1399. The field at 1447 runs for 585 bytes
    // up to 2032, where the first grey curve starts.
    const std::vector<FieldCase> cases{
        {0x0010, 7, true, 240, 8},      {0x0110, 1, true, 1032, 65},
        {0x0110, 2, true, 1097, 65},    {0x0110, 3, false, 0, 9},
        {0x0110, 4, false, 9, 1},       {0x0120, 1, true, 1162, 65},
        {0x0120, 2, true, 1227, 65},    {0x0130, 1, true, 1406, 33},
        {0x0130, 2, true, 1439, 8},     {0x0140, 1, true, 1292, 65},
        {0x0140, 2, true, 1357, 33},    {0x0140, 3, true, 1390, 9},
        {0x0140, 4, true, 1399, 7},     {0x0140, 5, true, 1447, 585},
        {0x0140, 6, false, 10, 65},     {0x0140, 7, false, 75, 8},
        {0x0140, 8, false, 83, 9},      {0x0140, 9, false, 92, 9},
        {0x0140, 10, false, 101, 1},    {0x0140, 15, false, 106, 1},
        {0x0140, 16, false, 107, 9},    {0x0140, 17, false, 116, 9},
        {0x0140, 18, false, 125, 1},    {0x0140, 19, false, 126, 8},
        {0x0140, 22, false, 150, 8},    {0x0140, 23, false, 158, 33},
        {0x0140, 29, false, 356, 33},   {0x0140, 30, false, 389, 1},
    };
    for (const FieldCase& testCase : cases) {
        SCOPED_TRACE(testCase.Offset);
        // The field is surrounded by bytes that must stay.
        VolumeDocument document;
        // Noise instead of zeros makes a stray write visible, including a stray zero. The two
        // blocks get different seeds, so bytes copied from one into the other would show as well.
        const std::vector<uint8_t> before = test::NoiseBytes(USER_INFO_BLOCK_BYTES, 5);
        ASSERT_EQ(document.SetUserInfo(before.data()), ERR_OK);
        const std::vector<uint8_t> text = test::NoiseBytes(ScanTextRecordBytes, 6);
        std::copy(text.begin(), text.end(), document.ScanText().begin());

        // 700 bytes is longer than the largest field in the table, 585, so the value has to be cut
        // in each case.
        const std::vector<uint8_t> value = Letters(700, 'a');
        ASSERT_EQ(Interpret(ScannerFileWriter().Tag(testCase.Group, testCase.Element, value),
                            document),
                  ERR_OK);
        // The expected block is the old noise with just the field replaced. Comparing the whole
        // block catches a cut that is one byte too long or too short, and it also fixes that a cut
        // value gets no terminator: the one-byte field at 9 must hold 'a', and the 8 bytes at 240
        // must hold 'a' to 'h'.
        std::vector<uint8_t> expected = testCase.InUserBlock
                                            ? before
                                            : std::vector<uint8_t>(text.begin(), text.end());
        std::copy_n(value.begin(), testCase.Field,
                    expected.begin() + static_cast<ptrdiff_t>(testCase.Offset));
        // The block that the tag does not belong to is compared too, and must still hold its
        // noise.
        if (testCase.InUserBlock) {
            EXPECT_EQ(UserBytes(document, 0, USER_INFO_BLOCK_BYTES), expected);
            EXPECT_EQ(TextBytes(document, 0, ScanTextRecordBytes), text);
        } else {
            EXPECT_EQ(TextBytes(document, 0, ScanTextRecordBytes), expected);
            EXPECT_EQ(UserBytes(document, 0, USER_INFO_BLOCK_BYTES), before);
        }
    }
}

// Values shorter than their field are valid for text, while a number with too few bytes is passed
// over without failing the walk.
TEST(ScannerTagInterpreterTest, ShortValuesAndEmptyScalars)
{
    VolumeDocument document;
    // The short values miss their type by a little: one byte where a 16-bit number is expected for
    // (0xC000, 1) and (0x0001, 0x0100), and 7 bytes where (0xC200, 1) needs the 8 of a double.
    // Their bytes are not zero, so a partial read would leave a value other than the zeros checked
    // below.
    ASSERT_EQ(Interpret(ScannerFileWriter()
                            .TagText(0x0110, 1, "Doe")
                            .Tag(0x0140, 10, {})
                            .Tag(0xC000, 1, std::vector<uint8_t>{7})
                            .Tag(0xC200, 1, std::vector<uint8_t>(7, 1))
                            .Tag(0x0001, 0x0100, std::vector<uint8_t>{0x10}),
                        document),
              ERR_OK);
    // The zero after "Doe" comes from the new document and not from the tag.
    // TagsThatOccurTwiceActTwice shows that a shorter text leaves the bytes behind it as they
    // were.
    EXPECT_EQ(UserBytes(document, 1032, 4), (std::vector<uint8_t>{'D', 'o', 'e', 0}));
    EXPECT_EQ(document.ScanText()[101], 0);
    // Scalars shorter than their type are skipped.
    EXPECT_EQ(document.Scanner().GreyExtent[0], 0);
    EXPECT_EQ(document.Scanner().RadiusR1, 0.0F);
    EXPECT_EQ(document.Scanner().FormatVersion, 0);
}

// Interleaves three channels into the stored palette form, 256 x 3 = 768 bytes, where entry 1
// takes bytes 3, 4 and 5. The inputs need at least 256 bytes each; what lies beyond that is
// ignored.
std::vector<uint8_t> Triples(const std::vector<uint8_t>& red, const std::vector<uint8_t>& green,
                             const std::vector<uint8_t>& blue)
{
    std::vector<uint8_t> triples;
    for (size_t index = 0; index < 256; ++index) {
        triples.push_back(red[index]);
        triples.push_back(green[index]);
        triples.push_back(blue[index]);
    }
    return triples;
}

// A palette is written when its blue tag arrives, from whatever red and green are staged at that
// moment. The order of the tags below is therefore the point of the test, and moving one changes
// the expected palettes.
TEST(ScannerTagInterpreterTest, PalettesShareTheStagingChannels)
{
    const std::vector<uint8_t> zeros(256, 0);
    const std::vector<uint8_t> red = test::NoiseBytes(256, 11);
    const std::vector<uint8_t> green = test::NoiseBytes(256, 12);
    const std::vector<uint8_t> blue = test::NoiseBytes(256, 13);
    // 300 bytes, 44 more than a channel holds, so that the cut to 256 entries is covered as well.
    const std::vector<uint8_t> blue2 = test::NoiseBytes(300, 14);
    VolumeDocument document;
    ASSERT_EQ(Interpret(ScannerFileWriter()
                            // Blue first: red and green are still zero.
                            .Tag(0x0200, 0x0003, blue)
                            .Tag(0x0200, 0x0011, red)
                            .Tag(0x0200, 0x0012, green)
                            .Tag(0x0200, 0x0013, blue)
                            // Blue alone: red and green of the palette before.
                            .Tag(0x0200, 0x0113, blue2)
                            .Tag(0x0400, 0x0003, blue),
                        document),
              ERR_OK);
    const std::vector<uint8_t> blueCut(blue2.begin(), blue2.begin() + 256);
    // The palette at 3056 keeps its zero red and green although both channels arrive later: a
    // palette already written is not filled in afterwards.
    EXPECT_EQ(UserBytes(document, 3056, 768), Triples(zeros, zeros, blue));
    EXPECT_EQ(UserBytes(document, 3824, 768), Triples(red, green, blue));
    EXPECT_EQ(UserBytes(document, 5360, 768), Triples(red, green, blueCut));
    // Group 0x0400 draws on the same staged red and green as group 0x0200. It also replaces the
    // staged blue, so nothing of blue2 is left in this palette.
    EXPECT_EQ(UserBytes(document, 6256, 768), Triples(red, green, blue));
    // No tag in this file leads to 4592, so that palette keeps the zeros of a new document.
    EXPECT_EQ(UserBytes(document, 4592, 768), std::vector<uint8_t>(768, 0));
}

TEST(ScannerTagInterpreterTest, OverrideStopsTheSecondPaletteSet)
{
    const std::vector<uint8_t> red = test::NoiseBytes(256, 21);
    const std::vector<uint8_t> green = test::NoiseBytes(256, 22);
    const std::vector<uint8_t> blue = test::NoiseBytes(256, 23);
    const std::vector<uint8_t> other = test::NoiseBytes(256, 24);
    // Blue comes last because it is the tag that writes the palette. With base 0x0100 the three
    // elements are 0x0101, 0x0102 and 0x0103.
    const auto palettes = [&](ScannerFileWriter& file, uint16_t base) -> ScannerFileWriter& {
        return file.Tag(0x0200, base + 1, red).Tag(0x0200, base + 2, green).Tag(0x0200, base + 3,
                                                                               blue);
    };
    // Without the override, 0x0201-0x0203 write the palette at 4592.
    VolumeDocument plain;
    ScannerFileWriter without;
    palettes(without, 0x0200);
    ASSERT_EQ(Interpret(without, plain), ERR_OK);
    EXPECT_EQ(UserBytes(plain, 4592, 768), Triples(red, green, blue));

    // (0x0200, 0x0101) sets the override; 0x0201-0x0203 then change nothing,
    // not even the staging channels.
    VolumeDocument overridden;
    ScannerFileWriter with;
    palettes(with, 0x0100);
    with.Tag(0x0200, 0x0201, other).Tag(0x0200, 0x0202, other).Tag(0x0200, 0x0203, other);
    // A blue tag of the second set with a different element. The override holds it back as well,
    // which is why the palette at 5360 is expected to stay zero.
    with.Tag(0x0200, 0x0213, blue);
    ASSERT_EQ(Interpret(with, overridden), ERR_OK);
    // Elements 0x0101 to 0x0103 and 0x0201 to 0x0203 share the palette at 4592. It must still show
    // the first set, although the second set comes later in the file.
    EXPECT_EQ(UserBytes(overridden, 4592, 768), Triples(red, green, blue));
    EXPECT_EQ(UserBytes(overridden, 5360, 768), std::vector<uint8_t>(768, 0));
}

TEST(ScannerTagInterpreterTest, GreyCurves)
{
    struct CurveCase {
        uint16_t Element;
        size_t Offset;
    };
    // The four curves lie 256 bytes apart, from 2032 to 2800. Elements 0x0101 and 0x0201 share the
    // place at 2544, and 0x0111 and 0x0211 share the one at 2800, so six tags cover four curves. A
    // new document for each case keeps one tag of a pair from hiding a missing write by the other.
    const std::array<CurveCase, 6> cases{
        {{0x0001, 2032}, {0x0011, 2288}, {0x0101, 2544}, {0x0111, 2800}, {0x0201, 2544},
         {0x0211, 2800}}};
    for (const CurveCase& testCase : cases) {
        SCOPED_TRACE(testCase.Element);
        VolumeDocument document;
        const std::vector<uint8_t> curve = test::NoiseBytes(300, testCase.Element);
        ASSERT_EQ(Interpret(ScannerFileWriter().Tag(0x0300, testCase.Element, curve), document),
                  ERR_OK);
        EXPECT_EQ(UserBytes(document, testCase.Offset, 256),
                  std::vector<uint8_t>(curve.begin(), curve.begin() + 256));
        // The curve has 300 bytes, and byte 256 already belongs to what follows: the next curve,
        // or at 2800 + 256 = 3056 the first palette. It must still be zero.
        EXPECT_EQ(UserBytes(document, testCase.Offset + 256, 1), std::vector<uint8_t>{0});
    }
}

TEST(ScannerTagInterpreterTest, ViewTableAndItsMarkedValues)
{
    // The marker tag is written before the values, so it is already known when the marked ones are
    // read. Each value is 1000 plus its element number, which tells from the stored number alone
    // which tag it came from.
    const auto viewTags = [](int32_t marker) {
        ScannerFileWriter file;
        file.TagI32(0x0150, 1, marker);
        for (uint16_t element = 4; element <= 15; ++element) {
            file.TagU16(0x0150, element, static_cast<uint16_t>(1000 + element));
        }
        return file;
    };
    // Marked fields depend on the marker: with a marker other than zero they hold the value less
    // 100, and with marker 0 they hold 0.0. Unmarked fields hold the value in both cases.
    struct ViewField {
        size_t Offset;
        uint16_t Element;
        bool Marked;
    };
    // Elements 13 and 15 land where 12 and 14 did.
    const std::array<ViewField, 10> fields{{{376, 4, true},
                                            {384, 5, true},
                                            {392, 6, false},
                                            {400, 7, false},
                                            {408, 8, true},
                                            {416, 9, true},
                                            {424, 10, false},
                                            {432, 11, false},
                                            {288, 13, false},
                                            {296, 15, false}}};
    for (const int32_t marker : {130, 0}) {
        SCOPED_TRACE(marker);
        VolumeDocument document;
        // The block starts as noise, so the expected 0.0 values and identity matrices have to be
        // written by the interpreter and cannot be left over from an empty block.
        ASSERT_EQ(document.SetUserInfo(test::NoiseBytes(USER_INFO_BLOCK_BYTES, 31).data()), ERR_OK);
        ASSERT_EQ(Interpret(viewTags(marker), document), ERR_OK);
        const UserInfoBlock& user = document.UserInfo();
        EXPECT_EQ(user.ReadDouble(368), marker);
        for (const ViewField& field : fields) {
            SCOPED_TRACE(field.Offset);
            const double value = 1000.0 + field.Element;
            // For element 4 the tag holds 1004: marker 130 gives 904.0 and marker 0 gives 0.0.
            // Element 6 is unmarked and gives 1006.0 with either marker.
            EXPECT_EQ(user.ReadDouble(field.Offset),
                      !field.Marked ? value : marker != 0 ? value - 100.0 : 0.0);
        }
        // Four 4 x 4 matrices of doubles lie back to back, 16 x 8 = 128 bytes apart. The diagonal
        // of such a matrix is at elements 0, 5, 10 and 15, the multiples of 5.
        for (const size_t matrix : {472u, 600u, 728u, 856u}) {
            for (size_t element = 0; element < 16; ++element) {
                EXPECT_EQ(user.ReadDouble(matrix + element * 8), element % 5 == 0 ? 1.0 : 0.0);
            }
        }
    }
    // An element without a field still leaves the matrices at the identity.
    VolumeDocument document;
    ASSERT_EQ(document.SetUserInfo(test::NoiseBytes(USER_INFO_BLOCK_BYTES, 32).data()), ERR_OK);
    ASSERT_EQ(Interpret(ScannerFileWriter().TagU16(0x0150, 2, 5), document), ERR_OK);
    // Two samples are enough here: 600 is the first element of the second matrix, on the diagonal,
    // and 608 is its neighbour off the diagonal.
    EXPECT_EQ(document.UserInfo().ReadDouble(600), 1.0);
    EXPECT_EQ(document.UserInfo().ReadDouble(608), 0.0);
}

TEST(ScannerTagInterpreterTest, TagsThatOccurTwiceActTwice)
{
    VolumeDocument document;
    const std::vector<double> first{0.1, 0.2, 0.3};
    const std::vector<double> second{1.1, 1.2};
    // Two doubles and three loose bytes, 19 in total. 19 / 8 gives 2 whole values, and the
    // remaining 3 bytes must neither fail the walk nor become a third entry.
    std::vector<uint8_t> odd = ByteWriter().F64(2.5).F64(3.5).Take();
    odd.insert(odd.end(), {1, 2, 3});
    ASSERT_EQ(Interpret(ScannerFileWriter()
                            .TagText(0x0110, 1, "Firstname")
                            .TagText(0x0110, 1, "Bob")
                            .TagF64s(0xC300, 1, first)
                            .TagF64s(0xC300, 1, second)
                            // An odd length drops the trailing bytes.
                            .Tag(0xC300, 2, odd)
                            .TagI16(0xC000, 1, 4)
                            .TagI16(0xC000, 1, -3),
                        document),
              ERR_OK);
    // Text is laid over what was there: "Bob" replaces the first three letters of "Firstname" and
    // the rest stays, which gives "Bobstname".
    EXPECT_EQ(UserBytes(document, 1032, 10),
              (std::vector<uint8_t>{'B', 'o', 'b', 's', 't', 'n', 'a', 'm', 'e', 0}));
    // Tables behave differently from text: the second one replaces the first completely, so the
    // size drops from 3 to 2. The numbering also turns round here, as element 1 fills table 1 and
    // element 2 fills table 0.
    ASSERT_EQ(document.GetAngleTableSize(1), 2u);
    EXPECT_EQ(document.GetAngleTable(1)[1], 1.2);
    ASSERT_EQ(document.GetAngleTableSize(0), 2u);
    EXPECT_EQ(document.GetAngleTable(0)[0], 2.5);
    EXPECT_EQ(document.GetAngleTable(0)[1], 3.5);
    EXPECT_EQ(document.Scanner().GreyExtent[0], -3);
}

TEST(ScannerTagInterpreterTest, GeometryScalars)
{
    VolumeDocument document;
    // The extents are stored as they come, even -1, and the walk still succeeds. They are judged
    // only when a voxel block needs them, as VoxelBlocksOutsideTheirLimits shows. Likewise a slice
    // count without slice records is no error.
    ASSERT_EQ(Interpret(ScannerFileWriter()
                            .TagI16(0x0001, 0x0100, 0x0123)
                            .TagI16(0xC000, 2, 7)
                            .TagI16(0xC000, 3, 9)
                            .TagI16(0xC000, 0x0201, -1)
                            .TagI16(0xC000, 0x0203, 300)
                            .TagF64(0xC100, 1, 0.1)
                            .TagF64(0xC200, 1, 12.7)
                            .TagF64(0xC200, 2, 1e300)
                            .TagByte(0xC400, 1, 1)
                            .TagU16(0xE000, 1, 5)
                            .TagU16(0xE000, 2, 300)
                            .TagF64(0xE000, 4, 0.25)
                            .TagF64(0xE000, 6, 0.75)
                            .TagU16(0xE000, 10, 2)
                            .TagI16(0xE800, 1, 3)
                            .TagI16(0xE800, 2, -4)
                            .TagI16(0xE800, 3, -32768)
                            .TagI16(0xE800, 4, 640),
                        document),
              ERR_OK);
    const ScannerFields& scanner = document.Scanner();
    EXPECT_EQ(scanner.FormatVersion, 0x0123);
    // Elements 1 and 0x0202 are absent from the file, so the first grey extent and the second
    // colour extent stay 0. The elements present land at their own index and do not move up to
    // fill the gap.
    EXPECT_EQ(scanner.GreyExtent, (std::array<int32_t, 3>{0, 7, 9}));
    EXPECT_EQ(scanner.ColourExtent, (std::array<int32_t, 3>{-1, 0, 300}));
    // The file holds doubles and these fields are floats, so the expected values are float
    // constants. 1e300 lies beyond the range of a float and arrives as infinity.
    EXPECT_EQ(scanner.SampleSpacing, 0.1F);
    EXPECT_EQ(scanner.RadiusR1, 12.7F);
    EXPECT_EQ(scanner.RadiusR2, std::numeric_limits<float>::infinity());
    EXPECT_EQ(scanner.ScanMode, 1);
    EXPECT_EQ(document.PictureCount(), 5);
    EXPECT_EQ(scanner.FrameWidth, 300);
    EXPECT_EQ(scanner.FrameValue4, 0.25);
    EXPECT_EQ(scanner.FrameValue6, 0.75);
    EXPECT_EQ(document.PictureSetKind(), 2);
    EXPECT_EQ(document.Slicing().Count, 3);
    EXPECT_EQ(document.Slicing().Value, -4);
    // The row count is stored without its sign. -32768 is the edge case: its positive counterpart
    // does not fit into 16 bits, so the value has to be widened before it is negated.
    EXPECT_EQ(document.Slicing().Rows, 32768);
    EXPECT_EQ(document.Slicing().RowBytes, 640);
}

// D1 x D2 x D3 = 4 x 3 x 2 voxels.
ScannerFileWriter WithExtent(std::array<int16_t, 3> grey, std::array<int16_t, 3> colour)
{
    // The extents go in first because a voxel block is measured against the extents read so far.
    // Callers append their blocks to the returned writer and so keep that order.
    ScannerFileWriter file;
    file.TagI16(0xC000, 1, grey[0]).TagI16(0xC000, 2, grey[1]).TagI16(0xC000, 3, grey[2]);
    file.TagI16(0xC000, 0x0201, colour[0])
        .TagI16(0xC000, 0x0202, colour[1])
        .TagI16(0xC000, 0x0203, colour[2]);
    return file;
}

// A buffer that was not allocated gives an empty vector, so a missing volume fails the comparison
// instead of reading through null. The number must be 1, 2 or 3, since it is used as an index
// without a check.
std::vector<uint8_t> BufferOf(const VolumeDocument& document, int32_t number)
{
    const std::array<uint8_t*, 3> buffers{document.GetVoxelBuffer1(), document.GetVoxelBuffer2(),
                                          document.GetVoxelBuffer3()};
    const uint8_t* buffer = buffers[static_cast<size_t>(number - 1)];
    return buffer == nullptr ? std::vector<uint8_t>{}
                             : std::vector<uint8_t>(buffer,
                                                    buffer + document.OwnedVoxelBytes(number));
}

TEST(ScannerTagInterpreterTest, VoxelBlocksAndTheirDataCodes)
{
    const std::vector<uint8_t> grey = test::NoiseBytes(24, 41);
    const std::vector<uint8_t> third = test::NoiseBytes(24, 42);
    const std::vector<uint8_t> second = test::NoiseBytes(24, 43);
    const std::vector<uint8_t> coarse = test::NoiseBytes(2 * 2 * 3, 44);
    VolumeDocument document;
    ScannerFileWriter file = WithExtent({4, 3, 2}, {4, 3, 2});
    // A block holds exactly its voxels (a longer one: VoxelBlocksOutsideTheirLimits).
    file.Tag(0xD000, 0x0101, third).Tag(0xD000, 1, grey);
    ASSERT_EQ(Interpret(file, document), ERR_OK);
    EXPECT_EQ(document.Scanner().DataCode, 50);
    EXPECT_EQ(BufferOf(document, 1), grey);
    EXPECT_EQ(BufferOf(document, 3), third);

    VolumeDocument colour;
    ScannerFileWriter colourFile = WithExtent({4, 3, 2}, {4, 3, 2});
    colourFile.Tag(0xD000, 0x0201, second);
    ASSERT_EQ(Interpret(colourFile, colour), ERR_OK);
    EXPECT_EQ(colour.Scanner().DataCode, 51);
    // The writer still holds the first colour block, so the file now has 0x0201, 0x0101 and 0x0201
    // in that order. With a block for buffer 3 present the colour block gives code 52, where it
    // gave 51 on its own.
    colourFile.Tag(0xD000, 0x0101, third).Tag(0xD000, 0x0201, second);
    VolumeDocument signedColour;
    ASSERT_EQ(Interpret(colourFile, signedColour), ERR_OK);
    EXPECT_EQ(signedColour.Scanner().DataCode, 52);

    // Colour on a 2 x 2 x 3 grid is resampled onto the grey grid.
    VolumeDocument resampled;
    // The grey block has to come first, since colour on another grid is refused until the grey
    // volume is there. The colour grid has 3 layers for the 2 of the grey grid; fewer layers than
    // the grey grid would be refused.
    ScannerFileWriter coarseFile = WithExtent({4, 3, 2}, {2, 2, 3});
    coarseFile.Tag(0xD000, 1, grey).Tag(0xD000, 0x0201, coarse);
    ASSERT_EQ(Interpret(coarseFile, resampled), ERR_OK);
    std::vector<uint8_t> expected(24);
    // The expected volume comes from the same resampling function, so this checks that the
    // interpreter passes the right data and extents and not the resampling arithmetic itself. The
    // call takes C1 and C2, then D1, D2 and D3; C3 is not an argument.
    ResampleColorVolume(coarse, expected, 2, 2, 4, 3, 2);
    EXPECT_EQ(BufferOf(resampled, 2), expected);
    EXPECT_EQ(resampled.Scanner().DataCode, 51);
}

TEST(ScannerTagInterpreterTest, CompressedBlocksGoToTheDecompressor)
{
    const std::vector<uint8_t> grey = test::NoiseBytes(24, 51);
    const std::vector<uint8_t> colour = test::NoiseBytes(12, 52);
    const test::CopyingDecompressor copying;
    VolumeDocument document;
    ScannerFileWriter file = WithExtent({4, 3, 2}, {2, 2, 3});
    // Each flag stands before the block it applies to: 0x1000 belongs to element 1, 0x1200 to
    // element 0x0201 and, further down, 0x1100 to element 0x0101. The colour block is resampled
    // after unpacking, so its 12 bytes still end up as 24 voxels.
    file.TagByte(0x0002, 0x1000, 1).TagByte(0x0002, 0x1200, 2);
    file.Tag(0xD000, 1, grey).Tag(0xD000, 0x0201, colour);
    ASSERT_EQ(Interpret(file, document, copying), ERR_OK);
    EXPECT_EQ(BufferOf(document, 1), grey);
    std::vector<uint8_t> expected(24);
    ResampleColorVolume(colour, expected, 2, 2, 4, 3, 2);
    EXPECT_EQ(BufferOf(document, 2), expected);

    // A negative flag means plain; a failing decompressor fails the walk.
    VolumeDocument negative;
    ScannerFileWriter plain = WithExtent({4, 3, 2}, {0, 0, 0});
    // 0xFF read as a signed byte is -1. This call uses the failing decompressor, so the walk can
    // succeed only if the block is copied without it.
    plain.TagByte(0x0002, 0x1000, 0xFF).Tag(0xD000, 1, grey);
    ASSERT_EQ(Interpret(plain, negative), ERR_OK);
    EXPECT_EQ(BufferOf(negative, 1), grey);
    VolumeDocument failing;
    ScannerFileWriter compressed = WithExtent({4, 3, 2}, {4, 3, 2});
    compressed.TagByte(0x0002, 0x1100, 1).Tag(0xD000, 0x0101, grey);
    // The decompressor's failure comes out as ERR_IO, which keeps it apart from the
    // ERR_LOAD_FAILED that blocks of a wrong size or grid give.
    EXPECT_EQ(Interpret(compressed, failing), ERR_IO);
}

TEST(ScannerTagInterpreterTest, VoxelBlocksOutsideTheirLimits)
{
    struct LimitCase {
        const char* Name;
        std::array<int16_t, 3> Grey;
        std::array<int16_t, 3> Colour;
        // A grey block of 24 voxels before the block under test.
        bool GreyFirst;
        uint16_t Element;
        size_t DataBytes;
    };
    // The grey grid of 4 x 3 x 2 takes exactly 24 bytes, hence 23 and 25; the colour grid of 2 x 2
    // x 3 takes 12, hence 11 and 13. The product 32767 x 32767 x 3 is 3221028867, which a 32-bit
    // signed multiplication could not hold. In the last case the block has the right 12 bytes and
    // is refused only because no grey volume came before it.
    const std::vector<LimitCase> cases{
        {"no extent yet", {0, 0, 0}, {0, 0, 0}, false, 1, 24},
        {"D1 = -1", {-1, 3, 2}, {0, 0, 0}, false, 1, 24},
        {"product above 2^31 - 1", {32767, 32767, 3}, {0, 0, 0}, false, 1, 24},
        {"plain block shorter than the voxels", {4, 3, 2}, {0, 0, 0}, false, 1, 23},
        {"plain block longer than the voxels", {4, 3, 2}, {0, 0, 0}, false, 1, 25},
        {"colour block on the grey grid longer than its voxels", {4, 3, 2}, {4, 3, 2}, true,
         0x0201, 25},
        {"resampled colour block longer than its voxels", {4, 3, 2}, {2, 2, 3}, true, 0x0101, 13},
        {"C1 = 0", {4, 3, 2}, {0, 3, 2}, true, 0x0201, 24},
        {"C3 below D3", {4, 3, 2}, {2, 2, 1}, true, 0x0201, 24},
        {"colour block shorter than its voxels", {4, 3, 2}, {2, 2, 3}, true, 0x0101, 11},
        {"resampled colour before the grey volume", {4, 3, 2}, {2, 2, 3}, false, 0x0101, 12},
    };
    for (const LimitCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        VolumeDocument document;
        ScannerFileWriter file = WithExtent(testCase.Grey, testCase.Colour);
        // This block fits its extents and is accepted, so the error expected below comes from the
        // block under test.
        if (testCase.GreyFirst) {
            file.Tag(0xD000, 1, test::NoiseBytes(24, 60));
        }
        file.Tag(0xD000, testCase.Element, test::NoiseBytes(testCase.DataBytes, 61));
        EXPECT_EQ(Interpret(file, document), ERR_LOAD_FAILED);
    }
}

TEST(ScannerTagInterpreterTest, SliceFieldsAndRecords)
{
    // 6 bytes match no row layout, and the file sets no rows or row bytes. Reading the records
    // does not depend on those fields.
    const std::vector<uint8_t> image = test::NoiseBytes(6, 71);
    VolumeDocument document;
    ASSERT_EQ(Interpret(ScannerFileWriter()
                            .TagI16(0xE800, 1, 2)
                            .Tag(0xEC00, 1,
                                 ByteWriter()
                                     .Bytes(ScannerFileWriter::SliceRecord(image, false))
                                     .Bytes(ScannerFileWriter::SliceRecord(image, false))
                                     .Take()),
                        document),
              ERR_OK);
    // For records stored plain the two lengths are equal. They are kept as doubles, hence the
    // comparison with 6.0.
    const PackedBlock* slices = document.Slices().Entries();
    for (size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(slices[index].StoredLength, 6.0);
        EXPECT_EQ(slices[index].UnpackedLength, 6.0);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), slices[index].Data));
    }
    // The count alone is enough for a refusal: the file has no record tag, so the walk must stop
    // at the count itself. The casts give both list entries the same type, which the loop over a
    // braced list needs.
    for (const int16_t count : {int16_t{-1}, int16_t{257}}) {
        VolumeDocument refused;
        EXPECT_EQ(Interpret(ScannerFileWriter().TagI16(0xE800, 1, count), refused),
                  ERR_LOAD_FAILED);
    }
    // Two records announced, one in the tag.
    VolumeDocument shortTag;
    // The records are read by the announced count and not by the length of the tag, so a missing
    // second record is an error and does not shorten the list.
    EXPECT_EQ(Interpret(ScannerFileWriter().TagI16(0xE800, 1, 2).Tag(
                            0xEC00, 1, ScannerFileWriter::SliceRecord(image, false)),
                        shortTag),
              ERR_LOAD_FAILED);
}

}  // namespace
}  // namespace quadrel
