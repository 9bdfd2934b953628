/*
 * Derives a document's scan header and user block from its scanner fields and angle tables.
 * Convert checks the extents and the sample spacing, picks one of three conversions by format
 * version and finishes the user block once that has succeeded. WriteCommon runs before a
 * conversion's own header writes, because version 1 replaces slice fields that it sets to zero.
 * The document is changed in place, so a conversion that fails late leaves behind what it has
 * written so far.
 */
#include "engine/files/scanner/ScanGeometryConversion.h"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/scanner/FirstViewPlacement.h"
#include "engine/files/scanner/ScannerSettingsRecord.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// Lower bounds, not exact values: 0x10 to 0xFF take the version 1 path, 0x100 and above version 2,
// and the rest, negative values included, version 0.
constexpr int16_t Version1 = 0x10;
constexpr int16_t Version2 = 0x100;

constexpr double SamplingWord = SAMPLING_MAPPED_EACH;
constexpr double PictureSide = 200.0;
constexpr double PercentFactor = 100.0;
constexpr double NoStoredView = 100.0;

// Header offsets the conversion writes beyond the named ones.
constexpr size_t PictureValue4 = 112;
constexpr size_t PictureValue6 = 120;
constexpr size_t ConstantOne = 128;
constexpr size_t ConstantZero = 136;
constexpr size_t FrameRange = 752;
constexpr size_t LineRange = 760;
constexpr size_t ReservedStart = 768;
constexpr size_t ReservedBytes = 40;
constexpr size_t PhysicalVolume = 11112;
constexpr size_t RadiusR2Field = 11120;
constexpr size_t RadiusR1Field = 11128;
constexpr size_t ChordTerm = 11136;
constexpr size_t Diagonal = 11152;

// User block: the view-state marker, the cleared span behind it and the
// first view matrix with the three others it is copied over.
constexpr size_t ViewMarker = 368;
// The cleared span ends where the first matrix begins, 440 + 32 = 472, so a longer one would erase
// matrix elements.
constexpr size_t ClearedView = 440;
constexpr size_t ClearedViewBytes = 32;
constexpr size_t FirstViewMatrix = 472;
// The four matrices lie back to back: 472 + 128 = 600, then 728 and 856.
constexpr std::array<size_t, 3> OtherViewMatrices{600, 728, 856};
constexpr size_t MatrixBytes = 128;
// Positions among the 16 doubles of a matrix: element 3 lies 3 * 8 = 24 bytes in, at offset 496 of
// the user block.
constexpr std::array<size_t, 3> TranslationElements{3, 7, 11};

struct Extents {
    int32_t D1 = 0;
    int32_t D2 = 0;
    int32_t D3 = 0;
    int32_t Voxels = 0;
};

std::optional<Extents> ExtentsOf(const ScannerFields& scanner)
{
    const std::array<int32_t, 3>& d = scanner.GreyExtent;
    // Sides of at least 1 also keep the tables cut to D2 and D3 entries from being empty, which
    // front() and back() depend on later.
    if (d[0] < 1 || d[1] < 1 || d[2] < 1) {
        return std::nullopt;
    }
    const int64_t voxels = static_cast<int64_t>(d[0]) * d[1] * d[2];
    if (voxels > INT32_MAX) {
        return std::nullopt;
    }
    return Extents{d[0], d[1], d[2], static_cast<int32_t>(voxels)};
}

// Distance between opposite corner voxels, plus 1 to count voxels instead of steps: 4 x 5 x 1
// gives sqrt(9 + 16 + 0) + 1 = 6.
double DiagonalOf(double x, double y, double z)
{
    return std::sqrt((x - 1.0) * (x - 1.0) + (y - 1.0) * (y - 1.0) + (z - 1.0) * (z - 1.0)) + 1.0;
}

double CartesianVolume(double x, double y, double z, double spacing)
{
    return ((z - 1.0) * spacing) * ((y - 1.0) * spacing) * ((x - 1.0) * spacing);
}

