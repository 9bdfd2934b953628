// Scanner files of format versions 0, 1 (scan modes 0 and 1) and 2, written
// by the volume writer and loaded: every header field the conversion fills
// is recomputed here step by step from the file's values, the physical
// volume and the placement of the first view included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace quadrel {
namespace {

using volumegen::ScannerFileWriter;

// Builds scanner files in memory from the Scan parameters, loads them through VolumeDocument and
// compares the scan info and user block with values worked out here. FanScan fills a Scan, FileOf
// turns it into tagged bytes, and a test must finish changing the Scan before FileOf runs, because
// the bytes and the expected values have to come from the same parameters. CommonFields gives the
// expectations the three versions share; the tests append their own and pass the list to
// ExpectFields. Placement works out the first view's translation separately, taking the central
// angles from Middle. The last test holds scans that must be refused.
struct Scan {
    // The tests use 0x000F for version 0, 0x0010 and 0x00FF for version 1, and 0x0100 for version
    // 2.
    int16_t Version = 0;
    // D1 counts the samples along a line, D2 the lines and D3 the frames: the radii grow by D1,
    // Lines needs D2 entries and Frames needs D3.
    int16_t D1 = 20;
    int16_t D2 = 12;
    int16_t D3 = 8;
    // Both radii are counted in samples, as they are added to D1 directly; only a product with
    // Spacing gives a length.
    double R1 = 15.5;
    double R2 = 7.25;
    double Spacing = 0.2;
    uint8_t ScanMode = 0;
    // An empty table makes FileOf leave its tag out altogether, which is how the version 0 scan is
    // written.
    std::vector<double> Frames;
    std::vector<double> Lines;
    int16_t Slices = 0;
    uint16_t FrameCount = 0;
    double E4 = 0.3;
    double E6 = 0.7;
    bool SettingsRecord = false;
};

// The step is multiplied by the index rather than added up, so rounding does not pile up: Ramp(12,
// 3.0, 0.75) ends at exactly 11.25.
std::vector<double> Ramp(size_t count, double first, double step)
{
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = first + step * static_cast<double>(i);
    }
    return values;
}

// The tables match the default extents, 8 frames for D3 and 12 lines for D2, so a test that
// changes D2 or D3 must replace them too. The frames run from 1.2 to 1.9 and thus pass pi / 2,
// which Placement relies on in scan mode 0.
Scan FanScan(int16_t version, uint8_t scanMode)
{
    Scan scan;
    scan.Version = version;
    scan.ScanMode = scanMode;
    scan.Frames = Ramp(8, 1.2, 0.1);
    // Fan lines cross the perpendicular; sweep positions are millimetres.
    scan.Lines = scanMode == 0 ? Ramp(12, std::numbers::pi / 2.0 - 0.5, 1.0 / 11.0)
                               : Ramp(12, 3.0, 0.75);
    return scan;
}

