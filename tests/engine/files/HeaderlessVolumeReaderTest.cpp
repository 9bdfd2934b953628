// Headerless volume files: the big-endian header, kinds 1 (grey), 3 (grey
// with signed colour) and 5 (grey with colour) and every branch of their
// recoding, the header and user block fields the reader fills, and files
// whose sizes do not add up.
#include "engine/files/HeaderlessVolumeReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/document/BoundedReader.h"
#include "engine/document/VolumeDocument.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/HeaderlessFileWriter.h"

namespace quadrel {
namespace {

using volumegen::HeaderlessFileWriter;

// The three extents differ, so exchanged axes show up in the header fields.
constexpr uint16_t kNx = 11;
constexpr uint16_t kNy = 2;
constexpr uint16_t kNz = 1;
// 11 x 2 x 1 = 22, which must stay the length of kGrey: Recode indexes that table up to this
// count.
constexpr size_t kVoxels = kNx * kNy * kNz;
constexpr uint32_t kSizeUnits = 450000;

// One voxel in each branch of the recoding (and its edges).
const std::vector<uint8_t> kGrey{0,   1,   63,  64,  95,  96,  127, 128, 223, 224, 255,
                                 200, 100, 30,  250, 97,  64,  0,   2,   128, 129, 230};

// Holds the expected content of the three voxel buffers. Third counts for kind 3 only; for kind 5
// the test expects no third buffer and ignores it.
struct Recoded {
    std::vector<uint8_t> Grey;
    std::vector<uint8_t> Second;
    std::vector<uint8_t> Third;
};

// Step by step from the rules of the recoding.
Recoded Recode(uint8_t kind)
{
    Recoded out{kGrey, std::vector<uint8_t>(kVoxels), std::vector<uint8_t>(kVoxels)};
    for (size_t i = 0; i < kVoxels; ++i) {
        const int g = kGrey[i];
        if (g < 64) {
            out.Second[i] = 0;
            out.Third[i] = 128;
            // Grey levels below 64 are stretched and inverted: 1 becomes 252 and 63 becomes 4. The
            // results are multiples of 4, so none collides with the 1 that marks the voxels from
            // 64 up.
            out.Grey[i] = g == 0 ? 0 : static_cast<uint8_t>((256 - 4 * g) % 256);
        } else {
            // The remainder spreads 32 neighbouring levels over a byte in steps of 8: 96 gives 775
            // % 256 = 7 and 127 gives 1023 % 256 = 255. The levels 224 to 255 give the same
            // values.
            const auto c = static_cast<uint8_t>((8 * g + 7) % 256);
            if (kind == 5) {
                // Only 96 to 127 carry colour in kind 5. Level 95 would also compute to 255, but
                // it lies outside the range and gets 0.
                out.Second[i] = g >= 96 && g < 128 ? c : 0;
            } else if (g > 223) {
                // In kind 3 colour starts at 224, with 255 in the second buffer as its mark. Level
                // 223 still gets the neutral pair 128 and 0, just like the grey voxels below 64.
                out.Third[i] = c;
                out.Second[i] = 255;
            } else {
                out.Third[i] = 128;
                out.Second[i] = 0;
            }
            out.Grey[i] = 1;
        }
    }
    return out;
}

std::vector<uint8_t> Buffer(const uint8_t* data)
{
    // A missing buffer becomes an empty vector, so it can be compared with an empty expectation
    // instead of being read through null.
    return data == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(data, data + kVoxels);
}

uint32_t ReadFile(const std::vector<uint8_t>& bytes, VolumeDocument& document)
{
    // Calls the reader directly, because a load through VolumeFiles would turn its exact codes
    // into ERR_LOAD_FAILED.
    BoundedReader reader(bytes);
    return HeaderlessVolumeReader::Read(reader, document);
}

TEST(HeaderlessVolumeReaderTest, KindsAndTheirRecoding)
{
    struct KindCase {
        uint8_t Kind;
        size_t Buffers;
        double DataCode;
    };
    // Kind 0 is read just like kind 1. For the others the data code follows the number of buffers:
    // two give 51, three give 52.
    const std::vector<KindCase> cases{{1, 1, 50.0}, {0, 1, 50.0}, {3, 3, 52.0}, {5, 2, 51.0}};
    for (const KindCase& testCase : cases) {
        SCOPED_TRACE(static_cast<int>(testCase.Kind));
        HeaderlessFileWriter file(kNx, kNy, kNz, testCase.Kind, kSizeUnits);
        file.Voxels(kGrey);
        for (size_t buffer = 1; buffer < testCase.Buffers; ++buffer) {
            // Noise fills the further buffers, while the expected values are computed from kGrey
            // alone. Noise left in the result would mean that the recoding had not replaced it.
            file.Voxels(test::NoiseBytes(kVoxels, static_cast<uint32_t>(buffer)));
        }
        VolumeDocument document;
        ASSERT_EQ(ReadFile(file.Bytes(), document), ERR_OK);
        EXPECT_EQ(document.ScanInfo().ReadDouble(INFO_DATA_CODE), testCase.DataCode);
        // With a single buffer nothing is recoded, so the grey levels must come back unchanged.
        if (testCase.Buffers == 1) {
            EXPECT_EQ(Buffer(document.GetVoxelBuffer1()), kGrey);
            EXPECT_EQ(document.GetVoxelBuffer2(), nullptr);
            EXPECT_EQ(document.GetVoxelBuffer3(), nullptr);
            continue;
        }
        const Recoded expected = Recode(testCase.Kind);
        EXPECT_EQ(Buffer(document.GetVoxelBuffer1()), expected.Grey);
        EXPECT_EQ(Buffer(document.GetVoxelBuffer2()), expected.Second);
        EXPECT_EQ(Buffer(document.GetVoxelBuffer3()),
                  testCase.Kind == 3 ? expected.Third : std::vector<uint8_t>{});
    }
}

TEST(HeaderlessVolumeReaderTest, HeaderAndUserBlockFields)
{
    HeaderlessFileWriter file(kNx, kNy, kNz, 1, kSizeUnits);
    file.Voxels(kGrey);
    VolumeDocument document;
    ASSERT_EQ(ReadFile(file.Bytes(), document), ERR_OK);
    // 450000 units give 0.00045. The fields are compared for exact equality, so this product and
    // those below must round just as the reader's do; another order of factors could differ in the
    // last bit.
    const double s = kSizeUnits * 1e-9;
    const double x = kNx;
    const double y = kNy;
    const double z = kNz;
    struct Field {
        size_t Offset;
        double Value;
    };
    // With x = 11, y = 2 and z = 1, offsets 11104 and 11144 both hold 22. Offset 11112 is 0,
    // because z - 1 is a factor, and 11152 is sqrt(100 + 1 + 0) + 1, about 11.05.
    const std::vector<Field> header{
        {0, 100.0},   {8, 0.0},     {16, 0.0},        {24, 40.0},     {32, 50.0},
        {40, 0.0},    {48, 0.0},    {56, 0.0},        {64, 0.0},      {72, 0.0},
        {80, 0.0},    {88, 100.0},  {96, 0.0},        {248, x},       {256, y},
        {264, z},     {464, 0.0},   {744, s},         {11104, x * y}, {11144, x * y * z},
        {11112, ((z - 1) * s) * ((y - 1) * s) * ((x - 1) * s)},
        {11152, std::sqrt((x - 1) * (x - 1) + (y - 1) * (y - 1) + (z - 1) * (z - 1)) + 1}};
    for (const Field& field : header) {
        SCOPED_TRACE(field.Offset);
        EXPECT_EQ(document.ScanInfo().ReadDouble(field.Offset), field.Value);
    }
    const std::vector<Field> user{{160, 25.0},  {168, 255.0}, {192, 100.0}, {200, 100.0},
                                  {240, 100.0}, {368, 100.0}, {376, 0.0},   {464, 0.0}};
    for (const Field& field : user) {
        SCOPED_TRACE(field.Offset);
        EXPECT_EQ(document.UserInfo().ReadDouble(field.Offset), field.Value);
    }
    EXPECT_EQ(document.VoxelCount(), static_cast<int32_t>(kVoxels));
    EXPECT_EQ(document.SliceSize(), kNx * kNy);
}

TEST(HeaderlessVolumeReaderTest, SizesThatDoNotAddUp)
{
    struct SizeCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        uint32_t Result;
    };
    const std::vector<uint8_t> header = HeaderlessFileWriter(kNx, kNy, kNz, 1, 0).Bytes();
    // The sizes must match the extents and kind. 65535 cubed is about 2.8e14; in 32 bits it would
    // wrap to 196607, so the product needs a wider type. The file one voxel short holds 22 + 21 =
    // 43 bytes where 11 x 2 x 2 asks for 44. Two buffers are 44 bytes: too few for kind 3, which
    // needs 66, and exactly right for kind 5.
    const std::vector<SizeCase> cases{
        {"header cut short", std::vector<uint8_t>(header.begin(), header.end() - 1),
         ERR_BAD_SIZE},
        {"nx 0", HeaderlessFileWriter(0, 2, 2, 1, 0).Voxels(kGrey).Bytes(), ERR_BAD_SIZE},
        {"65535 cubed", HeaderlessFileWriter(65535, 65535, 65535, 1, 0).Voxels(kGrey).Bytes(),
         ERR_BAD_SIZE},
        {"one voxel short", HeaderlessFileWriter(kNx, kNy, 2, 1, 0).Voxels(kGrey).Voxels(
                                std::vector<uint8_t>(kVoxels - 1)).Bytes(),
         ERR_BAD_SIZE},
        {"kind 3 with two buffers",
         HeaderlessFileWriter(kNx, kNy, kNz, 3, 0).Voxels(kGrey).Voxels(kGrey).Bytes(),
         ERR_BAD_SIZE},
        {"kind 5 with two buffers",
         HeaderlessFileWriter(kNx, kNy, kNz, 5, 0).Voxels(kGrey).Voxels(kGrey).Bytes(), ERR_OK},
    };
    for (const SizeCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        // A new document for each read, so that nothing from an earlier case can affect the
        // result.
        VolumeDocument document;
        EXPECT_EQ(ReadFile(testCase.Bytes, document), testCase.Result);
        // Through the load, every headerless failure is a failed load.
        VolumeDocument loaded;
        EXPECT_EQ(test::LoadBytes(loaded, testCase.Bytes, VolumeFileFormat::Scanner),
                  testCase.Result == ERR_OK ? ERR_OK : ERR_LOAD_FAILED);
    }
}

}  // namespace
}  // namespace quadrel
