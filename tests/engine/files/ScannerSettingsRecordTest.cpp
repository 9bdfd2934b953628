// The settings record of scanner files (tag (0xF000, 1)): each record field
// into its user block field by the format version, the value mappings and
// limits, the first view's matrix turned by pi and its quaternion, and the
// slices and rows of the volume turned as the record says.
#include "engine/files/scanner/ScannerSettingsRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ByteWriter.h"

namespace quadrel {
namespace {

// Applies hand-made settings records to documents and checks the user block, the scanner fields
// and the voxel buffers afterwards. Record writes values at byte offsets into a zeroed block;
// FullRecord and WithMatrix build the two kinds of record the tests share. A test sets the format
// version, and for turning also the extent, scan mode and buffers, before it calls Apply, because
// the result depends on them. Blocks are often filled with noise first, so that a field left alone
// can be told from one written as zero. QuaternionOf is also tested directly.
constexpr size_t kRecordBytes = 524;

// A record with a value of its own in every field.
class Record {
public:
    // Fields that a test does not set stay zero, so a mapping can be tested with one value in an
    // otherwise empty record.
    Record() : bytes_(kRecordBytes, 0) {}

    // The setters return the record itself, so calls can be chained on a temporary; the reference
    // from Bytes() then holds until the end of the full expression, long enough for the call to
    // Apply.
    Record& U16(size_t offset, uint16_t value) { return Put(offset, Writer().U16(value)); }
    Record& U32(size_t offset, uint32_t value) { return Put(offset, Writer().U32(value)); }
    Record& I32(size_t offset, int32_t value) { return Put(offset, Writer().I32(value)); }
    Record& F64(size_t offset, double value) { return Put(offset, Writer().F64(value)); }
    Record& Byte(size_t offset, uint8_t value)
    {
        bytes_[offset] = value;
        return *this;
    }
    [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    using Writer = volumegen::ByteWriter;
    // The field is copied over the existing bytes without changing the size. Nothing checks the
    // range, so offset plus field width must stay within the 524 bytes.
    Record& Put(size_t offset, const Writer& field)
    {
        std::copy(field.Data().begin(), field.Data().end(),
                  bytes_.begin() + static_cast<ptrdiff_t>(offset));
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

// Values are chosen to tell fields apart: 60 and 80, and 11 and 22, show which of two neighbours
// went where.
Record FullRecord()
{
    Record record;
    record.U32(12, 2)
        .U16(344, 40)
        .U16(346, 60)
        .U16(348, 80)
        .I32(144, -5)
        .I32(148, 11)
        .I32(152, 22)
        .I32(356, 33)
        .I32(360, -44)
        .U32(364, 7)
        .U32(368, 4000000000u)
        .U16(376, 30)
        .U16(378, 240)
        .U16(392, 50)
        .U16(394, 60)
        .F64(408, 0.75)
        .F64(416, 1.25)
        .F64(256, 2.0)
        .U32(520, 3)
        .U32(352, 4);
    return record;
}

struct Expected {
    size_t Offset;
    double Value;
};

TEST(ScannerSettingsRecordTest, FieldsByFormatVersion)
{
    // These hold for both versions. Several are derived: 40 doubled is 80, 0.75 and 1.25 become 75
    // and 125 per cent, and 4000000000 has 20 added. Code 7 at record offset 364 becomes 14.
    const std::vector<Expected> common{
        {368, 130.0},  {192, 100.0}, {200, 100.0},        {224, 26.0},  {272, 2.0},
        {264, 1.0},    {0, 80.0},    {72, -5.0},          {304, 33.0},  {144, 75.0},
        {152, 125.0},  {160, 30.0},  {168, 240.0},        {176, 50.0},  {184, 60.0},
        {232, -44.0},  {208, 14.0},  {216, 4000000020.0}, {248, 270.0}, {256, 3.0}};
    struct VersionCase {
        int16_t Version;
        std::vector<Expected> Fields;
    };
    // The version decides the order of two pairs: 60 and 80, once doubled, go to offsets 16 and 8
    // in version 0x0F but to 8 and 16 in 0x10, and 11 and 22 change places likewise. The distance
    // 2.0 multiplies 130 in the old version and divides in the new one, giving 260 and about 253.
    const std::vector<VersionCase> versions{
        {0x0F, {{8, 160.0}, {16, 120.0}, {80, 22.0}, {88, 11.0}, {240, 260.0}}},
        {0x10,
         {{8, 120.0}, {16, 160.0}, {80, 11.0}, {88, 22.0}, {240, 130.0 * (3.8926528342849 / 2.0)}}},
    };
    for (const VersionCase& version : versions) {
        SCOPED_TRACE(version.Version);
        VolumeDocument document;
        // The version must be set before Apply, which chooses the field order by it.
        document.Scanner().FormatVersion = version.Version;
        ASSERT_EQ(ScannerSettingsRecord::Apply(FullRecord().Bytes(), document), ERR_OK);
        for (const std::vector<Expected>* fields : {&common, &version.Fields}) {
            for (const Expected& field : *fields) {
                SCOPED_TRACE(field.Offset);
                EXPECT_EQ(document.UserInfo().ReadDouble(field.Offset), field.Value);
            }
        }
    }
}

TEST(ScannerSettingsRecordTest, ValueMappings)
{
    // One record field can feed several user fields, so record offset 12 appears twice below.
    struct Mapping {
        size_t RecordOffset;
        size_t UserOffset;
        std::vector<double> Values;
    };
    // Record values 0, 1, 2, ...: the user block values in that order.
    const std::vector<Mapping> mappings{
        {12, 272, {2, 2, 2, 0, 0, 1, 1, 1, 1, 1, 0}},
        {12, 264, {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0}},
        {364, 208, {0, 4, 1, 3, 2, 17, 17, 14, 16, 15, 5, 7, 6, 11, 12, 13, 8, 9, 10, 0}},
        {520, 248, {0, 90, 180, 270, 0}},
        {352, 256, {5, 0, 1, 2, 3, 4, 2}},
    };
    for (const Mapping& mapping : mappings) {
        for (size_t value = 0; value < mapping.Values.size(); ++value) {
            // The number joins offset and value: 36413 means value 13 at record offset 364.
            SCOPED_TRACE(mapping.RecordOffset * 100 + value);
            // A new document for each value keeps an earlier result from passing for the present
            // one.
            VolumeDocument document;
            ASSERT_EQ(ScannerSettingsRecord::Apply(
                          Record().U32(mapping.RecordOffset, static_cast<uint32_t>(value)).Bytes(),
                          document),
                      ERR_OK);
            EXPECT_EQ(document.UserInfo().ReadDouble(mapping.UserOffset), mapping.Values[value]);
        }
    }
    // Doubled values are held at 200.
    for (const uint16_t value : {uint16_t{99}, uint16_t{100}, uint16_t{101}, uint16_t{65535}}) {
        VolumeDocument document;
        ASSERT_EQ(ScannerSettingsRecord::Apply(
                      Record().U16(344, value).U16(346, value).U16(348, value).Bytes(), document),
                  ERR_OK);
        const double expected = std::min(2.0 * value, 200.0);
        for (const size_t offset : {0u, 8u, 16u}) {
            EXPECT_EQ(document.UserInfo().ReadDouble(offset), expected);
        }
    }
    // A zero distance gives no zoom: 100 %.
    VolumeDocument document;
    // From this version on the distance is a divisor, so zero needs an answer of its own.
    document.Scanner().FormatVersion = 0x10;
    ASSERT_EQ(ScannerSettingsRecord::Apply(Record().F64(256, 0.0).Bytes(), document), ERR_OK);
    EXPECT_EQ(document.UserInfo().ReadDouble(240), 100.0);
}

TEST(ScannerSettingsRecordTest, ShortRecordsAreSkipped)
{
    // 523 is one byte short of a full record, so the limit itself is tested as well as a clearly
    // short length.
    for (const size_t bytes : {size_t{100}, size_t{523}}) {
        SCOPED_TRACE(bytes);
        VolumeDocument document;
        // With noise in the block, even a single field written from the partial record would show
        // up.
        const std::vector<uint8_t> before = test::NoiseBytes(USER_INFO_BLOCK_BYTES, 8);
        ASSERT_EQ(document.SetUserInfo(before.data()), ERR_OK);
        // The record is kept in a variable because both iterators must come from the same vector;
        // two calls of FullRecord would give two.
        const Record full = FullRecord();
        const std::vector<uint8_t> record(full.Bytes().begin(),
                                          full.Bytes().begin() + static_cast<ptrdiff_t>(bytes));
        // A short record is no error: Apply reports ERR_OK and leaves the user block as it was.
        ASSERT_EQ(ScannerSettingsRecord::Apply(record, document), ERR_OK);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), document.UserInfo().Bytes()));
    }
}

using Matrix = std::array<std::array<double, 3>, 3>;

// The rotation is stored by rows as nine doubles from byte 64, 24 bytes to a row, so row 2, column
// 1 lies at 64 + 48 + 8 = 120. The offset vector sits before it, at 40, 48 and 56.
Record WithMatrix(const Matrix& m, uint32_t rows, uint8_t flip)
{
    Record record;
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            record.F64(64 + row * 24 + column * 8, m[row][column]);
        }
    }
    record.F64(40, 1.5).F64(48, -2.5).F64(56, 3.5).U32(352, rows).Byte(17, flip);
    return record;
}