// Tags whose data is optional are written only when the Scan asks for them, while the counts are
// written in any case. A FrameCount above zero therefore announces pictures that the file does not
// hold.
std::vector<uint8_t> FileOf(const Scan& scan)
{
    ScannerFileWriter file;
    file.TagI16(0x0001, 0x0100, scan.Version)
        .TagI16(0xC000, 1, scan.D1)
        .TagI16(0xC000, 2, scan.D2)
        .TagI16(0xC000, 3, scan.D3)
        .TagF64(0xC100, 1, scan.Spacing)
        .TagF64(0xC200, 1, scan.R1)
        .TagF64(0xC200, 2, scan.R2)
        .TagByte(0xC400, 1, scan.ScanMode)
        .TagF64(0xE000, 4, scan.E4)
        .TagF64(0xE000, 6, scan.E6)
        .TagU16(0xE000, 1, scan.FrameCount)
        .TagI16(0xE800, 1, scan.Slices)
        .TagI16(0xE800, 2, 5)
        .TagI16(0xE800, 3, -6)
        .TagI16(0xE800, 4, 7);
    // Leaving the tag out differs from writing a table of length zero; the tests rely on the
    // former.
    if (!scan.Frames.empty()) {
        file.TagF64s(0xC300, 1, scan.Frames);
    }
    if (!scan.Lines.empty()) {
        file.TagF64s(0xC300, 2, scan.Lines);
    }
    // The voxel data has to fill D1 * D2 * D3 bytes, 20 * 12 * 8 = 1920 with the defaults.
    file.Tag(0xD000, 1, test::NoiseBytes(static_cast<size_t>(scan.D1 * scan.D2 * scan.D3), 5));
    // The records are joined into a single tag, one after another, and their number equals the
    // count written under (0xE800, 1).
    if (scan.Slices > 0) {
        std::vector<uint8_t> records;
        for (int16_t slice = 0; slice < scan.Slices; ++slice) {
            const std::vector<uint8_t> record =
                ScannerFileWriter::SliceRecord(test::NoiseBytes(42, 6), false);
            records.insert(records.end(), record.begin(), record.end());
        }
        file.Tag(0xEC00, 1, records);
    }
    if (scan.SettingsRecord) {
        // Identity rotation, no row pair turned, offset vector (4, -3, 2).
        std::vector<uint8_t> record = test::MakeBlock(
            524, {{40, 4.0}, {48, -3.0}, {56, 2.0}, {64, 1.0}, {96, 1.0}, {128, 1.0}});
        // Byte 352 belongs to the field that selects the row pair to turn; 9 lies above the values
        // 0 to 6 whose mapping the settings record test lists.
        record[352] = 9;
        file.Tag(0xF000, 1, record);
    }
    return file.Bytes();
}

// Offset is a byte position in the scan info block, where a double is read.
struct Field {
    size_t Offset;
    double Value;
};

// The trace puts the offset into a failure message, as the compared values alone would not tell
// which field differs. The comparison allows 4 units in the last place, so formulas may round a
// little differently from the conversion.
void ExpectFields(const VolumeDocument& document, const std::vector<Field>& fields)
{
    for (const Field& field : fields) {
        SCOPED_TRACE(field.Offset);
        EXPECT_DOUBLE_EQ(document.ScanInfo().ReadDouble(field.Offset), field.Value);
    }
}

// The fields all three versions write alike (radii and spacing as the
// file's floats).
std::vector<Field> CommonFields(const Scan& scan)
{
    const double d1 = scan.D1;
    const double d2 = scan.D2;
    const double d3 = scan.D3;
    // The fourth entry is a sum of flags on a base of 30: 1 is added for a frame count and 2 for
    // slices. Two slices and no frames give 32.
    return {{0, 150.0},
            {24, 40.0},
            {32, 50.0},
            {40, 30.0 + (scan.FrameCount != 0 ? 1 : 0) + (scan.Slices != 0 ? 2 : 0)},
            {80, static_cast<double>(scan.FrameCount)},
            {88, 100.0},
            {96, 200.0},
            {104, 200.0},
            {112, 100.0 * scan.E4},
            {120, 100.0 * scan.E6},
            {128, 1.0},
            {136, 0.0},
            {744, static_cast<float>(scan.Spacing)},
            {11104, d1 * d2},
            {11144, d1 * d2 * d3},
            {11152, std::sqrt((d1 - 1) * (d1 - 1) + (d2 - 1) * (d2 - 1) + (d3 - 1) * (d3 - 1)) +
                        1}};
}

// The table must not be empty, since an even length reads the entry before the middle. The eight
// frame angles give the mean of 1.5 and 1.6, which is 1.55.
double Middle(const std::vector<double>& table)
{
    const size_t n = table.size();
    return n % 2 == 0 ? (table[n / 2 - 1] + table[n / 2]) / 2.0 : table[n / 2];
}

