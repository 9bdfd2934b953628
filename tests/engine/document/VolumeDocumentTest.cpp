/*
 * Pins the observable behaviour of VolumeDocument by feeding it raw binary blocks and reading the
 * results back through its getters. Small builders compose header and user blocks as zero-filled
 * byte vectors with doubles placed at byte offsets, and small readers wrap the document's
 * output-pointer getters so that results compare as whole vectors or arrays. Most tests are tables
 * of cases run against a fresh document, which keeps one case's state out of the next. A case
 * usually states the return code together with the state afterwards, because what a refused call
 * leaves behind is as much part of the contract as what an accepted one stores. Several calls read
 * the header stored earlier, so SetInfoBlock or a direct header write has to come before the call
 * under test.
 */
#include "engine/document/VolumeDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace quadrel {
namespace {

// PutDouble and FieldOf copy doubles as raw bytes without swapping, so a host with another byte
// order stops here at compile time.
static_assert(std::endian::native == std::endian::little,
              "the fixtures below write block doubles in host byte order");

// Serves as an input value only. NaN is unequal to itself, so a row expecting it as a result could
// not pass an equality check.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// Averaging this value with itself is exact, which lets the centre-angle test ask for a plain 0
// degrees.
constexpr double HalfPi = std::numbers::pi / 2.0;

// One double to place in a block. Offset counts bytes, not doubles, so neighbouring values lie 8
// apart, like the extents at 248, 256 and 264.
struct Field {
    size_t Offset;
    double Value;
};

// Copies through memcpy because the offset need not be aligned for a double within the byte
// vector. Nothing checks the range: offset + 8 must not exceed the block size.
void PutDouble(std::vector<uint8_t>& block, size_t offset, double value)
{
    std::memcpy(block.data() + offset, &value, sizeof(double));
}

// Fields that are not listed read as 0.0, since zero bytes form that double. A header built
// without a grid flag therefore describes a Cartesian grid, and omitted extents are 0. If an
// offset is listed twice, the later entry wins.
std::vector<uint8_t> MakeBlock(size_t size, const std::vector<Field>& fields)
{
    std::vector<uint8_t> block(size, 0);
    for (const Field& field : fields) {
        PutDouble(block, field.Offset, field.Value);
    }
    return block;
}

// SetInfoBlock receives a bare pointer without a length, so the vector has to span the full block
// size even when a test fills in one field.
std::vector<uint8_t> MakeHeader(const std::vector<Field>& fields)
{
    return MakeBlock(SCAN_INFO_BLOCK_BYTES, fields);
}

// The reverse of PutDouble, with the same unchecked bound of offset + 8 bytes.
double FieldOf(const std::vector<uint8_t>& block, size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, block.data() + offset, sizeof(double));
    return value;
}

// Deterministic bytes: the top byte of each generator word.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed)
{
    // The standard fixes the output sequence of mt19937, so a seed yields the same bytes on every
    // platform. Giving the blocks of one test different seeds makes a mix-up between them visible.
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(generator() >> 24);
    }
    return bytes;
}

// Uses EXPECT rather than ASSERT because a fatal assertion needs a function returning void. If the
// getter fails, the test is marked failed and carries on with a zero-filled block.
std::vector<uint8_t> UserBlockOf(const VolumeDocument& document)
{
    std::vector<uint8_t> block(USER_INFO_BLOCK_BYTES);
    EXPECT_EQ(document.GetUserInfo(block.data()), ERR_OK);
    return block;
}

std::vector<uint8_t> HeaderOf(const VolumeDocument& document)
{
    std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES);
    EXPECT_EQ(document.GetInfoBlock(block.data()), ERR_OK);
    return block;
}

// The five entries are, in order, the save mode, slice count, slice value, rows and row bytes, as
// the acquisition-grid test below shows.
std::array<int32_t, 5> SliceHeaderOf(const VolumeDocument& document)
{
    std::array<int32_t, 5> header{};
    EXPECT_EQ(document.GetSliceHeader(header.data()), ERR_OK);
    return header;
}

// Elements follow the axis numbers of SetBoxMin: 0, 1 and 2 for x, y and z.
std::array<int32_t, 3> BoxMinOf(const VolumeDocument& document)
{
    std::array<int32_t, 3> corner{};
    document.GetBoxMin(&corner[0], &corner[1], &corner[2]);
    return corner;
}

// The maximum corner is inclusive: after ResetExtents it holds the last index, so an extent of 200
// gives 199.
std::array<int32_t, 3> BoxMaxOf(const VolumeDocument& document)
{
    std::array<int32_t, 3> corner{};
    document.GetBoxMax(&corner[0], &corner[1], &corner[2]);
    return corner;
}

std::array<int32_t, 3> DimensionsOf(const VolumeDocument& document)
{
    std::array<int32_t, 3> extent{};
    document.GetDimensions(&extent[0], &extent[1], &extent[2]);
    return extent;
}

std::array<int32_t, 2> ValueRangeOf(const VolumeDocument& document)
{
    std::array<int32_t, 2> range{};
    document.GetValueRange(&range[0], &range[1]);
    return range;
}

// Turns a missing table into an empty vector, so a test that must tell a null table from an empty
// one has to call GetAngleTable itself. The values are copied out, which makes the comparison
// independent of later changes to the document.
std::vector<double> AngleTableOf(const VolumeDocument& document, int32_t index)
{
    const double* table = document.GetAngleTable(index);
    if (table == nullptr) {
        return {};
    }
    return std::vector<double>(table, table + document.GetAngleTableSize(index));
}