TEST(ScannerSettingsRecordTest, FirstViewMatrixAndQuaternion)
{
    // A rotation by 90 degrees about z; rows 0 and 1 (record value 3) are
    // turned by pi: a' = a cos(pi) + b sin(pi), b' = b cos(pi) - a sin(pi).
    const Matrix m{{{0.0, -1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}};
    // The sine of the double nearest pi is about 1.2e-16, not 0. The expected matrix uses the same
    // tiny value because the entries are compared exactly below.
    const double c = std::cos(std::numbers::pi);
    const double s = std::sin(std::numbers::pi);
    Matrix turned = m;
    for (size_t column = 0; column < 3; ++column) {
        // Both rows are computed from the unturned matrix; taking row 0 from the result would feed
        // the new row into row 1.
        turned[0][column] = m[0][column] * c + m[1][column] * s;
        turned[1][column] = m[1][column] * c - m[0][column] * s;
    }
    VolumeDocument document;
    document.Scanner().FormatVersion = 0x100;
    // The noise makes the zeros checked below evidence that Apply wrote them.
    ASSERT_EQ(document.SetUserInfo(test::NoiseBytes(USER_INFO_BLOCK_BYTES, 9).data()), ERR_OK);
    ASSERT_EQ(ScannerSettingsRecord::Apply(WithMatrix(m, 3, 0).Bytes(), document), ERR_OK);
    const UserInfoBlock& user = document.UserInfo();
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            // The 3 x 3 rotation sits in a 4 x 4 matrix, so a row is four doubles long.
            EXPECT_EQ(user.ReadDouble(472 + (row * 4 + column) * 8), turned[row][column]);
        }
    }
    // The bottom row is zero throughout, its last element included, unlike in the identity
    // matrices of the older version.
    for (size_t element = 12; element < 16; ++element) {
        EXPECT_EQ(user.ReadDouble(472 + element * 8), 0.0);
    }
    EXPECT_EQ(document.Scanner().OffsetVector, (std::array<double, 3>{1.5, -2.5, 3.5}));
    // The turned matrix is a rotation by -90 degrees about z: t = 2,
    // s = 0.5 / sqrt(2), w = 0.25 / s, z = (m10 - m01) s; stored inverted.
    const double scale = 0.5 / std::sqrt(turned[0][0] + turned[1][1] + turned[2][2] + 1.0);
    // The real part is about 0.707. The third component is -2 * 0.354 before the sign change and
    // about 0.707 once stored.
    EXPECT_EQ(user.ReadDouble(984), 0.25 / scale);
    EXPECT_EQ(user.ReadDouble(992), -((turned[2][1] - turned[1][2]) * scale));
    EXPECT_EQ(user.ReadDouble(1000), -((turned[0][2] - turned[2][0]) * scale));
    EXPECT_EQ(user.ReadDouble(1008), -((turned[1][0] - turned[0][1]) * scale));

    // Below version 0x10: four identity matrices and the quaternion 1, 0, 0, 0.
    VolumeDocument old;
    ASSERT_EQ(old.SetUserInfo(test::NoiseBytes(USER_INFO_BLOCK_BYTES, 10).data()), ERR_OK);
    // The same record goes in as above, so the differences come from the version alone.
    ASSERT_EQ(ScannerSettingsRecord::Apply(WithMatrix(m, 3, 0).Bytes(), old), ERR_OK);
    for (const size_t matrix : {472u, 600u, 728u, 856u}) {
        for (size_t element = 0; element < 16; ++element) {
            // Elements 0, 5, 10 and 15 form the diagonal of a 4 x 4 matrix.
            EXPECT_EQ(old.UserInfo().ReadDouble(matrix + element * 8),
                      element % 5 == 0 ? 1.0 : 0.0);
        }
    }
    EXPECT_EQ(old.UserInfo().ReadDouble(984), 1.0);
    EXPECT_EQ(old.UserInfo().ReadDouble(992), 0.0);
    // The record does hold an offset vector, but the older version does not take it over.
    EXPECT_EQ(old.Scanner().OffsetVector, (std::array<double, 3>{0.0, 0.0, 0.0}));
}