// The translation of the first view, from the region's corner points.
std::array<double, 3> Placement(const Scan& scan, std::array<double, 3> offset)
{
    // The radii pass through float as in the file, so that both sides start from the same numbers.
    const double r1 = static_cast<float>(scan.R1);
    const double r2 = static_cast<float>(scan.R2);
    const std::vector<double>& t = scan.Frames;
    const std::vector<double>& p = scan.Lines;
    const double tm = Middle(t);
    std::vector<std::array<double, 3>> points;
    std::array<double, 3> sides{};
    double cx = 0.0;
    double cy = 0.0;
    if (scan.ScanMode == 0) {
        const double pm = Middle(p);
        // A point at radius r on line angle pp lies r * sin(pp) above the inner pivot; r2 is added
        // before the frame angle tt turns it about the first axis.
        const auto point = [&](double r, double pp, double tt) {
            return std::array<double, 3>{r * std::cos(pp), (r * std::sin(pp) + r2) * std::cos(tt),
                                         (r * std::sin(pp) + r2) * std::sin(tt)};
        };
        // The last sample lies D1 - 1 steps beyond the first, so the radii are 15.5 and 34.5 here.
        for (const double r : {r1, r1 + scan.D1 - 1.0}) {
            // The nine combinations of first, middle and last angle give the corners and centre
            // lines of the shell at this radius.
            for (const double tt : {t.front(), tm, t.back()}) {
                for (const double pp : {p.front(), pm, p.back()}) {
                    points.push_back(point(r, pp, tt));
                }
            }
            // The lines cross the perpendicular in these fixtures.
            points.push_back({0.0, (r + r2) * std::cos(t.front()), (r + r2) * std::sin(t.front())});
            points.push_back({r * std::cos(p.front()), 0.0, r * std::sin(p.front()) + r2});
            points.push_back({0.0, 0.0, r + r2});
            points.push_back({r * std::cos(p.back()), 0.0, r * std::sin(p.back()) + r2});
            points.push_back({0.0, (r + r2) * std::cos(t.back()), (r + r2) * std::sin(t.back())});
        }
        // The centre of the region is taken halfway between the first and last sample of the
        // central ray, not from the bounding box.
        const std::array<double, 3> near = point(r1, pm, tm);
        const std::array<double, 3> far = point(r1 + scan.D1 - 1.0, pm, tm);
        cx = (near[0] + far[0]) / 2.0;
        cy = (near[1] + far[1]) / 2.0;
    } else {
        // The sweep is shifted to start at zero whichever way the table runs, giving 0 to 8.25 for
        // these lines.
        const double m = std::min(p.front(), p.back());
        for (const double r : {r1 + r2, r1 + r2 + scan.D1 - 1.0}) {
            for (const double tt : {t.front(), tm, t.back()}) {
                for (const double z : {p.front() - m, p.back() - m}) {
                    points.push_back({z, r * std::cos(tt), r * std::sin(tt)});
                }
            }
        }
        // In this mode cx holds the centre along the second axis; the centre along the first comes
        // from z0 and z1 below, and cy is not used.
        cx = ((r1 + r2) * std::cos(tm) + (r1 + r2 + scan.D1 - 1.0) * std::cos(tm)) / 2.0;
    }
    // The start values lie far outside the fixtures' coordinates, so the first point replaces both
    // limits on each axis.
    std::array<double, 3> low{1e300, 1e300, 1e300};
    std::array<double, 3> high{-1e300, -1e300, -1e300};
    for (const std::array<double, 3>& point : points) {
        for (size_t axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], point[axis]);
            high[axis] = std::max(high[axis], point[axis]);
        }
    }
    for (size_t axis = 0; axis < 3; ++axis) {
        // Limits are rounded outwards before counting. With the angular fixture the first axis
        // spans about -16.54 to 16.54, which gives 17 + 17 + 1 = 35.
        sides[axis] = std::ceil(high[axis]) - std::floor(low[axis]) + 1.0;
    }
    if (scan.ScanMode == 1) {
        // The side follows from the sweep length alone: ceil(8.25) + 1 = 10.
        sides[0] = std::ceil(std::max(p.front(), p.back()) - std::min(p.front(), p.back())) + 1.0;
    }
    // The longest side sets one scale for the three axes. The angular fixture has sides 35, 31 and
    // 24, so the scale is 34 / 1023, about 0.033.
    const double scale = (std::max({sides[0], sides[1], sides[2]}) - 1.0) / 1023.0;
    if (scan.ScanMode == 0) {
        // Apart from rounding, the scale cancels except on the offset: the first component is 4 *
        // 0.033 - 17, about -16.87, when the record's offset is 4. The third component uses the
        // lower limit itself, without rounding it down.
        return {(offset[0] - (cx - std::floor(low[0])) / scale) * scale,
                (offset[1] - (cy - std::floor(low[1])) / scale) * scale,
                (low[2] / scale + offset[2]) * scale};
    }
    const double z0 = p.front() - std::min(p.front(), p.back());
    const double z1 = p.back() - std::min(p.front(), p.back());
    return {(offset[0] - ((z0 + z1) / 2.0) / scale) * scale,
            (offset[1] - (cx - std::floor(low[1])) / scale) * scale,
            (low[2] / scale + offset[2]) * scale};
}