TEST(VolumeDocumentTest, ConstructionState)
{
    VolumeDocument document;
    EXPECT_EQ(HeaderOf(document), std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0));
    EXPECT_EQ(UserBlockOf(document), std::vector<uint8_t>(USER_INFO_BLOCK_BYTES, 0));
    // Filled with a non-zero pattern so that the comparison with zeros passes only if the getter
    // overwrites the whole block.
    std::vector<uint8_t> user2(USER_INFO_BLOCK_BYTES, 0xAB);
    EXPECT_EQ(document.GetUser2Info(user2.data()), ERR_OK);
    EXPECT_EQ(user2, std::vector<uint8_t>(USER_INFO_BLOCK_BYTES, 0));

    EXPECT_EQ(document.GetVoxelBuffer1(), nullptr);
    EXPECT_EQ(document.GetVoxelBuffer2(), nullptr);
    EXPECT_EQ(document.GetVoxelBuffer3(), nullptr);
    EXPECT_EQ(document.GetAngleTable(0), nullptr);
    EXPECT_EQ(document.GetAngleTable(1), nullptr);
    EXPECT_EQ(document.GetAngleTableSize(0), 0u);
    EXPECT_EQ(document.GetAngleTableSize(1), 0u);

    // The extra parentheses around the array are required: braces do not shield commas from the
    // preprocessor, so without them the macro would see too many arguments.
    EXPECT_EQ(SliceHeaderOf(document), (std::array<int32_t, 5>{SAVE_MODE_VOLUME, 0, 0, 0, 0}));
    EXPECT_EQ(document.PictureCount(), 0);
    EXPECT_EQ(document.PictureSetKind(), 100);
    EXPECT_EQ(ValueRangeOf(document), (std::array<int32_t, 2>{0, 255}));
    EXPECT_EQ(BoxMinOf(document), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(BoxMaxOf(document), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(DimensionsOf(document), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(document.VoxelCount(), 0);
    EXPECT_EQ(document.SliceSize(), 0);
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int32_t records = -1;
    EXPECT_EQ(document.GetRecordCount(&records), ERR_OK);
    EXPECT_EQ(records, 0);
    EXPECT_FALSE(document.IsLoadedFromFile());
    EXPECT_FALSE(document.IsScannerFile());
    EXPECT_EQ(document.ScannerValue(), 30);

    PackedBlock* slices = nullptr;
    // Has to be fatal, because the loop dereferences the pointer.
    ASSERT_EQ(document.GetSliceTableRecord(&slices), ERR_OK);
    // Fatal checks end the loop at the first wrong entry instead of reporting up to 256 failures,
    // and the streamed index tells which entry it was.
    for (size_t i = 0; i < SLICE_TABLE_ENTRIES; ++i) {
        ASSERT_EQ(slices[i].Data, nullptr) << i;
        ASSERT_EQ(slices[i].StoredLength, 0.0) << i;
    }
}

// The grid flag is truncated: 0 Cartesian (voxel count nz * nx * ny, slice
// size nx * ny), 1 acquisition grid (samples * lines * frames, slice size
// samples * lines), anything else 1105 with nothing changed. Each case starts
// from a document holding a 10 x 10 x 10 Cartesian header.
TEST(VolumeDocumentTest, SetInfoBlockDerivesVoxelCountAndSliceSize)
{
    // VoxelCount and SliceSize are the values read after the call, so for a refused header they
    // are those of the starting document.
    struct Case {
        std::string Name;
        std::vector<Field> Fields;
        uint32_t Result;
        int32_t VoxelCount;
        int32_t SliceSize;
    };
    // Products are formed in floating point and truncated once: 2.5 * 3 * 4 gives 30, while
    // truncating the slice size to 7 first would give 28. The two results are limited differently:
    // 2000 * 2000 = 4000000 fits int32 and stays, although 2000 cubed = 8e9 does not fit and
    // becomes 0. In the acquisition row the slice size itself is 1e10, and both come out 0. The
    // header is accepted in these rows, as it is with a NaN extent.
    const Case cases[] = {
        {"Cartesian 200 x 150 x 100",
         {{INFO_GRID_FLAG, 0.0}, {INFO_EXTENT_X, 200}, {INFO_EXTENT_Y, 150}, {INFO_EXTENT_Z, 100}},
         ERR_OK, 3000000, 30000},
        {"grid flag 0.5 is Cartesian",
         {{INFO_GRID_FLAG, 0.5}, {INFO_EXTENT_X, 4}, {INFO_EXTENT_Y, 3}, {INFO_EXTENT_Z, 2}},
         ERR_OK, 24, 12},
        {"grid flag -0.9 is Cartesian",
         {{INFO_GRID_FLAG, -0.9}, {INFO_EXTENT_X, 4}, {INFO_EXTENT_Y, 3}, {INFO_EXTENT_Z, 2}},
         ERR_OK, 24, 12},
        {"fractional extents truncate the products (2.5 * 3 = 7.5)",
         {{INFO_GRID_FLAG, 0.0}, {INFO_EXTENT_X, 2.5}, {INFO_EXTENT_Y, 3}, {INFO_EXTENT_Z, 4}},
         ERR_OK, 30, 7},
        {"acquisition 256 samples, 128 lines, 64 frames",
         {{INFO_GRID_FLAG, 1.0},
          {INFO_SAMPLES_PER_LINE, 256},
          {INFO_LINE_COUNT, 128},
          {INFO_FRAME_COUNT, 64},
          {INFO_EXTENT_X, 7}},
         ERR_OK, 2097152, 32768},
        {"grid flag 1.9 is an acquisition grid",
         {{INFO_GRID_FLAG, 1.9},
          {INFO_SAMPLES_PER_LINE, 10},
          {INFO_LINE_COUNT, 5},
          {INFO_FRAME_COUNT, 3}},
         ERR_OK, 150, 50},
        {"Cartesian voxel count beyond int32 is 0",
         {{INFO_GRID_FLAG, 0.0},
          {INFO_EXTENT_X, 2000},
          {INFO_EXTENT_Y, 2000},
          {INFO_EXTENT_Z, 2000}},
         ERR_OK, 0, 4000000},
        {"acquisition slice size beyond int32 leaves both 0",
         {{INFO_GRID_FLAG, 1.0},
          {INFO_SAMPLES_PER_LINE, 1e6},
          {INFO_LINE_COUNT, 1e4},
          {INFO_FRAME_COUNT, 2}},
         ERR_OK, 0, 0},
        {"NaN extent gives 0",
         {{INFO_GRID_FLAG, 0.0}, {INFO_EXTENT_X, NaN}, {INFO_EXTENT_Y, 3}, {INFO_EXTENT_Z, 2}},
         ERR_OK, 0, 0},
        {"grid flag 2.0", {{INFO_GRID_FLAG, 2.0}, {INFO_EXTENT_X, 4}}, ERR_BAD_GEOMETRY_KIND,
         1000, 100},
        {"grid flag -1.0", {{INFO_GRID_FLAG, -1.0}}, ERR_BAD_GEOMETRY_KIND, 1000, 100},
        {"grid flag NaN", {{INFO_GRID_FLAG, NaN}}, ERR_BAD_GEOMETRY_KIND, 1000, 100},
        {"grid flag infinite", {{INFO_GRID_FLAG, Inf}}, ERR_BAD_GEOMETRY_KIND, 1000, 100},
        {"grid flag beyond int32", {{INFO_GRID_FLAG, 4294967296.0}}, ERR_BAD_GEOMETRY_KIND, 1000,
         100},
    };
    // Gives 1000 voxels and a slice size of 100, a pair that no accepted row expects. A refused
    // row that still reads 1000 and 100 has therefore kept the old derived values and not
    // recomputed them.
    const std::vector<uint8_t> start = MakeHeader(
        {{INFO_GRID_FLAG, 0.0}, {INFO_EXTENT_X, 10}, {INFO_EXTENT_Y, 10}, {INFO_EXTENT_Z, 10}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        VolumeDocument document;
        ASSERT_EQ(document.SetInfoBlock(start.data()), ERR_OK);
        const std::vector<uint8_t> header = MakeHeader(c.Fields);
        EXPECT_EQ(document.SetInfoBlock(header.data()), c.Result);
        EXPECT_EQ(document.VoxelCount(), c.VoxelCount);
        EXPECT_EQ(document.SliceSize(), c.SliceSize);
        // An accepted block is copied; a refused one leaves the old block.
        const std::vector<uint8_t>& held = c.Result == ERR_OK ? header : start;
        // Compared as bytes, because the header with a NaN extent would differ from itself if it
        // were compared as doubles.
        EXPECT_EQ(HeaderOf(document), held);
        // InfoBlock exposes the stored block directly, so this checks the same content without
        // going through the copying getter.
        EXPECT_EQ(std::memcmp(document.InfoBlock(), held.data(), held.size()), 0);
    }
}

// An acquisition-grid header also gives the slice header fields: the slice
// count, and with a non-zero count the slice value, rows and row bytes.
TEST(VolumeDocumentTest, SetInfoBlockReadsSliceFieldsOfAnAcquisitionGrid)
{
    // RowsValue is the raw header value. SliceHeader holds the five integers expected after
    // conversion.
    struct Case {
        std::string Name;
        double GridFlag;
        double SliceCount;
        double RowsValue;
        std::array<int32_t, 5> SliceHeader;
    };
    // Fields are converted one at a time: 2.9 slices become 2 and 100.7 rows become 100, while NaN
    // rows become 0 and leave the row bytes at 200. The count decides first whether the rest is
    // read, so a count that truncates to 0 or is NaN leaves the other fields at their initial 0.
    const Case cases[] = {
        {"three slices", 1.0, 3.0, 100.0, {SAVE_MODE_VOLUME, 3, 7, 100, 200}},
        {"truncated count", 1.0, 2.9, 100.7, {SAVE_MODE_VOLUME, 2, 7, 100, 200}},
        {"no slices: the other fields are not read", 1.0, 0.0, 100.0,
         {SAVE_MODE_VOLUME, 0, 0, 0, 0}},
        {"Cartesian grid reads no slice fields", 0.0, 3.0, 100.0, {SAVE_MODE_VOLUME, 0, 0, 0, 0}},
        {"NaN count reads as 0", 1.0, NaN, 100.0, {SAVE_MODE_VOLUME, 0, 0, 0, 0}},
        {"NaN rows read as 0", 1.0, 3.0, NaN, {SAVE_MODE_VOLUME, 3, 7, 0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        VolumeDocument document;
        // The slice value 7 and the row bytes 200 are set in the zero-count and Cartesian rows
        // too, so the zeros expected there show that those fields were skipped.
        const std::vector<uint8_t> header = MakeHeader({{INFO_GRID_FLAG, c.GridFlag},
                                                        {INFO_SLICE_COUNT, c.SliceCount},
                                                        {INFO_SLICE_VALUE, 7.0},
                                                        {INFO_SLICE_ROWS, c.RowsValue},
                                                        {INFO_SLICE_ROW_BYTES, 200.0}});
        // A NaN in a slice field does not make the call fail. The grid flag is what decides
        // acceptance.
        EXPECT_EQ(document.SetInfoBlock(header.data()), ERR_OK);
        EXPECT_EQ(SliceHeaderOf(document), c.SliceHeader);
    }
}

TEST(VolumeDocumentTest, BlocksCopyInAndOut)
{
    VolumeDocument document;
    // The seed matters. A header is stored only if its grid flag truncates to 0 or 1, and the
    // comparisons below expect this one to be stored, so another seed may break the test without
    // any change in the document.
    const std::vector<uint8_t> header = PatternBytes(SCAN_INFO_BLOCK_BYTES, 1);
    const std::vector<uint8_t> user = PatternBytes(USER_INFO_BLOCK_BYTES, 2);
    const std::vector<uint8_t> user2 = PatternBytes(USER_INFO_BLOCK_BYTES, 3);
    (void)document.SetInfoBlock(header.data());
    EXPECT_EQ(document.SetUserInfo(user.data()), ERR_OK);
    EXPECT_EQ(document.SetUser2Info(user2.data()), ERR_OK);

    EXPECT_EQ(HeaderOf(document), header);
    EXPECT_EQ(UserBlockOf(document), user);
    std::vector<uint8_t> out(USER_INFO_BLOCK_BYTES);
    EXPECT_EQ(document.GetUser2Info(out.data()), ERR_OK);
    EXPECT_EQ(out, user2);
    EXPECT_EQ(document.InfoDouble(INFO_EXTENT_Y), FieldOf(header, INFO_EXTENT_Y));
    // The block size is the first offset past the end, and asking for it yields NaN instead of a
    // read outside the block.
    EXPECT_TRUE(std::isnan(document.InfoDouble(SCAN_INFO_BLOCK_BYTES)));

    EXPECT_EQ(document.SetInfoBlock(nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(document.SetUserInfo(nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(document.SetUser2Info(nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(document.GetInfoBlock(nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(document.GetUserInfo(nullptr), ERR_NULL_OBJECT);
    EXPECT_EQ(document.GetUser2Info(nullptr), ERR_NULL_OBJECT);
    // Read again after the null calls to show that a refused null pointer leaves the stored blocks
    // as they were.
    EXPECT_EQ(HeaderOf(document), header);
    EXPECT_EQ(UserBlockOf(document), user);
}

// The two ways of giving the document voxels differ in ownership. A setter stores the caller's
// pointer, so the getter returns that very address and the caller must keep the memory alive.
// AdoptVoxelBuffer takes the bytes into storage owned by the document.
TEST(VolumeDocumentTest, VoxelBuffersAreBorrowedOrAdopted)
{
    using Setter = uint32_t (VolumeDocument::*)(uint8_t*);
    using Getter = uint8_t* (VolumeDocument::*)() const;
    // Pairs the setter and getter of one buffer as member pointers, so a single loop body covers
    // the three buffers. Number is the one-based slot that AdoptVoxelBuffer expects.
    struct Slot {
        int32_t Number;
        Setter Set;
        Getter Get;
    };
    const Slot slots[] = {
        {1, &VolumeDocument::SetVoxelBuffer1, &VolumeDocument::GetVoxelBuffer1},
        {2, &VolumeDocument::SetVoxelBuffer2, &VolumeDocument::GetVoxelBuffer2},
        {3, &VolumeDocument::SetVoxelBuffer3, &VolumeDocument::GetVoxelBuffer3},
    };
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.Number);
        VolumeDocument document;
        std::vector<uint8_t> caller(8, 5);
        EXPECT_EQ((document.*slot.Set)(caller.data()), ERR_OK);
        EXPECT_EQ((document.*slot.Get)(), caller.data());
        // Null is refused and the borrowed pointer stays, so a setter cannot be used to clear a
        // slot.
        EXPECT_EQ((document.*slot.Set)(nullptr), ERR_NULL_OBJECT);
        EXPECT_EQ((document.*slot.Get)(), caller.data());

        EXPECT_EQ(document.AdoptVoxelBuffer(slot.Number, {1, 2, 3}), ERR_OK);
        uint8_t* owned = (document.*slot.Get)();
        ASSERT_NE(owned, nullptr);
        // Adopting replaces the borrowed pointer, and the getter then returns the document's own
        // storage.
        EXPECT_NE(owned, caller.data());
        EXPECT_EQ(std::vector<uint8_t>(owned, owned + 3), (std::vector<uint8_t>{1, 2, 3}));

        // Handing the document's own buffer back keeps it valid.
        EXPECT_EQ((document.*slot.Set)(owned), ERR_OK);
        // Byte 2 of {1, 2, 3} must still be 3. A setter that released the owned storage before
        // storing the same pointer would leave this read on freed memory.
        EXPECT_EQ((document.*slot.Get)()[2], 3);
    }

    struct AdoptCase {
        int32_t Number;
        std::vector<uint8_t> Voxels;
        uint32_t Result;
    };
    // Slot numbers run from 1 to 3, so 0 is out of range here, unlike the zero-based indices used
    // elsewhere. The last row has a valid slot but no voxels, and an empty vector is reported like
    // a null pointer.
    const AdoptCase adoptCases[] = {
        {0, {1}, ERR_BAD_INDEX},
        {4, {1}, ERR_BAD_INDEX},
        {-1, {1}, ERR_BAD_INDEX},
        {1, {}, ERR_NULL_OBJECT},
    };
    for (const AdoptCase& c : adoptCases) {
        SCOPED_TRACE(c.Number);
        VolumeDocument document;
        EXPECT_EQ(document.AdoptVoxelBuffer(c.Number, c.Voxels), c.Result);
        // The three slots are all inspected, so a bad number that was mapped onto a neighbouring
        // slot would show up.
        EXPECT_EQ(document.GetVoxelBuffer1(), nullptr);
        EXPECT_EQ(document.GetVoxelBuffer2(), nullptr);
        EXPECT_EQ(document.GetVoxelBuffer3(), nullptr);
    }
}

// Table 0 is the line-angle table, 1 the frame-angle table; each case starts
// from line angles {1, 2, 3} and frame angles {4, 5}.
TEST(VolumeDocumentTest, SetAngleTableCopiesTheValues)
{
    // Exact binary fractions, and the tables are compared for exact equality. A smaller Count
    // takes a prefix: 2 copies {0.5, 0.25}.
    const std::vector<double> values = {0.5, 0.25, -0.125, 2.0};
    struct Case {
        std::string Name;
        int32_t Index;
        int32_t Count;
        bool NullValues;
        uint32_t Result;
        std::vector<double> LineAngles;
        std::vector<double> FrameAngles;
    };
    // Setting and reading treat unknown indices differently. SetAngleTable with index 2 or -1
    // returns ERR_OK and stores nothing, whereas the getters answer such an index with the
    // frame-angle table. Refused counts and null values leave both tables intact.
    const Case cases[] = {
        {"line angles", 0, 4, false, ERR_OK, {0.5, 0.25, -0.125, 2.0}, {4, 5}},
        {"frame angles", 1, 2, false, ERR_OK, {1, 2, 3}, {0.5, 0.25}},
        {"index 2 changes nothing", 2, 4, false, ERR_OK, {1, 2, 3}, {4, 5}},
        {"index -1 changes nothing", -1, 4, false, ERR_OK, {1, 2, 3}, {4, 5}},
        {"count 0", 0, 0, false, ERR_BAD_PARAMETER, {1, 2, 3}, {4, 5}},
        {"negative count", 1, -3, false, ERR_BAD_PARAMETER, {1, 2, 3}, {4, 5}},
        {"null values", 0, 4, true, ERR_NULL_OBJECT, {1, 2, 3}, {4, 5}},
    };
    // The starting tables differ in length as well as content, so a wrong size is noticed along
    // with wrong values.
    const std::vector<double> startLines = {1, 2, 3};
    const std::vector<double> startFrames = {4, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        VolumeDocument document;
        ASSERT_EQ(document.SetAngleTable(0, 3, startLines.data()), ERR_OK);
        ASSERT_EQ(document.SetAngleTable(1, 2, startFrames.data()), ERR_OK);
        EXPECT_EQ(document.SetAngleTable(c.Index, c.Count, c.NullValues ? nullptr : values.data()),
                  c.Result);
        EXPECT_EQ(AngleTableOf(document, 0), c.LineAngles);
        EXPECT_EQ(AngleTableOf(document, 1), c.FrameAngles);
        // Every index other than 0 reads the frame-angle table.
        EXPECT_EQ(AngleTableOf(document, 7), c.FrameAngles);
        EXPECT_EQ(AngleTableOf(document, -1), c.FrameAngles);
        // The document holds its own copy.
        EXPECT_NE(document.GetAngleTable(0), values.data());
        EXPECT_NE(document.GetAngleTable(1), values.data());
    }
}

// The middle line is entry n/2 for an odd line count n, the mean of entries
// n/2 - 1 and n/2 for an even one; the result is (pi/2 - middle) in degrees.
TEST(VolumeDocumentTest, CentreAngleFromTheMiddleLines)
{
    // Degrees is the value of the output variable after the call. It is set to -1 beforehand, so
    // rows that fail expect -1, meaning the output was not written.
    struct Case {
        std::string Name;
        std::vector<double> LineAngles;
        double LineCount;
        uint32_t Result;
        double Degrees;
    };
    // For {0.1, 0.2, 0.3, 0.4} the middle is (0.2 + 0.3) / 2 = 0.25, and pi/2 - 0.25 = 1.3208
    // radians, or 75.676 degrees. With count 4 and a table of six, entries 1 and 2 average to 0.5;
    // going by the table size would have picked entries 2 and 3. A count of 5 over four entries is
    // refused although the middle entry 2 exists, so the whole count must fit the table. The 9s
    // mark entries that must not take part.
    const Case cases[] = {
        {"4 lines average entries 1 and 2", {0.1, 0.2, 0.3, 0.4}, 4, ERR_OK, 75.67605512172942},
        {"middle entries of pi/2 give 0", {0.0, HalfPi, HalfPi, 3.0}, 4, ERR_OK, 0.0},
        {"3 lines use entry 1", {0.0, 0.5, 9.0}, 3, ERR_OK, 61.35211024345884},
        {"5 lines use entry 2", {9, 9, 1.0, 9, 9}, 5, ERR_OK, 32.70422048691768},
        {"1 line uses entry 0", {-0.5}, 1, ERR_OK, 118.64788975654116},
        {"the header's count, not the table's size", {9, 0.25, 0.75, 9, 9, 9}, 4, ERR_OK,
         61.35211024345884},
        {"count 4.7 truncates to 4", {0.1, 0.2, 0.3, 0.4}, 4.7, ERR_OK, 75.67605512172942},
        {"count 0", {0.1, 0.2}, 0, ERR_BAD_COUNT, -1.0},
        {"negative count", {0.1, 0.2}, -2, ERR_BAD_COUNT, -1.0},
        {"NaN count", {0.1, 0.2}, NaN, ERR_BAD_COUNT, -1.0},
        {"count beyond the table", {0.1, 0.2, 0.3, 0.4}, 5, ERR_BAD_COUNT, -1.0},
        {"count beyond int32", {0.1, 0.2}, 1e12, ERR_BAD_COUNT, -1.0},
        {"no line-angle table", {}, 4, ERR_NULL_OBJECT, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        VolumeDocument document;
        const std::vector<uint8_t> header =
            MakeHeader({{INFO_GRID_FLAG, 1.0}, {INFO_LINE_COUNT, c.LineCount}});
        // An acquisition header is accepted whatever its line count, even NaN or 1e12. The count
        // is judged later, by GetCentreAngleDegrees.
        ASSERT_EQ(document.SetInfoBlock(header.data()), ERR_OK);
        // SetAngleTable refuses a count of 0, so the row without line angles skips the call and
        // leaves the table null.
        if (!c.LineAngles.empty()) {
            ASSERT_EQ(document.SetAngleTable(0, static_cast<int32_t>(c.LineAngles.size()),
                                             c.LineAngles.data()),
                      ERR_OK);
        }
        // The frame-angle table is present in each case, so the null-object result of the last row
        // has to come from the missing line angles.
        const std::vector<double> frames = {0.0};
        ASSERT_EQ(document.SetAngleTable(1, 1, frames.data()), ERR_OK);
        double degrees = -1.0;
        EXPECT_EQ(document.GetCentreAngleDegrees(&degrees), c.Result);
        // Allows a few units in the last place, since the conversion to degrees rounds.
        EXPECT_DOUBLE_EQ(degrees, c.Degrees);
        EXPECT_EQ(document.GetCentreAngleDegrees(nullptr), ERR_NULL_OBJECT);
    }
}

// The slice count is the truncated header value at offset 48; the caller's
// entries are copied with their images, so the caller may free its images.
TEST(VolumeDocumentTest, SetSliceTableCopiesTheHeadersCountOfEntries)
{
    // Copied is the number of leading table entries expected to be filled. The remaining ones must
    // stay empty.
    struct Case {
        std::string Name;
        double SliceCount;
        bool NullEntries;
        uint32_t Result;
        size_t Copied;
    };
    // The range check works on the truncated count: -0.5 becomes 0 and is reported as
    // ERR_NULL_OBJECT, the same as null entries, while -1 and 257 lie outside 0 to 256 and give
    // ERR_BAD_COUNT. NaN, infinities and values beyond int32 have no truncated int32 value and
    // count as bad too.
    const Case cases[] = {
        {"3 entries", 3, false, ERR_OK, 3},
        {"all 256 entries", 256, false, ERR_OK, 256},
        {"2.9 copies 2", 2.9, false, ERR_OK, 2},
        {"count 0", 0, false, ERR_NULL_OBJECT, 0},
        {"count 0.5 truncates to 0", 0.5, false, ERR_NULL_OBJECT, 0},
        {"count -0.5 truncates to 0", -0.5, false, ERR_NULL_OBJECT, 0},
        {"null entries", 3, true, ERR_NULL_OBJECT, 0},
        {"count -1", -1, false, ERR_BAD_COUNT, 0},
        {"count 257", 257, false, ERR_BAD_COUNT, 0},
        {"count NaN", NaN, false, ERR_BAD_COUNT, 0},
        {"count infinite", Inf, false, ERR_BAD_COUNT, 0},
        {"count minus infinity", -Inf, false, ERR_BAD_COUNT, 0},
        {"count beyond int32", 1e10, false, ERR_BAD_COUNT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Image i holds i + 1 bytes of value i.
        std::vector<std::vector<uint8_t>> images(SLICE_TABLE_ENTRIES + 1);
        // One entry more than the table holds, so the row with count 257 passes a caller array
        // that really has 257 entries. The refusal then rests on the count alone.
        std::vector<PackedBlock> entries(SLICE_TABLE_ENTRIES + 1);
        for (size_t i = 0; i < entries.size(); ++i) {
            // Entry 2, for example, has 3 bytes of value 2, stored length 3 and unpacked length 3
            // * 2 + 2 = 8. The two lengths differ for every i, so swapping them would be detected.
            // The byte value wraps to 0 at i = 256.
            images[i].assign(i + 1, static_cast<uint8_t>(i));
            entries[i] = {static_cast<double>(i + 1), static_cast<double>(3 * i + 2),
                          images[i].data()};
        }
        VolumeDocument document;
        const std::vector<uint8_t> header =
            MakeHeader({{INFO_GRID_FLAG, 1.0}, {INFO_SLICE_COUNT, c.SliceCount}});
        (void)document.SetInfoBlock(header.data());
        EXPECT_EQ(document.SetSliceTable(c.NullEntries ? nullptr : entries.data()), c.Result);
        // Frees the caller's images before the table is inspected. A table that had kept the
        // caller's pointers would be reading released memory below.
        images.clear();
        PackedBlock* table = nullptr;
        ASSERT_EQ(document.GetSliceTableRecord(&table), ERR_OK);
        // Runs over the full table and not just the copied part, to show that entries past the
        // count are still empty.
        for (size_t i = 0; i < SLICE_TABLE_ENTRIES; ++i) {
            if (i >= c.Copied) {
                ASSERT_EQ(table[i].StoredLength, 0.0) << i;
                ASSERT_EQ(table[i].Data, nullptr) << i;
                continue;
            }
            ASSERT_EQ(table[i].StoredLength, static_cast<double>(i + 1)) << i;
            ASSERT_EQ(table[i].UnpackedLength, static_cast<double>(3 * i + 2)) << i;
            ASSERT_NE(table[i].Data, nullptr) << i;
            ASSERT_EQ(std::vector<uint8_t>(table[i].Data, table[i].Data + i + 1),
                      std::vector<uint8_t>(i + 1, static_cast<uint8_t>(i)))
                << i;
        }
    }
}

// The table keeps its address while SetSliceTable and Adopt change its content. The later checks
// depend on this, as they go on reading through the pointer fetched at the start.
TEST(VolumeDocumentTest, SliceTableAddressIsTheDocumentsTable)
{
    VolumeDocument document;
    PackedBlock* first = nullptr;
    PackedBlock* second = nullptr;
    ASSERT_EQ(document.GetSliceTableRecord(&first), ERR_OK);
    ASSERT_EQ(document.GetSliceTableRecord(&second), ERR_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, document.Slices().Entries());
    EXPECT_EQ(document.GetSliceTableRecord(nullptr), ERR_NULL_OBJECT);

    // The address spans all 256 entries: writes through it land in the table.
    std::array<uint8_t, 4> image = {1, 2, 3, 4};
    // A direct write stores the given pointer as it is, unlike SetSliceTable, which copies the
    // image. The array behind it has to outlive the use of that entry.
    first[SLICE_TABLE_ENTRIES - 1] = {4.0, 4.0, image.data()};
    EXPECT_EQ(document.Slices().Entries()[SLICE_TABLE_ENTRIES - 1].Data, image.data());

    // A refused table leaves the copied one in place.
    const std::vector<uint8_t> header =
        MakeHeader({{INFO_GRID_FLAG, 1.0}, {INFO_SLICE_COUNT, 1.0}});
    ASSERT_EQ(document.SetInfoBlock(header.data()), ERR_OK);
    // The header's count is 1, so passing the address of a single entry is enough. Stored length 4
    // matches the image size, and the unpacked length 8 later identifies this entry.
    const PackedBlock kept = {4.0, 8.0, image.data()};
    ASSERT_EQ(document.SetSliceTable(&kept), ERR_OK);
    const std::vector<uint8_t> tooMany =
        MakeHeader({{INFO_GRID_FLAG, 1.0}, {INFO_SLICE_COUNT, 300.0}});
    // SetInfoBlock accepts a slice count of 300, so the limit of 256 is enforced only when the
    // table is set.
    ASSERT_EQ(document.SetInfoBlock(tooMany.data()), ERR_OK);
    // Just one entry exists behind this pointer while the header claims 300, so the count must be
    // refused before entries are read.
    const PackedBlock other = {1.0, 1.0, image.data() + 1};
    EXPECT_EQ(document.SetSliceTable(&other), ERR_BAD_COUNT);
    // Still the 8.0 of the entry copied before, and its image still lies at an address other than
    // the caller's.
    EXPECT_EQ(first[0].UnpackedLength, 8.0);
    EXPECT_NE(first[0].Data, image.data());
    EXPECT_EQ(std::vector<uint8_t>(first[0].Data, first[0].Data + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));

    // Images the document owns survive the table being handed back to it.
    ASSERT_EQ(document.Slices().Adopt(0, 2.0, 2.0, {7, 9}), ERR_OK);
    // Puts the count back to 1. The header with 300 slices is still in place at this point and
    // would make the next call fail.
    ASSERT_EQ(document.SetInfoBlock(header.data()), ERR_OK);
    // Source and destination are the same table here. The images must be copied before the old
    // ones are released, or entry 0 would be filled from freed memory.
    EXPECT_EQ(document.SetSliceTable(first), ERR_OK);
    EXPECT_EQ(first[0].Data[1], 9);
}

TEST(VolumeDocumentTest, PictureTableCountsGoIntoTheHeader)
{
    struct Case {
        int32_t Count;
        int32_t Kind;
    };
    // The values are stored as given, without a range check: the negative count -5 goes through
    // like the others.
    const Case cases[] = {{12, 2}, {0, 100}, {361, 1}, {-5, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        VolumeDocument document;
        document.SetPictureTableCounts(c.Count, c.Kind);
        EXPECT_EQ(document.PictureCount(), c.Count);
        EXPECT_EQ(document.PictureSetKind(), c.Kind);
        // The counts live in the document's header block as doubles, so the block handed out
        // reflects them without another call.
        const std::vector<uint8_t> header = HeaderOf(document);
        EXPECT_EQ(FieldOf(header, INFO_PICTURE_COUNT), static_cast<double>(c.Count));
        EXPECT_EQ(FieldOf(header, INFO_PICTURE_SET_KIND), static_cast<double>(c.Kind));
        // Width and height are written as 200 whatever the counts are, including a count of 0.
        EXPECT_EQ(FieldOf(header, INFO_PICTURE_WIDTH), 200.0);
        EXPECT_EQ(FieldOf(header, INFO_PICTURE_HEIGHT), 200.0);
        EXPECT_EQ(FieldOf(header, INFO_SLICE_ROW_BYTES), 0.0);
        EXPECT_EQ(FieldOf(header, INFO_PICTURE_VALUES), 0.0);
    }
}

// The getters A to D correspond to indices 0 to 3 of Pictures(), and the pointers they hand out
// address the document's own tables.
TEST(VolumeDocumentTest, PictureTablesAreFourTablesOf361)
{
    VolumeDocument document;
    std::array<PackedBlock*, 4> tables{};
    document.GetPictureTableA(&tables[0]);
    document.GetPictureTableB(&tables[1]);
    document.GetPictureTableC(&tables[2]);
    document.GetPictureTableD(&tables[3]);
    for (size_t t = 0; t < tables.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(tables[t], document.Pictures()[t].Entries());
        // Reads the last entry, index 360, to check that the table extends that far and starts out
        // empty.
        EXPECT_EQ(tables[t][PICTURE_TABLE_ENTRIES - 1].Data, nullptr);
        // Starting at t + 1 compares each pair once, six pairs for four tables.
        for (size_t other = t + 1; other < tables.size(); ++other) {
            EXPECT_NE(tables[t], tables[other]);
        }
    }
    // Null destinations are ignored.
    document.GetPictureTableA(nullptr);
    document.GetPictureTableD(nullptr);
}

TEST(VolumeDocumentTest, BoxCornersByAxis)
{
    struct Case {
        int16_t Axis;
        uint32_t Result;
        std::array<int32_t, 3> Min;
        std::array<int32_t, 3> Max;
    };
    // The axis is compared as a whole value: 0x10 is refused and not reduced to its low bits,
    // which would make it axis 0. A refused axis leaves both corners at their initial zeros.
    // Negative coordinates are accepted.
    const Case cases[] = {
        {0, ERR_OK, {-7, 0, 0}, {70, 0, 0}},
        {1, ERR_OK, {0, -7, 0}, {0, 70, 0}},
        {2, ERR_OK, {0, 0, -7}, {0, 0, 70}},
        {3, ERR_BAD_INDEX, {0, 0, 0}, {0, 0, 0}},
        {-1, ERR_BAD_INDEX, {0, 0, 0}, {0, 0, 0}},
        {0x10, ERR_BAD_INDEX, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Axis);
        VolumeDocument document;
        EXPECT_EQ(document.SetBoxMin(c.Axis, -7), c.Result);
        EXPECT_EQ(document.SetBoxMax(c.Axis, 70), c.Result);
        EXPECT_EQ(BoxMinOf(document), c.Min);
        EXPECT_EQ(BoxMaxOf(document), c.Max);
    }
    VolumeDocument document;
    ASSERT_EQ(document.SetBoxMax(1, 9), ERR_OK);
    int32_t y = 0;
    // Null destinations are skipped, so one axis can be read without supplying variables for the
    // others.
    document.GetBoxMax(nullptr, &y, nullptr);
    EXPECT_EQ(y, 9);
}

// Extents come from header offsets 248, 256, 264 (truncated); the box spans
// them. A Cartesian header also gets them in reverse order in the
// acquisition slots: 464 = nz, 472 = ny, 480 = nx. Each case starts with the
// box (5, 6, 7) to (8, 9, 10).
TEST(VolumeDocumentTest, ResetExtentsSetsTheBoxFromTheHeader)
{
    // Extent holds the raw header doubles. The remaining arrays describe the state after the call,
    // on failure as well.
    struct Case {
        std::string Name;
        double GridFlag;
        std::array<double, 3> Extent;
        uint32_t Result;
        // May change even when the call fails. Extents (-3, -1, 0) are refused, yet the dimensions
        // become (-3, -1, 0), while extents that cannot be converted leave (0, 0, 0).
        std::array<int32_t, 3> Dimensions;
        std::array<int32_t, 3> BoxMin;
        std::array<int32_t, 3> BoxMax;
        std::array<double, 3> AcquisitionSlots;  // 464, 472, 480 afterwards
    };
    constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
    // Converts exactly. This extent is an int32 itself, but its last index, one less, is not,
    // which is why the row using it expects a refusal.
    constexpr double Int32MinValue = std::numeric_limits<int32_t>::min();
    constexpr double Int32MaxValue = Int32Max;
    // The maximum corner is the extent minus 1, so extent 200 gives 199 and an extent of 0 gives
    // -1, which is accepted as long as another extent is positive. The slots receive the
    // untruncated doubles: 2.7 stays 2.7 although the dimension is 2. In the Cartesian row without
    // a positive extent the slots end as zeros, so they are written before the size is refused.
    // Grid flag 65536 is refused and not cut to 16 bits, which would make it 0.
    const Case cases[] = {
        {"extent (0, 0, 5)", 0.0, {0, 0, 5}, ERR_OK, {0, 0, 5}, {0, 0, 0}, {-1, -1, 4}, {5, 0, 0}},
        {"Cartesian 200 x 150 x 100", 0.0, {200, 150, 100}, ERR_OK, {200, 150, 100}, {0, 0, 0},
         {199, 149, 99}, {100, 150, 200}},
        {"fractional extents truncate, raw values are copied", 0.0, {2.7, 3.2, 4.9}, ERR_OK,
         {2, 3, 4}, {0, 0, 0}, {1, 2, 3}, {4.9, 3.2, 2.7}},
        {"grid flag 0.5 is Cartesian", 0.5, {2, 3, 4}, ERR_OK, {2, 3, 4}, {0, 0, 0}, {1, 2, 3},
         {4, 3, 2}},
        {"acquisition grid keeps its slots", 1.0, {10, 20, 30}, ERR_OK, {10, 20, 30}, {0, 0, 0},
         {9, 19, 29}, {64, 128, 256}},
        {"one positive extent is enough", 0.0, {-3, 0, 1}, ERR_OK, {-3, 0, 1}, {0, 0, 0},
         {-4, -1, 0}, {1, 0, -3}},
        {"largest extent", 1.0, {Int32MaxValue, 1, 1}, ERR_OK, {Int32Max, 1, 1}, {0, 0, 0},
         {Int32Max - 1, 0, 0}, {64, 128, 256}},
        {"no positive extent", 0.0, {0, 0, 0}, ERR_BAD_SIZE, {0, 0, 0}, {5, 6, 7}, {8, 9, 10},
         {0, 0, 0}},
        {"negative extents", 1.0, {-3, -1, 0}, ERR_BAD_SIZE, {-3, -1, 0}, {5, 6, 7}, {8, 9, 10},
         {64, 128, 256}},
        {"NaN extent", 1.0, {NaN, 5, 5}, ERR_BAD_SIZE, {0, 0, 0}, {5, 6, 7}, {8, 9, 10},
         {64, 128, 256}},
        {"infinite extent", 1.0, {5, Inf, 5}, ERR_BAD_SIZE, {0, 0, 0}, {5, 6, 7}, {8, 9, 10},
         {64, 128, 256}},
        {"extent beyond int32", 1.0, {5, 5, 3e9}, ERR_BAD_SIZE, {0, 0, 0}, {5, 6, 7}, {8, 9, 10},
         {64, 128, 256}},
        {"extent whose last index is no int32", 1.0, {Int32MinValue, 5, 5}, ERR_BAD_SIZE, {0, 0, 0},
         {5, 6, 7}, {8, 9, 10}, {64, 128, 256}},
        {"grid flag 2", 2.0, {5, 5, 5}, ERR_BAD_GEOMETRY_KIND, {0, 0, 0}, {5, 6, 7}, {8, 9, 10},
         {64, 128, 256}},
        {"grid flag NaN", NaN, {5, 5, 5}, ERR_BAD_GEOMETRY_KIND, {0, 0, 0}, {5, 6, 7}, {8, 9, 10},
         {64, 128, 256}},
        {"grid flag 65536", 65536.0, {5, 5, 5}, ERR_BAD_GEOMETRY_KIND, {0, 0, 0}, {5, 6, 7},
         {8, 9, 10}, {64, 128, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        VolumeDocument document;
        // The slots start as 64, 128 and 256, values that no row uses as an extent, so it is clear
        // whether they were overwritten or kept.
        const std::vector<uint8_t> header = MakeHeader({{INFO_GRID_FLAG, c.GridFlag},
                                                        {INFO_EXTENT_X, c.Extent[0]},
                                                        {INFO_EXTENT_Y, c.Extent[1]},
                                                        {INFO_EXTENT_Z, c.Extent[2]},
                                                        {INFO_FRAME_COUNT, 64},
                                                        {INFO_LINE_COUNT, 128},
                                                        {INFO_SAMPLES_PER_LINE, 256}});
        // Written as a loader fills it: SetInfoBlock refuses the bad grid flags.
        document.ScanInfo().CopyFrom(header.data());
        // A non-zero box on every axis makes a kept box distinguishable from a reset one, whose
        // minimum is (0, 0, 0).
        for (int16_t axis = 0; axis < 3; ++axis) {
            ASSERT_EQ(document.SetBoxMin(axis, 5 + axis), ERR_OK);
            ASSERT_EQ(document.SetBoxMax(axis, 8 + axis), ERR_OK);
        }
        EXPECT_EQ(document.ResetExtents(), c.Result);
        EXPECT_EQ(DimensionsOf(document), c.Dimensions);
        EXPECT_EQ(BoxMinOf(document), c.BoxMin);
        EXPECT_EQ(BoxMaxOf(document), c.BoxMax);
        // The frame count takes nz, the line count ny and the samples per line nx, so their
        // product stays the voxel count of the Cartesian grid.
        EXPECT_EQ(document.InfoDouble(INFO_FRAME_COUNT), c.AcquisitionSlots[0]);
        EXPECT_EQ(document.InfoDouble(INFO_LINE_COUNT), c.AcquisitionSlots[1]);
        EXPECT_EQ(document.InfoDouble(INFO_SAMPLES_PER_LINE), c.AcquisitionSlots[2]);
    }
}

// Not loaded from a file: the first three user-block values (24 bytes) are
// cleared and the value window stays as set. Loaded from a file: the user
// block is kept and its window is taken when 0 <= low < high <= 255
// (truncated), otherwise the window becomes 25 to 255.
TEST(VolumeDocumentTest, ResetExtentsTakesTheWindowOfALoadedFile)
{
    // Low and High are the raw doubles put into the user block. Window is the document's value
    // range after ResetExtents.
    struct Case {
        std::string Name;
        bool Loaded;
        double Low;
        double High;
        std::array<int32_t, 2> Window;
    };
    // The limits apply after truncation, so -0.5 counts as 0 and 255.9 as 255, while 256 is
    // outside. A bad bound replaces the pair as a whole: low -1 with high 100 gives 25 to 255, not
    // 25 to 100. The first row has a usable window in its block, but the document ignores it
    // because it was not loaded from a file.
    const Case cases[] = {
        {"not loaded: window stays", false, 10, 200, {40, 50}},
        {"window 10.7 to 200.2", true, 10.7, 200.2, {10, 200}},
        {"full window", true, 0, 255, {0, 255}},
        {"-0.5 truncates to 0", true, -0.5, 100, {0, 100}},
        {"255.9 truncates to 255", true, 10, 255.9, {10, 255}},
        {"low above 255", true, 300, 400, {25, 255}},
        {"high 256", true, 10, 256, {25, 255}},
        {"empty window", true, 50, 50, {25, 255}},
        {"reversed window", true, 100, 50, {25, 255}},
        {"negative low", true, -1, 100, {25, 255}},
        {"NaN low", true, NaN, 100, {25, 255}},
        {"infinite high", true, 10, Inf, {25, 255}},
        {"high beyond int32", true, 10, 1e10, {25, 255}},
    };
    const std::vector<uint8_t> header = MakeHeader(
        {{INFO_GRID_FLAG, 0.0}, {INFO_EXTENT_X, 4}, {INFO_EXTENT_Y, 4}, {INFO_EXTENT_Z, 4}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        VolumeDocument document;
        ASSERT_EQ(document.SetInfoBlock(header.data()), ERR_OK);
        // Random content around the window makes a stray write to another part of the block
        // visible in the final comparison.
        std::vector<uint8_t> user = PatternBytes(USER_INFO_BLOCK_BYTES, 7);
        PutDouble(user, USER_VALUE_LOW, c.Low);
        PutDouble(user, USER_VALUE_HIGH, c.High);
        ASSERT_EQ(document.SetUserInfo(user.data()), ERR_OK);
        // The argument is the scanner-file flag, so false still marks the document as loaded.
        if (c.Loaded) {
            document.MarkLoadedFromFile(false);
        } else {
            (void)document.SetValueRange(40, 50);
            // The accepted window is written into the user block.
            PutDouble(user, USER_VALUE_LOW, 40.0);
            PutDouble(user, USER_VALUE_HIGH, 50.0);
            // Follows the order of events in the document: SetValueRange writes the window first,
            // and ResetExtents clears the leading three doubles, 3 * 8 = 24 bytes, afterwards.
            std::fill(user.begin(), user.begin() + 24, uint8_t{0});
        }
        EXPECT_EQ(document.ResetExtents(), ERR_OK);
        EXPECT_EQ(ValueRangeOf(document), c.Window);
        // For a loaded file the block keeps its values even when they are rejected: with 300 and
        // 400 the document uses 25 to 255, and the block still reads 300 and 400.
        EXPECT_EQ(UserBlockOf(document), user);
    }
}

// The document is not marked as loaded, so a successful call would clear the first 24 bytes.
// Finding them intact shows that the clearing comes after the size check.
TEST(VolumeDocumentTest, FailedResetExtentsLeavesTheUserBlock)
{
    // The extents are left out and read as 0, so none is positive and ResetExtents refuses them.
    const std::vector<uint8_t> header = MakeHeader({{INFO_GRID_FLAG, 0.0}});
    VolumeDocument document;
    ASSERT_EQ(document.SetInfoBlock(header.data()), ERR_OK);
    const std::vector<uint8_t> user = PatternBytes(USER_INFO_BLOCK_BYTES, 8);
    ASSERT_EQ(document.SetUserInfo(user.data()), ERR_OK);
    EXPECT_EQ(document.ResetExtents(), ERR_BAD_SIZE);
    EXPECT_EQ(UserBlockOf(document), user);
}

// Low or high below 0, or high not above low, is refused; the document and
// the user block keep their window.
TEST(VolumeDocumentTest, SetValueRangeRefusesBadWindows)
{
    // UserWindow is the low and high value in the user block after the call. It starts as 77 and
    // 88.
    struct Case {
        int32_t Low;
        int32_t High;
        uint32_t Result;
        std::array<double, 2> UserWindow;
    };
    // High must exceed low by at least 1, as 254 to 255 does. There is no upper limit here: 10 to
    // 300 is accepted, although ResetExtents would reject a high of 300 read from a loaded file.
    const Case cases[] = {
        {10, 10, ERR_OUT_OF_RANGE, {77, 88}},
        {0, 255, ERR_OK, {0, 255}},
        {254, 255, ERR_OK, {254, 255}},
        {10, 300, ERR_OK, {10, 300}},
        {0, 0, ERR_OUT_OF_RANGE, {77, 88}},
        {-1, 5, ERR_OUT_OF_RANGE, {77, 88}},
        {5, -1, ERR_OUT_OF_RANGE, {77, 88}},
        {20, 10, ERR_OUT_OF_RANGE, {77, 88}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Low) + " " + std::to_string(c.High));
        VolumeDocument document;
        const std::vector<uint8_t> user =
            MakeBlock(USER_INFO_BLOCK_BYTES, {{USER_VALUE_LOW, 77}, {USER_VALUE_HIGH, 88}});
        ASSERT_EQ(document.SetUserInfo(user.data()), ERR_OK);
        // Read from the document after the user block is set, so the refused rows depend on no
        // assumed default.
        const std::array<int32_t, 2> before = ValueRangeOf(document);
        EXPECT_EQ(document.SetValueRange(c.Low, c.High), c.Result);
        EXPECT_EQ(ValueRangeOf(document), c.Result == ERR_OK
                                              ? (std::array<int32_t, 2>{c.Low, c.High})
                                              : before);
        const std::vector<uint8_t> after = UserBlockOf(document);
        EXPECT_EQ(FieldOf(after, USER_VALUE_LOW), c.UserWindow[0]);
        EXPECT_EQ(FieldOf(after, USER_VALUE_HIGH), c.UserWindow[1]);
    }
}

// Valid 0.2 to 2.5 inclusive; a refused value leaves the factor as it was.
TEST(VolumeDocumentTest, SetFactorStoresAndChecks)
{
    struct Case {
        double Factor;
        uint32_t Result;
    };
    // nextafter yields the neighbouring double, so the limits are tested to the last bit: 2.5
    // passes and the next value above it fails. NaN compares false with both limits, so a check
    // that merely refuses values below or above them would let it through.
    const Case cases[] = {
        {2.5, ERR_OK},
        {0.2, ERR_OK},
        {1.0, ERR_OK},
        {std::nextafter(2.5, 3.0), ERR_OUT_OF_RANGE},
        {std::nextafter(0.2, 0.0), ERR_OUT_OF_RANGE},
        {0.0, ERR_OUT_OF_RANGE},
        {-1.0, ERR_OUT_OF_RANGE},
        {Inf, ERR_OUT_OF_RANGE},
        {-Inf, ERR_OUT_OF_RANGE},
        {NaN, ERR_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Factor);
        VolumeDocument document;
        // Taken from the fresh document, so the test holds whatever the initial factor is.
        const double before = document.GetFactor();
        EXPECT_EQ(document.SetFactor(c.Factor), c.Result);
        EXPECT_EQ(document.GetFactor(), c.Result == ERR_OK ? c.Factor : before);
    }
}

TEST(VolumeDocumentTest, RecordsRoundTrip)
{
    VolumeDocument document;
    const std::vector<uint8_t> three = PatternBytes(3 * CONTOUR_RECORD_BYTES, 11);
    ASSERT_EQ(document.SetRecords(3, three.data()), ERR_OK);
    int32_t count = 0;
    EXPECT_EQ(document.GetRecordCount(&count), ERR_OK);
    EXPECT_EQ(count, 3);
    // Room for four records while three are held. The fourth stays filled with 0xEE and reveals a
    // write past the copied records.
    std::vector<uint8_t> out(4 * CONTOUR_RECORD_BYTES, 0xEE);
    int32_t copied = -1;
    EXPECT_EQ(document.GetRecords(out.data(), 0, copied), ERR_OK);
    EXPECT_EQ(copied, 3);
    // 48 bytes are three records of 16. Capacity 0 sets no limit, so all three are copied.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 48), three);
    // Exactly count x 16 bytes are written.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 48, out.end()), std::vector<uint8_t>(16, 0xEE));

    // A capacity: at most that many records, the rest of the buffer untouched.
    struct Capacity {
        int32_t capacity;
        int32_t copied;
    };
    // A negative capacity means no limit, like 0. INT32_MAX copies three records as well, so the
    // capacity has to be compared with the record count before it is turned into bytes: multiplied
    // by 16 it would overflow int32.
    for (const Capacity c : {Capacity{1, 1}, Capacity{2, 2}, Capacity{3, 3}, Capacity{4, 3},
                             Capacity{-1, 3}, Capacity{INT32_MIN, 3}, Capacity{INT32_MAX, 3}}) {
        SCOPED_TRACE(c.capacity);
        std::vector<uint8_t> bounded(4 * CONTOUR_RECORD_BYTES, 0xEE);
        EXPECT_EQ(document.GetRecords(bounded.data(), c.capacity, copied), ERR_OK);
        EXPECT_EQ(copied, c.copied);
        const auto bytes = static_cast<std::ptrdiff_t>(c.copied) * CONTOUR_RECORD_BYTES;
        // A limited copy takes records from the front, in their stored order.
        EXPECT_TRUE(std::equal(bounded.begin(), bounded.begin() + bytes, three.begin()));
        EXPECT_TRUE(std::all_of(bounded.begin() + bytes, bounded.end(),
                                [](uint8_t byte) { return byte == 0xEE; }));
    }

    const std::vector<uint8_t> one = PatternBytes(CONTOUR_RECORD_BYTES, 12);
    // A second call replaces the records and does not append to them: the count goes from 3 to 1.
    ASSERT_EQ(document.SetRecords(1, one.data()), ERR_OK);
    EXPECT_EQ(document.GetRecordCount(&count), ERR_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(document.GetRecords(out.data(), 0, copied), ERR_OK);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16), one);

    EXPECT_EQ(document.GetRecords(nullptr, 0, copied), ERR_NULL_OBJECT);
    // The previous call left 1 here, so the 0 was written by the refused call.
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(document.GetRecordCount(nullptr), ERR_NULL_OBJECT);

    // Having no records is a success with a count of 0, and the destination is not touched.
    VolumeDocument empty;
    std::vector<uint8_t> untouched(16, 0xEE);
    EXPECT_EQ(empty.GetRecords(untouched.data(), 0, copied), ERR_OK);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xEE));
}

// A refused count keeps the records held before.
TEST(VolumeDocumentTest, RefusedRecordsKeepTheOldOnes)
{
    struct Case {
        int32_t Count;
        bool NullRecords;
    };
    // Count 0 is refused, so SetRecords cannot be used to empty the list. Null records report
    // ERR_BAD_COUNT too, unlike SetSliceTable, which returns ERR_NULL_OBJECT for null.
    const Case cases[] = {{0, false}, {-1, false}, {std::numeric_limits<int32_t>::min(), false},
                          {2, true}};
    const std::vector<uint8_t> old = PatternBytes(2 * CONTOUR_RECORD_BYTES, 13);
    // As long as the old records but with other bytes, so the content has to be compared and not
    // just the count.
    const std::vector<uint8_t> replacement = PatternBytes(2 * CONTOUR_RECORD_BYTES, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        VolumeDocument document;
        ASSERT_EQ(document.SetRecords(2, old.data()), ERR_OK);
        EXPECT_EQ(document.SetRecords(c.Count, c.NullRecords ? nullptr : replacement.data()),
                  ERR_BAD_COUNT);
        int32_t count = 0;
        EXPECT_EQ(document.GetRecordCount(&count), ERR_OK);
        EXPECT_EQ(count, 2);
        // Sized for exactly the two old records, which suffices because GetRecords with capacity 0
        // copies as many as the document holds.
        std::vector<uint8_t> out(old.size());
        int32_t copied = 0;
        EXPECT_EQ(document.GetRecords(out.data(), 0, copied), ERR_OK);
        EXPECT_EQ(out, old);
    }
}

// One call sets both flags: the document counts as loaded either way, and the argument decides
// whether it is also a scanner file.
TEST(VolumeDocumentTest, OriginFlags)
{
    struct Case {
        bool ScannerFile;
    };
    const Case cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ScannerFile);
        VolumeDocument document;
        document.MarkLoadedFromFile(c.ScannerFile);
        EXPECT_TRUE(document.IsLoadedFromFile());
        EXPECT_EQ(document.IsScannerFile(), c.ScannerFile);
    }
}

}  // namespace
}  // namespace quadrel