// The fields every version writes alike.
void WriteCommon(const VolumeDocument& document, const Extents& d, ScanInfoBlock& header)
{
    const ScannerFields& scanner = document.Scanner();
    const int32_t frames = document.PictureCount();
    const int32_t slices = document.Slicing().Count;
    header.WriteDouble(INFO_FORMAT_MARKER, ScanGeometryConversion::ScannerMarker);
    header.WriteDouble(INFO_SAMPLING_KIND, SamplingWord);
    header.WriteDouble(INFO_DATA_CODE, scanner.DataCode);
    // Pictures add 1 and slices add 2, so the sum tells the four combinations apart.
    header.WriteDouble(INFO_SAVE_MODE, SAVE_MODE_VOLUME + (frames != 0 ? 1 : 0) +
                                           (slices != 0 ? 2 : 0));
    for (const size_t offset :
         {INFO_SLICE_COUNT, INFO_SLICE_VALUE, INFO_SLICE_ROWS, INFO_SLICE_ROW_BYTES}) {
        header.WriteDouble(offset, 0.0);
    }
    header.WriteDouble(INFO_PICTURE_COUNT, frames);
    header.WriteDouble(INFO_PICTURE_SET_KIND, document.PictureSetKind());
    header.WriteDouble(INFO_PICTURE_WIDTH, PictureSide);
    header.WriteDouble(INFO_PICTURE_HEIGHT, PictureSide);
    header.WriteDouble(PictureValue4, PercentFactor * scanner.FrameValue4);
    header.WriteDouble(PictureValue6, PercentFactor * scanner.FrameValue6);
    header.WriteDouble(ConstantOne, 1.0);
    header.WriteDouble(ConstantZero, 0.0);
    header.WriteDouble(INFO_VOXEL_SIZE, scanner.SampleSpacing);
    header.WriteDouble(INFO_SLICE_BYTES, static_cast<double>(d.D1) * d.D2);
    header.WriteDouble(INFO_VOXEL_COUNT, d.Voxels);
    header.WriteDouble(Diagonal, DiagonalOf(d.D1, d.D2, d.D3));
}

// The acquisition-grid fields of versions 1 and 2.
void WriteAcquisition(const Extents& d, double frameRange, double lineRange,
                      ScanInfoBlock& header)
{
    header.WriteDouble(INFO_GRID_FLAG, 1.0);
    header.WriteDouble(INFO_FRAME_COUNT, d.D3);
    header.WriteDouble(INFO_LINE_COUNT, d.D2);
    header.WriteDouble(INFO_SAMPLES_PER_LINE, d.D1);
    header.WriteDouble(FrameRange, frameRange);
    // In version 1 this is the span of the line table, in version 2 the number of lines.
    header.WriteDouble(LineRange, lineRange);
    header.ClearBytes(ReservedStart, ReservedBytes);
}

// Stores each side as the whole number TruncToInt32 gives. When one has no such value the result
// is false, with the axes before it already written.
bool WriteCartesianExtent(std::array<double, 3> extent, ScanInfoBlock& header)
{
    const std::array<size_t, 3> offsets{INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z};
    for (size_t axis = 0; axis < 3; ++axis) {
        const std::optional<int32_t> side = TruncToInt32(extent[axis]);
        if (!side) {
            return false;
        }
        header.WriteDouble(offsets[axis], *side);
    }
    return true;
}

// The first `count` entries of an angle table; empty when it is shorter.
std::optional<std::span<const double>> TableOf(const VolumeDocument& document, int32_t index,
                                               int32_t count)
{
    // A longer table is accepted and cut to count. The span is a view into the document's table,
    // so it must not be used after that table has been replaced.
    if (document.GetAngleTableSize(index) < static_cast<size_t>(count)) {
        return std::nullopt;
    }
    return std::span<const double>(document.GetAngleTable(index), static_cast<size_t>(count));
}

// Looks at the two ends alone, so it is the full range for a table that runs in one direction; a
// single entry gives 0.
double RangeOf(std::span<const double> table)
{
    return std::fabs(table.back() - table.front());
}

void FinishUserBlock(UserInfoBlock& user)
{
    // Compares whole parts, with a value that cannot be converted counting as 0. A matching marker
    // is left as it is.
    if (TruncToInt32(user.ReadDouble(ViewMarker)).value_or(0) !=
        static_cast<int32_t>(ScannerSettingsRecord::StoredViewMarker)) {
        user.WriteDouble(ViewMarker, NoStoredView);
    }
    user.ClearBytes(ClearedView, ClearedViewBytes);
}

// The grid sides serve directly as the Cartesian extents, so no angle table is needed and this
// path has no failure of its own.
uint32_t ConvertVersion0(VolumeDocument& document, const Extents& d)
{
    ScanInfoBlock& header = document.ScanInfo();
    WriteCommon(document, d, header);
    header.WriteDouble(INFO_GRID_FLAG, 0.0);
    header.WriteDouble(INFO_GEOMETRY_CODE, 0.0);
    header.WriteDouble(INFO_EXTENT_X, d.D1);
    header.WriteDouble(INFO_EXTENT_Y, d.D2);
    header.WriteDouble(INFO_EXTENT_Z, d.D3);
    header.WriteDouble(PhysicalVolume,
                       CartesianVolume(d.D1, d.D2, d.D3, document.Scanner().SampleSpacing));
    return ERR_OK;
}