// Version 0 needs neither angle table, and the extents go over unchanged as 20, 12 and 8. The
// volume is the product of the edge lengths between voxel centres, hence the minus one in each
// factor.
TEST(ScanGeometryConversionTest, Version0IsACartesianVolume)
{
    Scan scan;
    scan.Version = 0x000F;
    scan.Slices = 2;
    scan.Frames = {};
    scan.Lines = {};
    VolumeDocument document;
    ASSERT_EQ(test::LoadBytes(document, FileOf(scan), VolumeFileFormat::Scanner), ERR_OK);
    EXPECT_TRUE(document.IsScannerFile());
    const double s = static_cast<float>(scan.Spacing);
    std::vector<Field> fields = CommonFields(scan);
    fields.insert(fields.end(),
                  {{8, 0.0},
                   {16, 0.0},
                   {48, 0.0},
                   {56, 0.0},
                   {64, 0.0},
                   {72, 0.0},
                   {248, 20.0},
                   {256, 12.0},
                   {264, 8.0},
                   {464, 0.0},
                   {11112, ((8.0 - 1) * s) * ((12.0 - 1) * s) * ((20.0 - 1) * s)}});
    ExpectFields(document, fields);
    EXPECT_EQ(document.VoxelCount(), 20 * 12 * 8);
    EXPECT_EQ(document.SliceSize(), 20 * 12);
    // No stored view: the marker becomes 100.
    EXPECT_EQ(document.UserInfo().ReadDouble(368), 100.0);
}

struct FanCase {
    const char* Name;
    uint8_t ScanMode;
    bool SettingsRecord;
};