// Q is ordered with the real part first, then x, y and z.
struct QuaternionCase {
    const char* Name;
    Matrix M;
    std::array<double, 4> Q;
};

TEST(ScannerSettingsRecordTest, QuaternionBranches)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Half a turn about the diagonal between x and y has the axis (1, 1, 0) / sqrt(2), so both
    // components are sqrt(0.5).
    const double half = std::sqrt(0.5);
    const std::vector<QuaternionCase> cases{
        {"identity", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 0, 0, 0}},
        {"pi about x (trace 0)", {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 1, 0, 0}},
        {"pi about y", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0, 1, 0}},
        {"pi about z", {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0, 0, 1}},
        {"pi about x and y mixed", {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}, {0, half, half, 0}},
        {"not a number", {{{nan, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 0, 0, 0}},
        {"infinite entry", {{{1, inf, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 0, 0, 0}},
    };
    for (const QuaternionCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const std::array<double, 4> q = ScannerSettingsRecord::QuaternionOf(testCase.M);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(q[i], testCase.Q[i]);
        }
    }
}

// A 4 x 3 x 2 volume with distinct voxels 0 to 23.
std::vector<uint8_t> Ramp()
{
    // With 24 different values, a voxel moved to the wrong place cannot go unnoticed.
    std::vector<uint8_t> voxels(24);
    for (size_t i = 0; i < voxels.size(); ++i) {
        voxels[i] = static_cast<uint8_t>(i);
    }
    return voxels;
}

// Voxel (x, y, z) of the ramp after turning slices and/or rows.
std::vector<uint8_t> Turned(bool slices, bool rows)
{
    // The source index is mirrored per axis while x keeps its direction. With both turned, voxel 0
    // comes from slice 1, row 2, which is 12 + 8 = 20.
    std::vector<uint8_t> voxels(24);
    for (size_t z = 0; z < 2; ++z) {
        for (size_t y = 0; y < 3; ++y) {
            for (size_t x = 0; x < 4; ++x) {
                const size_t fromZ = slices ? 1 - z : z;
                const size_t fromY = rows ? 2 - y : y;
                voxels[z * 12 + y * 4 + x] = static_cast<uint8_t>(fromZ * 12 + fromY * 4 + x);
            }
        }
    }
    return voxels;
}

TEST(ScannerSettingsRecordTest, VolumeIsTurnedAsTheRecordSays)
{
    struct TurnCase {
        uint8_t Flip;
        uint8_t ScanMode;
        bool Slices;
        bool Rows;
    };
    // The slices turn when the flip byte is 1. The rows turn when flip byte and scan mode differ,
    // so the four combinations are needed to tell the two rules apart.
    const std::array<TurnCase, 4> cases{{
        {1, 0, true, true},
        {1, 1, true, false},
        {0, 0, false, false},
        {0, 1, false, true},
    }};
    const Matrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const TurnCase& testCase : cases) {
        SCOPED_TRACE(testCase.Flip * 10 + testCase.ScanMode);
        VolumeDocument document;
        ScannerFields& scanner = document.Scanner();
        scanner.FormatVersion = 0x10;
        scanner.DataCode = DATA_CODE_GREY_COLOR;
        // The extent has to match the buffers: 4 * 3 * 2 = 24 bytes.
        scanner.GreyExtent = {4, 3, 2};
        scanner.ScanMode = testCase.ScanMode;
        // The three buffers start out equal, so any difference between them afterwards comes from
        // Apply.
        ASSERT_EQ(document.AdoptVoxelBuffer(1, Ramp()), ERR_OK);
        ASSERT_EQ(document.AdoptVoxelBuffer(2, Ramp()), ERR_OK);
        ASSERT_EQ(document.AdoptVoxelBuffer(3, Ramp()), ERR_OK);
        ASSERT_EQ(ScannerSettingsRecord::Apply(WithMatrix(identity, 9, testCase.Flip).Bytes(),
                                             document),
                  ERR_OK);
        const std::vector<uint8_t> expected = Turned(testCase.Slices, testCase.Rows);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), document.GetVoxelBuffer1()));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), document.GetVoxelBuffer2()));
        // Data code 51: the third buffer is not turned.
        const std::vector<uint8_t> ramp = Ramp();
        EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), document.GetVoxelBuffer3()));
    }
    // A buffer that does not hold the extent is refused.
    VolumeDocument mismatched;
    mismatched.Scanner().FormatVersion = 0x10;
    mismatched.Scanner().DataCode = DATA_CODE_GREY;
    // This extent asks for 36 voxels, but the buffer holds 24; turning by it would reach past the
    // end.
    mismatched.Scanner().GreyExtent = {4, 3, 3};
    ASSERT_EQ(mismatched.AdoptVoxelBuffer(1, Ramp()), ERR_OK);
    EXPECT_EQ(ScannerSettingsRecord::Apply(WithMatrix(identity, 9, 1).Bytes(), mismatched),
              ERR_LOAD_FAILED);
}

}  // namespace
}  // namespace quadrel