// Volume of the scanned region in closed form. A region that reaches or crosses the axis of the
// frame rotation gives 0 in scan mode 0; in mode 1 a negative inner radius does.
double FanVolume(const Extents& d, const ScannerFields& scanner, std::span<const double> frames,
                 std::span<const double> lines)
{
    const double r1 = scanner.RadiusR1;
    const double r2 = scanner.RadiusR2;
    const double s = scanner.SampleSpacing;
    const double n = d.D1 - 1.0;
    const double frameTurn = frames.back() - frames.front();
    const double lineTurn = lines.back() - lines.front();
    if (scanner.ScanMode == 1) {
        // q is the inner radius in physical units. The volume is middle radius * sweep length *
        // depth * angle: q = 100, s = 1, n = 10, a sweep of 20 and an angle of 1 give 105 * 20 *
        // 10 * 1 = 21000.
        const double q = (r1 + r2) * s;
        if (q < 0.0) {
            return 0.0;
        }
        return std::fabs((q + n * s / 2.0) * (lineTurn * s) * (n * s) * frameTurn);
    }
    const double a = lines.front();
    const double b = lines.back();
    // sin(angle) * radius + r2 is the signed distance from the frame axis, as in FanPoint. The
    // three products below are all positive only if the four corners lie strictly on one side of
    // that axis.
    const double w = std::sin(a) * r1 + r2;
    const double outer = n + r1;
    if ((std::sin(b) * r1 + r2) * w <= 0.0 || (std::sin(a) * outer + r2) * w <= 0.0 ||
        (std::sin(b) * outer + r2) * w <= 0.0) {
        return 0.0;
    }
    // Integrates (r * sin(p) + r2) * r over the radius and the line angle: the sine part gives
    // radial, the constant part offset. Both change sign with the direction of the line table,
    // which fabs evens out.
    const double radial = (std::cos(a) - std::cos(b)) *
                          (outer * outer * outer - r1 * r1 * r1) / 3.0;
    const double offset = (outer * outer - r1 * r1) / 2.0 * lineTurn * r2;
    return std::fabs((radial + offset) * frameTurn * (s * s * s));
}

uint32_t ConvertVersion1(VolumeDocument& document, const Extents& d)
{
    const ScannerFields& scanner = document.Scanner();
    // The scan mode and both tables are checked before the first write, so these failures leave
    // the document untouched.
    if (scanner.ScanMode > 1) {
        return ERR_BAD_SCAN_MODE;
    }
    const std::optional<std::span<const double>> frames = TableOf(document, 1, d.D3);
    const std::optional<std::span<const double>> lines = TableOf(document, 0, d.D2);
    if (!frames || !lines) {
        return ERR_LOAD_FAILED;
    }
    const double r1 = scanner.RadiusR1;
    const double r2 = scanner.RadiusR2;
    const double a0 = RangeOf(*frames);
    const double a1 = RangeOf(*lines);
    const VolumeDocument::SliceFields& slicing = document.Slicing();

    ScanInfoBlock& header = document.ScanInfo();
    WriteCommon(document, d, header);
    WriteAcquisition(d, a0, a1, header);
    // Turns the mode round: angular mode 0 is stored as 1 and linear mode 1 as 0, the code that
    // versions 0 and 2 write as well.
    header.WriteDouble(INFO_GEOMETRY_CODE, 1 - scanner.ScanMode);
    header.WriteDouble(INFO_SLICE_COUNT, slicing.Count);
    header.WriteDouble(INFO_SLICE_VALUE, slicing.Value);
    header.WriteDouble(INFO_SLICE_ROWS, slicing.Rows);
    header.WriteDouble(INFO_SLICE_ROW_BYTES, slicing.RowBytes);
    // A fan is as wide as the chord of its outer arc: a1 = pi / 3 and D1 + r1 = 200 give 2 * 0.5 *
    // 200 = 200. A linear sweep is as wide as its range.
    const double x = scanner.ScanMode == 0 ? 2.0 * std::sin(a1 / 2.0) * (d.D1 + r1) : a1;
    const double y = 2.0 * std::sin(a0 / 2.0) * (d.D1 + r1 + r2);
    // Depth from the ends of the inner arc to the top of the outer one; with a0 = 0 it comes down
    // to D1.
    const double z = (d.D1 + r2 + r1) - std::cos(a0 / 2.0) * (r2 + r1);
    if (!WriteCartesianExtent({x, y, z}, header)) {
        return ERR_BAD_SIZE;
    }
    header.WriteDouble(PhysicalVolume, FanVolume(d, scanner, *frames, *lines));
    header.WriteDouble(RadiusR2Field, r2);
    header.WriteDouble(RadiusR1Field, r1);
    header.WriteDouble(ChordTerm, std::cos(a0 / 2.0) * (r1 + r2));

    // Filled by position, so the order must follow the fields of Scan: the two radii are both
    // doubles, and a swap would still compile.
    const FirstViewPlacement::Scan scan{r1, r2, d.D1, *frames, *lines, scanner.OffsetVector};
    const std::optional<std::array<double, 3>> translation =
        scanner.ScanMode == 0 ? FirstViewPlacement::Angular(scan)
                              : FirstViewPlacement::Linear(scan);
    UserInfoBlock& user = document.UserInfo();
    // Without a translation the first matrix keeps the elements it had. The copies come after this
    // step and are made either way, so the four matrices end up equal.
    if (translation) {
        for (size_t axis = 0; axis < 3; ++axis) {
            user.WriteDouble(FirstViewMatrix + TranslationElements[axis] * 8, (*translation)[axis]);
        }
    }
    for (const size_t offset : OtherViewMatrices) {
        user.WriteBytes(offset, {user.Bytes() + FirstViewMatrix, MatrixBytes});
    }
    return ERR_OK;
}