TEST(ScanGeometryConversionTest, Version1FanGeometry)
{
    // The first case carries a settings record and the second does not, so both the given and the
    // zero offset vector pass through Placement.
    const std::vector<FanCase> cases{{"both axes angular", 0, true},
                                     {"second axis linear", 1, false}};
    for (const FanCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        Scan scan = FanScan(0x0010, testCase.ScanMode);
        scan.Slices = 3;
        scan.SettingsRecord = testCase.SettingsRecord;
        VolumeDocument document;
        ASSERT_EQ(test::LoadBytes(document, FileOf(scan), VolumeFileFormat::Scanner), ERR_OK);

        const double r1 = static_cast<float>(scan.R1);
        const double r2 = static_cast<float>(scan.R2);
        const double s = static_cast<float>(scan.Spacing);
        const double d1 = scan.D1;
        // The header takes angles without sign, whereas the volume formulas need the signed spans
        // and take the absolute value only at the end.
        const double a0 = std::fabs(scan.Frames.back() - scan.Frames.front());
        const double a1 = std::fabs(scan.Lines.back() - scan.Lines.front());
        const double a0Signed = scan.Frames.back() - scan.Frames.front();
        const double a1Signed = scan.Lines.back() - scan.Lines.front();
        // Chords of the outermost arc give the width and height: 2 * sin(0.5) * 35.5 is about
        // 34.04, stored as 34. In the linear mode the sweep length 8.25 is used directly and
        // stored as 8.
        const double x = testCase.ScanMode == 0 ? 2.0 * std::sin(a1 / 2.0) * (d1 + r1) : a1;
        const double y = 2.0 * std::sin(a0 / 2.0) * (d1 + r1 + r2);
        // The depth runs from the lowest point of the inner arc's edge to the outer radius: 42.75
        // - cos(0.35) * 22.75 is about 21.38, stored as 21.
        const double z = (d1 + r2 + r1) - std::cos(a0 / 2.0) * (r2 + r1);
        const double n = d1 - 1.0;
        double volume = 0.0;
        if (testCase.ScanMode == 1) {
            const double q = (r1 + r2) * s;
            // A ring sector: mean radius times angle gives the arc length, which is multiplied by
            // the sweep length and the radial depth.
            volume = std::fabs((q + n * s / 2.0) * (a1Signed * s) * (n * s) * a0Signed);
        } else {
            const double a = scan.Lines.front();
            const double b = scan.Lines.back();
            const double outer = n + r1;
            // The volume element is (r * sin(p) + r2) * r. Integrating the first part over line
            // angle and radius gives the cosine and cube terms, the second part gives the squares
            // times r2, and the frame span closes the integral. The radii are in samples, so s
            // cubed comes last.
            volume = std::fabs(((std::cos(a) - std::cos(b)) *
                                    (outer * outer * outer - r1 * r1 * r1) / 3.0 +
                                (outer * outer - r1 * r1) / 2.0 * a1Signed * r2) *
                               a0Signed * (s * s * s));
        }
        std::vector<Field> fields = CommonFields(scan);
        fields.insert(fields.end(), {{8, 1.0},
                                     {16, 1.0 - testCase.ScanMode},
                                     {48, 3.0},
                                     {56, 5.0},
                                     {64, 6.0},
                                     {72, 7.0},
                                     {248, std::trunc(x)},
                                     {256, std::trunc(y)},
                                     {264, std::trunc(z)},
                                     {464, 8.0},
                                     {472, 12.0},
                                     {480, 20.0},
                                     {752, a0},
                                     {760, a1},
                                     {768, 0.0},
                                     {800, 0.0},
                                     {11112, volume},
                                     {11120, r2},
                                     {11128, r1},
                                     {11136, std::cos(a0 / 2.0) * (r1 + r2)}});
        ExpectFields(document, fields);
        EXPECT_GT(volume, 0.0);

        const UserInfoBlock& user = document.UserInfo();
        EXPECT_EQ(user.ReadDouble(368), testCase.SettingsRecord ? 130.0 : 100.0);
        const std::array<double, 3> offset =
            testCase.SettingsRecord ? std::array<double, 3>{4.0, -3.0, 2.0}
                                    : std::array<double, 3>{0.0, 0.0, 0.0};
        const std::array<double, 3> translation = Placement(scan, offset);
        // Bytes 496, 528 and 560 are the last entries of the first three rows of the 4 x 4 matrix
        // that starts at 472.
        EXPECT_DOUBLE_EQ(user.ReadDouble(496), translation[0]);
        EXPECT_DOUBLE_EQ(user.ReadDouble(528), translation[1]);
        EXPECT_DOUBLE_EQ(user.ReadDouble(560), translation[2]);
        // The three following matrices must equal the first with its translation included, so they
        // have to be copied after the placement.
        for (const size_t copy : {600u, 728u, 856u}) {
            EXPECT_TRUE(std::equal(user.Bytes() + 472, user.Bytes() + 600, user.Bytes() + copy));
        }
        for (size_t byte = 440; byte < 472; ++byte) {
            EXPECT_EQ(user.Bytes()[byte], 0);
        }
    }
}