// Frames come from the document's table, but the line positions are generated here. The frame
// table is checked first, so that a failure does not cost the document its old line table.
uint32_t ConvertVersion2(VolumeDocument& document, const Extents& d)
{
    const std::optional<std::span<const double>> frames = TableOf(document, 1, d.D3);
    if (!frames) {
        return ERR_LOAD_FAILED;
    }
    // The line table becomes the sweep positions.
    std::vector<double> sweep(static_cast<size_t>(d.D2));
    for (size_t index = 0; index < sweep.size(); ++index) {
        // One unit apart and shifted by half the count: D2 = 4 gives -2, -1, 0, 1.
        sweep[index] = static_cast<double>(index) - d.D2 * 0.5;
    }
    static_cast<void>(document.AdoptAngleTable(0, std::move(sweep)));

    const ScannerFields& scanner = document.Scanner();
    const double r1 = scanner.RadiusR1;
    const double s = scanner.SampleSpacing;
    const double a0 = RangeOf(*frames);
    ScanInfoBlock& header = document.ScanInfo();
    WriteCommon(document, d, header);
    WriteAcquisition(d, a0, d.D2, header);
    header.WriteDouble(INFO_GEOMETRY_CODE, 0.0);
    // The y and z formulas are those of version 1 with r2 = 0.
    const double y = 2.0 * std::sin(a0 / 2.0) * (r1 + d.D1);
    const double z = r1 - std::cos(a0 / 2.0) * r1 + d.D1;
    if (!WriteCartesianExtent({static_cast<double>(d.D2), y, z}, header)) {
        return ERR_BAD_SIZE;
    }
    const double sweepLength = (d.D2 - 1.0) * s;
    const double depth = (d.D1 - 1.0) * s;
    header.WriteDouble(PhysicalVolume,
                       std::fabs((r1 * s + sweepLength / 2.0) * depth * a0 * sweepLength));
    header.WriteDouble(RadiusR2Field, 0.0);
    header.WriteDouble(RadiusR1Field, r1);
    header.WriteDouble(ChordTerm, std::cos(a0 / 2.0) * r1);
    return ERR_OK;
}

}  // namespace

uint32_t ScanGeometryConversion::Convert(VolumeDocument& document)
{
    const std::optional<Extents> extents = ExtentsOf(document.Scanner());
    if (!extents) {
        return ERR_BAD_SIZE;
    }
    // Millimetre figures and the scale bar come from the spacing. A file
    // without one (0) loads and shows none; a spacing that is not a finite
    // size (infinite, not a number, negative) is refused.
    const float spacing = document.Scanner().SampleSpacing;
    // NaN < 0.0F is false, so it takes isfinite to catch NaN.
    if (!std::isfinite(spacing) || spacing < 0.0F) {
        return ERR_LOAD_FAILED;
    }
    const int16_t version = document.Scanner().FormatVersion;
    uint32_t status = ERR_OK;
    // The higher bound is tested first; the other way round, 0x100 would take the version 1
    // branch.
    if (version >= Version2) {
        status = ConvertVersion2(document, *extents);
    } else if (version >= Version1) {
        status = ConvertVersion1(document, *extents);
    } else {
        status = ConvertVersion0(document, *extents);
    }
    if (status != ERR_OK) {
        return status;
    }
    FinishUserBlock(document.UserInfo());
    return ERR_OK;
}

}  // namespace quadrel