TEST(ScanGeometryConversionTest, Version2SweepsTheFan)
{
    // The line table from FanScan is still written, yet the expectations below use sweep positions
    // derived from D2 instead.
    Scan scan = FanScan(0x0100, 0);
    scan.FrameCount = 0;
    VolumeDocument document;
    ASSERT_EQ(test::LoadBytes(document, FileOf(scan), VolumeFileFormat::Scanner), ERR_OK);
    const double r1 = static_cast<float>(scan.R1);
    const double s = static_cast<float>(scan.Spacing);
    const double a0 = std::fabs(scan.Frames.back() - scan.Frames.front());
    // The twelve planes span eleven steps, and the sample depth likewise spans nineteen.
    const double sweep = (12.0 - 1.0) * s;
    const double depth = (20.0 - 1.0) * s;
    std::vector<Field> fields = CommonFields(scan);
    fields.insert(fields.end(),
                  {{8, 1.0},
                   {16, 0.0},
                   {48, 0.0},
                   {248, 12.0},
                   {256, std::trunc(2.0 * std::sin(a0 / 2.0) * (r1 + 20.0))},
                   {264, std::trunc(r1 - std::cos(a0 / 2.0) * r1 + 20.0)},
                   {464, 8.0},
                   {472, 12.0},
                   {480, 20.0},
                   {752, a0},
                   {760, 12.0},
                   {11112, std::fabs((r1 * s + sweep / 2.0) * depth * a0 * sweep)},
                   {11120, 0.0},
                   {11128, r1},
                   {11136, std::cos(a0 / 2.0) * r1}});
    ExpectFields(document, fields);
    // The line table holds the sweep positions i - D2 / 2.
    ASSERT_EQ(document.GetAngleTableSize(0), 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(document.GetAngleTable(0)[i], static_cast<double>(i) - 6.0);
    }
    // No placement: the first view matrix stays as the tags left it.
    EXPECT_EQ(document.UserInfo().ReadDouble(496), 0.0);
}

TEST(ScanGeometryConversionTest, RefusedScans)
{
    struct RefusedCase {
        const char* Name;
        Scan File;
    };
    // Each scan differs from a loadable one in a single point, so the refusal can be put down to
    // that point.
    Scan badMode = FanScan(0x0010, 2);
    Scan fewFrames = FanScan(0x0010, 0);
    fewFrames.Frames.pop_back();
    // 0x00FF shows that the line table is still required just below version 2.
    Scan fewLines = FanScan(0x00FF, 1);
    fewLines.Lines.pop_back();
    Scan fewSweepFrames = FanScan(0x0100, 0);
    fewSweepFrames.Frames.resize(1);
    Scan framesWithoutPictures = FanScan(0x0100, 0);
    framesWithoutPictures.FrameCount = 2;
    const std::vector<RefusedCase> cases{
        {"scan mode 2", badMode},
        {"one frame angle short", fewFrames},
        {"one line angle short", fewLines},
        {"version 2 with one frame angle", fewSweepFrames},
        {"frame count without pictures", framesWithoutPictures},
    };
    for (const RefusedCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        VolumeDocument document;
        EXPECT_EQ(test::LoadBytes(document, FileOf(testCase.File), VolumeFileFormat::Scanner),
                  ERR_LOAD_FAILED);
        // A failed load must not leave the document marked as loaded.
        EXPECT_FALSE(document.IsLoadedFromFile());
    }
    // Version 2 needs no line angles.
    Scan noLines = FanScan(0x0100, 0);
    noLines.Lines.clear();
    VolumeDocument document;
    EXPECT_EQ(test::LoadBytes(document, FileOf(noLines), VolumeFileFormat::Scanner), ERR_OK);
}

}  // namespace
}  // namespace quadrel
