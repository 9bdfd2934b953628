/*
 * Dispatches scanner tags by group and element, in list order, and writes their values into the
 * volume document. Constant tables map an element to its place in the user block or the text
 * record. Voxel, slice and picture blocks take their sizes from fields that earlier tags left in
 * the document, so a tag giving a size has to come before the block that uses it. Compression
 * flags, palette channels and the palette override are kept in the interpreter for one run. The
 * first status other than ERR_OK ends the walk, and nothing here undoes what earlier tags wrote.
 */
#include "engine/files/scanner/ScannerTagInterpreter.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/document/ScannerTagList.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/scanner/PictureFrames.h"
#include "engine/files/scanner/ResampleColorVolume.h"
#include "engine/files/scanner/ScannerSettingsRecord.h"
#include "engine/files/scanner/ScannerSliceRecords.h"
#include "engine/files/scanner/VoxelDecompressor.h"
#include "engine/maths/ByteOrder.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

constexpr uint16_t GroupVersion = 0x0001;
constexpr uint16_t GroupCompression = 0x0002;
constexpr uint16_t GroupZoom = 0x0010;
constexpr uint16_t GroupPatient = 0x0110;
constexpr uint16_t GroupStudy = 0x0120;
constexpr uint16_t GroupSeries = 0x0130;
constexpr uint16_t GroupTexts = 0x0140;
constexpr uint16_t GroupView = 0x0150;
constexpr uint16_t GroupPalette = 0x0200;
constexpr uint16_t GroupGreyCurve = 0x0300;
constexpr uint16_t GroupExtraPalette = 0x0400;
constexpr uint16_t GroupExtent = 0xC000;
constexpr uint16_t GroupSpacing = 0xC100;
constexpr uint16_t GroupRadius = 0xC200;
constexpr uint16_t GroupAngles = 0xC300;
constexpr uint16_t GroupScanMode = 0xC400;
constexpr uint16_t GroupVoxels = 0xD000;
constexpr uint16_t GroupFrames = 0xE000;
constexpr uint16_t GroupPictures = 0xE400;
constexpr uint16_t GroupSliceFields = 0xE800;
constexpr uint16_t GroupSliceTable = 0xEC00;
constexpr uint16_t GroupSettings = 0xF000;

// ---- Text and fixed fields ----

enum class Target : uint8_t { User, Text };
// Decides how many bytes a field may take: one, eight, or for Text the distance to the next offset
// in its block. The bytes are copied raw in each case.
enum class Kind : uint8_t { Text, EightBytes, Byte };

struct Field {
    uint16_t Group;
    uint16_t Element;
    Target In;
    uint16_t Offset;
    Kind Is;
};

// A Text row gets its room from UserTargets or TextTargets, so the offset of a new row must also
// go into the matching list; otherwise the text before it could run over the new field.
constexpr std::array<Field, 39> Fields{{
    {GroupZoom, 7, Target::User, 240, Kind::EightBytes},
    {GroupPatient, 1, Target::User, 1032, Kind::Text},
    {GroupPatient, 2, Target::User, 1097, Kind::Text},
    {GroupPatient, 3, Target::Text, 0, Kind::Text},
    {GroupPatient, 4, Target::Text, 9, Kind::Text},
    {GroupStudy, 1, Target::User, 1162, Kind::Text},
    {GroupStudy, 2, Target::User, 1227, Kind::Text},
    {GroupSeries, 1, Target::User, 1406, Kind::Text},
    {GroupSeries, 2, Target::User, 1439, Kind::EightBytes},
    {GroupTexts, 1, Target::User, 1292, Kind::Text},
    {GroupTexts, 2, Target::User, 1357, Kind::Text},
    {GroupTexts, 3, Target::User, 1390, Kind::Text},
    {GroupTexts, 4, Target::User, 1399, Kind::Text},
    {GroupTexts, 5, Target::User, 1447, Kind::Text},
    {GroupTexts, 6, Target::Text, 10, Kind::Text},
    {GroupTexts, 7, Target::Text, 75, Kind::EightBytes},
    {GroupTexts, 8, Target::Text, 83, Kind::Text},
    {GroupTexts, 9, Target::Text, 92, Kind::Text},
    {GroupTexts, 10, Target::Text, 101, Kind::Byte},
    {GroupTexts, 11, Target::Text, 102, Kind::Byte},
    {GroupTexts, 12, Target::Text, 103, Kind::Byte},
    {GroupTexts, 13, Target::Text, 104, Kind::Byte},
    {GroupTexts, 14, Target::Text, 105, Kind::Byte},
    {GroupTexts, 15, Target::Text, 106, Kind::Byte},
    {GroupTexts, 16, Target::Text, 107, Kind::Text},
    {GroupTexts, 17, Target::Text, 116, Kind::Text},
    {GroupTexts, 18, Target::Text, 125, Kind::Byte},
    {GroupTexts, 19, Target::Text, 126, Kind::EightBytes},
    {GroupTexts, 20, Target::Text, 134, Kind::EightBytes},
    {GroupTexts, 21, Target::Text, 142, Kind::EightBytes},
    {GroupTexts, 22, Target::Text, 150, Kind::EightBytes},
    {GroupTexts, 23, Target::Text, 158, Kind::Text},
    {GroupTexts, 24, Target::Text, 191, Kind::Text},
    {GroupTexts, 25, Target::Text, 224, Kind::Text},
    {GroupTexts, 26, Target::Text, 257, Kind::Text},
    {GroupTexts, 27, Target::Text, 290, Kind::Text},
    {GroupTexts, 28, Target::Text, 323, Kind::Text},
    {GroupTexts, 29, Target::Text, 356, Kind::Text},
    {GroupTexts, 30, Target::Text, 389, Kind::Byte},
}};

// Every offset the import writes, per block, sorted: a field ends where the
// next one starts (or at the end of its block).
constexpr std::array<uint16_t, 64> UserTargets{
    0,    8,    16,   72,   80,   88,   144,  152,  160,  168,  176,  184,  192,
    200,  208,  216,  224,  232,  240,  248,  256,  264,  272,  288,  296,  304,
    368,  376,  384,  392,  400,  408,  416,  424,  432,  440,  472,  600,  728,
    856,  984,  992,  1000, 1008, 1032, 1097, 1162, 1227, 1292, 1357, 1390, 1399,
    1406, 1439, 1447, 2032, 2288, 2544, 2800, 3056, 3824, 4592, 5360, 6256};
constexpr std::array<uint16_t, 27> TextTargets{
    0,   9,   10,  75,  83,  92,  101, 102, 103, 104, 105, 106, 107, 116,
    125, 126, 134, 142, 150, 158, 191, 224, 257, 290, 323, 356, 389};

// FieldBytes searches the offset lists with a binary search, which gives meaningless results on an
// unsorted list, so the order is checked at compile time.
template <size_t Count>
constexpr bool IsSorted(const std::array<uint16_t, Count>& offsets)
{
    return std::is_sorted(offsets.begin(), offsets.end());
}
static_assert(IsSorted(UserTargets) && IsSorted(TextTargets));

// The offset need not be in the list itself, but it must not lie beyond blockBytes: the
// subtraction is unsigned and would wrap to a huge size.
template <size_t Count>
size_t FieldBytes(const std::array<uint16_t, Count>& targets, size_t offset, size_t blockBytes)
{
    // upper_bound finds the first offset strictly greater than this one. For user offset 1032 that
    // is 1097, so the text there gets 65 bytes.
    const auto next = std::upper_bound(targets.begin(), targets.end(), offset);
    return (next == targets.end() ? blockBytes : *next) - offset;
}

size_t FieldCapacity(const Field& field)
{
    switch (field.Is) {
    case Kind::Byte:
        return 1;
    case Kind::EightBytes:
        return 8;
    case Kind::Text:
        break;
    }
    return field.In == Target::User
               ? FieldBytes(UserTargets, field.Offset, USER_INFO_BLOCK_BYTES)
               : FieldBytes(TextTargets, field.Offset, ScanTextRecordBytes);
}

// ---- View table, group 0x0150 ----

constexpr size_t ViewMarker = 368;
// Each matrix takes 16 doubles, 128 bytes, so the four lie back to back from 472 up to 984.
constexpr std::array<size_t, 4> ViewMatrices{472, 600, 728, 856};
constexpr size_t MatrixDoubles = 16;
// A marked value is the u16 minus this, while the view marker is set.
constexpr double MarkedBias = 100.0;

// Int32 and Word values are stored as doubles unchanged. A MarkedWord depends on the view marker
// already in the user block.
enum class ViewValue : uint8_t { Int32, Word, MarkedWord };

struct ViewField {
    uint16_t Element;
    uint16_t Offset;
    ViewValue Is;
};

// Elements 12 and 13 share offset 288, and 14 and 15 share 296, so of such a pair the tag later in
// the file wins.
constexpr std::array<ViewField, 13> ViewFields{{
    {1, 368, ViewValue::Int32},
    {4, 376, ViewValue::MarkedWord},
    {5, 384, ViewValue::MarkedWord},
    {6, 392, ViewValue::Word},
    {7, 400, ViewValue::Word},
    {8, 408, ViewValue::MarkedWord},
    {9, 416, ViewValue::MarkedWord},
    {10, 424, ViewValue::Word},
    {11, 432, ViewValue::Word},
    {12, 288, ViewValue::Word},
    {13, 288, ViewValue::Word},
    {14, 296, ViewValue::Word},
    {15, 296, ViewValue::Word},
}};

void SetIdentity(UserInfoBlock& user, size_t offset)
{
    for (size_t index = 0; index < MatrixDoubles; ++index) {
        // In a 4 x 4 matrix stored as 16 values the diagonal sits at indices 0, 5, 10 and 15, the
        // multiples of 5.
        user.WriteDouble(offset + index * 8, index % 5 == 0 ? 1.0 : 0.0);
    }
}

// ---- Palettes and grey curves ----

constexpr size_t ChannelBytes = 256;
// Element's palette (the element without its channel digit) and its
// place in the user block.
struct PaletteTarget {
    uint16_t Palette;
    uint16_t Offset;
    bool Overridable;
};

// A palette takes 768 bytes, so 3056, 3824, 4592 and 5360 follow each other without a gap. The
// last two rows aim at the same places as the two before them and yield once the override is set.
constexpr std::array<PaletteTarget, 6> PaletteTargets{{
    {0x0000, 3056, false},
    {0x0010, 3824, false},
    {0x0100, 4592, false},
    {0x0110, 5360, false},
    {0x0200, 4592, true},
    {0x0210, 5360, true},
}};
constexpr uint16_t OverrideElement = 0x0101;
constexpr uint16_t ExtraPaletteOffset = 6256;

struct CurveTarget {
    uint16_t Element;
    uint16_t Offset;
};

// The curves are 256 bytes apart. The 0x02xx elements share their places with the 0x01xx ones, and
// no override applies here: the later tag wins.
constexpr std::array<CurveTarget, 6> CurveTargets{{
    {0x0001, 2032},
    {0x0011, 2288},
    {0x0101, 2544},
    {0x0111, 2800},
    {0x0201, 2544},
    {0x0211, 2800},
}};

// ---- Voxel blocks ----

struct VoxelTarget {
    uint16_t Element;
    // Voxel buffer number 1 to 3 and index of its compression flag.
    int32_t Buffer;
    size_t Flag;
};

// Buffer and flag numbers do not run in parallel: element 0x0101 fills buffer 3 with flag 1, while
// 0x0201 fills buffer 2 with flag 2.
constexpr std::array<VoxelTarget, 3> VoxelTargets{{
    {0x0001, 1, 0},
    {0x0101, 3, 1},
    {0x0201, 2, 2},
}};

// The voxels of an extent: each side at least 1 and the product an int32.
std::optional<size_t> VoxelsOf(const std::array<int32_t, 3>& extent)
{
    // The product is checked after every side. It is at most INT32_MAX before a multiplication by
    // another int32, so the 64-bit value cannot overflow.
    int64_t product = 1;
    for (const int32_t side : extent) {
        if (side < 1) {
            return std::nullopt;
        }
        product *= side;
        if (product > INT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<size_t>(product);
}

// ---- Scalars: a tag shorter than its type gives nothing ----

std::optional<int16_t> I16Of(std::span<const uint8_t> data)
{
    // The size is tested before the load, so nothing is read past the tag. Bytes beyond the first
    // two are ignored, and the wider readers below work the same way.
    return data.size() < 2 ? std::nullopt : std::optional<int16_t>(LoadI16(data.data()));
}

std::optional<uint16_t> U16Of(std::span<const uint8_t> data)
{
    return data.size() < 2 ? std::nullopt : std::optional<uint16_t>(LoadU16(data.data()));
}

std::optional<int32_t> I32Of(std::span<const uint8_t> data)
{
    return data.size() < 4 ? std::nullopt : std::optional<int32_t>(LoadI32(data.data()));
}

std::optional<double> F64Of(std::span<const uint8_t> data)
{
    return data.size() < 8 ? std::nullopt : std::optional<double>(LoadF64(data.data()));
}

// A double as the nearest float; beyond the float range an infinity of its
// sign (a plain conversion of such a value is undefined).
float NarrowToFloat(double value)
{
    constexpr double Largest = std::numeric_limits<float>::max();
    // A NaN fails both comparisons and reaches the cast, which keeps it a NaN.
    if (value > Largest) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -Largest) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

std::optional<uint8_t> ByteOf(std::span<const uint8_t> data)
{
    return data.empty() ? std::nullopt : std::optional<uint8_t>(data[0]);
}

}  // namespace

ScannerTagInterpreter::ScannerTagInterpreter(VolumeDocument& document,
                                         const VoxelDecompressor& decompressor)
    : document_(document), decompressor_(decompressor)
{
}

uint32_t ScannerTagInterpreter::InterpretScannerTags(ScannerTagList& tags)
{
    // State from an earlier run must not leak into this one: an old flag would send a plain block
    // to the decompressor, and an old override would suppress palettes.
    compressionFlags_ = {};
    channels_ = {};
    paletteOverride_ = false;
    for (ScannerTag& tag : tags.Tags()) {
        const uint32_t status = Interpret(tag);
        if (status != ERR_OK) {
            return status;
        }
    }
    return ERR_OK;
}

// Only voxel blocks, slice fields, the slice table, picture tables and the settings record can
// return a failure. The other groups skip what they cannot use and return ERR_OK.
uint32_t ScannerTagInterpreter::Interpret(ScannerTag& tag)
{
    const std::span<const uint8_t> data = tag.Data;
    ScannerFields& scanner = document_.Scanner();
    switch (tag.Group) {
    case GroupVersion:
        if (tag.Element == 0x0100) {
            // value_or keeps the present version when the tag is shorter than two bytes.
            scanner.FormatVersion = I16Of(data).value_or(scanner.FormatVersion);
        }
        return ERR_OK;
    case GroupCompression: {
        // The index matches VoxelTarget::Flag, not the buffer number. Other elements give -1 and
        // are ignored.
        const int index = tag.Element == 0x1000 ? 0 : tag.Element == 0x1100 ? 1
                        : tag.Element == 0x1200 ? 2 : -1;
        if (index >= 0 && !data.empty()) {
            // The byte is taken as signed, so 0x80 to 0xFF become negative, and VoxelBlock then
            // treats the block as plain.
            compressionFlags_[static_cast<size_t>(index)] = static_cast<int8_t>(data[0]);
        }
        return ERR_OK;
    }
    case GroupZoom:
    case GroupPatient:
    case GroupStudy:
    case GroupSeries:
    case GroupTexts:
        TextField(tag.Group, tag.Element, data);
        return ERR_OK;
    case GroupView:
        ViewTable(tag.Element, data);
        return ERR_OK;
    case GroupPalette:
    case GroupExtraPalette:
        Palette(tag.Group, tag.Element, data);
        return ERR_OK;
    case GroupGreyCurve:
        GreyCurve(tag.Element, data);
        return ERR_OK;
    case GroupExtent:
        Extent(tag.Element, data);
        return ERR_OK;
    case GroupSpacing:
    case GroupRadius:
    case GroupAngles:
    case GroupScanMode:
        Geometry(tag.Group, tag.Element, data);
        return ERR_OK;
    case GroupVoxels:
        // Passes the tag's own vector instead of the read-only span, because a plain block is
        // moved out of it. The span must not be read after this call.
        return VoxelBlock(tag.Element, tag.Data);
    case GroupFrames:
        FrameFields(tag.Element, data);
        return ERR_OK;
    case GroupPictures:
        return PictureTable(tag.Element, data);
    case GroupSliceFields:
        return SliceFields(tag.Element, data);
    case GroupSliceTable:
        if (tag.Element == 1) {
            // The slice count comes from (0xE800, 1). That tag has to come earlier in the list, or
            // the table is read with whatever count the document already holds.
            return ScannerSliceRecords::Read(data, document_.Slicing().Count, document_.Slices());
        }
        return ERR_OK;
    case GroupSettings:
        // Element 2 is read with the list and not used.
        if (tag.Element == 1) {
            return ScannerSettingsRecord::Apply(data, document_);
        }
        return ERR_OK;
    default:
        return ERR_OK;
    }
}

void ScannerTagInterpreter::TextField(uint16_t group, uint16_t element,
                                    std::span<const uint8_t> data)
{
    const auto field = std::find_if(Fields.begin(), Fields.end(), [&](const Field& candidate) {
        return candidate.Group == group && candidate.Element == element;
    });
    // An empty tag leaves the field as it was instead of clearing it.
    if (field == Fields.end() || data.empty()) {
        return;
    }
    // Cuts a long tag at the end of its field. A tag shorter than the field is still taken, even
    // for an eight-byte one, and supplies only the leading bytes.
    const size_t bytes = std::min(data.size(), FieldCapacity(*field));
    if (field->In == Target::User) {
        document_.UserInfo().WriteBytes(field->Offset, data.first(bytes));
        return;
    }
    // Only the copied bytes change: no terminator is added, and the rest of the field keeps its
    // earlier content.
    std::copy_n(data.begin(), bytes, document_.ScanText().begin() + field->Offset);
}

void ScannerTagInterpreter::ViewTable(uint16_t element, std::span<const uint8_t> data)
{
    UserInfoBlock& user = document_.UserInfo();
    const auto field = std::find_if(ViewFields.begin(), ViewFields.end(),
                                    [&](const ViewField& candidate) {
                                        return candidate.Element == element;
                                    });
    if (field != ViewFields.end()) {
        if (field->Is == ViewValue::Int32) {
            if (const std::optional<int32_t> value = I32Of(data)) {
                user.WriteDouble(field->Offset, *value);
            }
        } else if (const std::optional<uint16_t> word = U16Of(data)) {
            double value = *word;
            if (field->Is == ViewValue::MarkedWord) {
                // The marker is the value element 1 stored at offset 368, so element 1 must come
                // before the marked elements. A marker that does not convert to an int32 counts as
                // not set.
                const bool marked = TruncToInt32(user.ReadDouble(ViewMarker)).value_or(0) != 0;
                // With the marker set, a word of 130 is stored as 30.0 and a word of 40 as -60.0.
                // Without it the word is dropped and 0.0 is stored.
                value = marked ? value - MarkedBias : 0.0;
            }
            user.WriteDouble(field->Offset, value);
        }
    }
    // Any tag of the group leaves the four view matrices at the identity.
    for (const size_t offset : ViewMatrices) {
        SetIdentity(user, offset);
    }
}

void ScannerTagInterpreter::Palette(uint16_t group, uint16_t element,
                                  std::span<const uint8_t> data)
{
    // The lowest hex digit is the channel and the rest names the palette: 0x0112 is channel 2 of
    // palette 0x0110, whose place is 5360.
    const uint16_t channel = element & 0x000F;
    if (channel < 1 || channel > 3) {
        return;
    }
    size_t offset = ExtraPaletteOffset;
    if (group == GroupPalette) {
        const uint16_t palette = element & 0xFFF0;
        const auto target = std::find_if(PaletteTargets.begin(), PaletteTargets.end(),
                                         [&](const PaletteTarget& candidate) {
                                             return candidate.Palette == palette;
                                         });
        // Returns before the staging copy, so a suppressed tag does not disturb the channels that
        // the next palette shares.
        if (target == PaletteTargets.end() || (target->Overridable && paletteOverride_)) {
            return;
        }
        offset = target->Offset;
        // Only the red channel of palette 0x0100 sets the override, and it acts from here on. Tags
        // of the overridable palettes that came earlier have already had their effect.
        if (element == OverrideElement) {
            paletteOverride_ = true;
        }
    } else if ((element & 0xFFF0) != 0) {
        return;
    }
    std::array<uint8_t, ChannelBytes>& staging = channels_[channel - 1u];
    // The staging channel is not cleared first, so after a short tag its tail still holds the
    // previous palette's bytes, or zeros if no tag of this run has filled it.
    std::copy_n(data.begin(), std::min(data.size(), ChannelBytes), staging.begin());
    // Red and green are only kept for later. Both must precede the blue tag of their palette,
    // since blue combines whatever the two channels hold at that moment.
    if (channel != 3) {
        return;
    }
    // The blue channel writes the palette: 256 triples red, green, blue.
    std::array<uint8_t, ChannelBytes * 3> triples{};
    for (size_t index = 0; index < ChannelBytes; ++index) {
        triples[index * 3] = channels_[0][index];
        triples[index * 3 + 1] = channels_[1][index];
        triples[index * 3 + 2] = channels_[2][index];
    }
    document_.UserInfo().WriteBytes(offset, triples);
}

void ScannerTagInterpreter::GreyCurve(uint16_t element, std::span<const uint8_t> data)
{
    const auto target = std::find_if(CurveTargets.begin(), CurveTargets.end(),
                                     [&](const CurveTarget& candidate) {
                                         return candidate.Element == element;
                                     });
    if (target != CurveTargets.end()) {
        // Takes at most 256 bytes, so a long curve cannot run into the one stored directly behind
        // it.
        document_.UserInfo().WriteBytes(target->Offset,
                                        data.first(std::min(data.size(), ChannelBytes)));
    }
}

void ScannerTagInterpreter::Extent(uint16_t element, std::span<const uint8_t> data)
{
    const std::optional<int16_t> value = I16Of(data);
    if (!value) {
        return;
    }
    ScannerFields& scanner = document_.Scanner();
    if (element >= 1 && element <= 3) {
        // Elements 1 to 3 become indices 0 to 2. Zero or negative sides are stored as they come;
        // VoxelsOf turns them down once a voxel block needs them.
        scanner.GreyExtent[element - 1u] = *value;
    } else if (element >= 0x0201 && element <= 0x0203) {
        scanner.ColourExtent[element - 0x0201u] = *value;
    }
}

void ScannerTagInterpreter::Geometry(uint16_t group, uint16_t element,
                                   std::span<const uint8_t> data)
{
    ScannerFields& scanner = document_.Scanner();
    if (group == GroupAngles && (element == 1 || element == 2)) {
        // Element 1 holds one angle per frame, element 2 one per line.
        std::vector<double> angles(data.size() / 8);
        // Only whole doubles count: a tag of 20 bytes gives two angles and its last four bytes are
        // ignored.
        for (size_t index = 0; index < angles.size(); ++index) {
            angles[index] = LoadF64(data.data() + index * 8);
        }
        // The numbering is crossed: element 1 goes to table 1 and element 2 to table 0.
        static_cast<void>(document_.AdoptAngleTable(element == 1 ? 1 : 0, std::move(angles)));
        return;
    }
    // Handled before the eight-byte read below, because the scan mode is a single byte and a
    // one-byte tag would be rejected there.
    if (group == GroupScanMode) {
        if (element == 1) {
            scanner.ScanMode = ByteOf(data).value_or(scanner.ScanMode);
        }
        return;
    }
    const std::optional<double> value = F64Of(data);
    if (!value) {
        return;
    }
    // Kept as float, as the conversion computes with them; an f64 beyond the
    // float range becomes an infinity.
    const float narrowed = NarrowToFloat(*value);
    if (group == GroupSpacing && element == 1) {
        scanner.SampleSpacing = narrowed;
    } else if (group == GroupRadius && element == 1) {
        scanner.RadiusR1 = narrowed;
    } else if (group == GroupRadius && element == 2) {
        scanner.RadiusR2 = narrowed;
    }
}

void ScannerTagInterpreter::FrameFields(uint16_t element, std::span<const uint8_t> data)
{
    ScannerFields& scanner = document_.Scanner();
    switch (element) {
    case 1:
        if (const std::optional<uint16_t> count = U16Of(data)) {
            // Count and kind are set together, so the one this tag does not carry is read back and
            // passed on. Element 10 does the same the other way round.
            document_.SetPictureFields(*count, document_.PictureSetKind());
        }
        break;
    case 2:
        scanner.FrameWidth = U16Of(data).value_or(static_cast<uint16_t>(scanner.FrameWidth));
        break;
    case 4:
        scanner.FrameValue4 = F64Of(data).value_or(scanner.FrameValue4);
        break;
    case 6:
        scanner.FrameValue6 = F64Of(data).value_or(scanner.FrameValue6);
        break;
    case 10:
        if (const std::optional<uint16_t> kind = U16Of(data)) {
            document_.SetPictureFields(document_.PictureCount(), *kind);
        }
        break;
    default:
        break;
    }
}

uint32_t ScannerTagInterpreter::SliceFields(uint16_t element, std::span<const uint8_t> data)
{
    // Converted before the element is looked at, so a tag under two bytes is skipped without an
    // error, even for the slice count.
    const std::optional<int16_t> value = I16Of(data);
    if (!value) {
        return ERR_OK;
    }
    // Works on a copy of the slice fields. A refused count or an unknown element returns before
    // SetSlicing, which leaves the document's values alone.
    VolumeDocument::SliceFields slicing = document_.Slicing();
    switch (element) {
    case 1:
        // The count later tells how many records the slice table is read for, so a negative one,
        // or one above the table's capacity, ends the import here.
        if (*value < 0 || *value > static_cast<int16_t>(SLICE_TABLE_ENTRIES)) {
            return ERR_LOAD_FAILED;
        }
        slicing.Count = *value;
        break;
    case 2:
        slicing.Value = *value;
        break;
    case 3:
        // Widened to 32 bits first: -32768 has no positive counterpart in an int16, but gives
        // 32768 here.
        slicing.Rows = std::abs(static_cast<int32_t>(*value));
        break;
    case 4:
        slicing.RowBytes = *value;
        break;
    default:
        return ERR_OK;
    }
    document_.SetSlicing(slicing);
    return ERR_OK;
}

// Works in three steps: settle the grid, obtain the bytes plain or expanded, then hand the buffer
// to the document and update the data code. An error return comes before the document is touched.
uint32_t ScannerTagInterpreter::VoxelBlock(uint16_t element, std::vector<uint8_t>& data)
{
    const auto target = std::find_if(VoxelTargets.begin(), VoxelTargets.end(),
                                     [&](const VoxelTarget& candidate) {
                                         return candidate.Element == element;
                                     });
    if (target == VoxelTargets.end()) {
        return ERR_OK;
    }
    ScannerFields& scanner = document_.Scanner();
    const std::array<int32_t, 3>& grey = scanner.GreyExtent;
    // The grey extent is needed for colour blocks too, because each stored buffer has the size of
    // the grey volume.
    const std::optional<size_t> voxels = VoxelsOf(grey);
    if (!voxels) {
        return ERR_LOAD_FAILED;
    }
    const int8_t flag = compressionFlags_[target->Flag];
    // A plain block holds exactly its voxels. A longer one has swallowed the
    // tags behind it (a corrupted length word): their bytes would be dropped
    // unread, so it is refused like a shorter one. Memory is taken only for
    // voxels the block or the decompressor gives.
    const auto fill = [&](const std::array<int32_t, 3>& extent, size_t count,
                          std::vector<uint8_t>& out) {
        // Zero and negative flags mean plain data. A positive flag is passed on as it is, and the
        // decompressor decides whether it knows it.
        if (flag > 0) {
            return decompressor_.RunOutsideDecompressor(flag, extent, data, out);
        }
        if (data.size() != count) {
            return ERR_LOAD_FAILED;
        }
        out = std::move(data);
        return ERR_OK;
    };

    std::vector<uint8_t> buffer;
    const std::array<int32_t, 3>& colour = scanner.ColourExtent;
    // A colour block whose width and height equal the grey ones needs no resampling and is
    // measured by the grey extent.
    const bool onGreyGrid = target->Buffer == 1 || (colour[0] == grey[0] && colour[1] == grey[1]);
    if (onGreyGrid) {
        const uint32_t status = fill(grey, *voxels, buffer);
        if (status != ERR_OK) {
            return status;
        }
    } else {
        // Resampled onto the grid of the grey volume, which must be there.
        const std::optional<size_t> colourVoxels = VoxelsOf(colour);
        // Resampling produces grey[2] slices, so the colour volume must have at least that many.
        // The grey buffer must also match the current extent, which fails if the extent tags
        // changed after it was loaded.
        if (!colourVoxels || colour[2] < grey[2] || document_.OwnedVoxelBytes(1) != *voxels) {
            return ERR_LOAD_FAILED;
        }
        std::vector<uint8_t> recorded;
        const uint32_t status = fill(colour, *colourVoxels, recorded);
        if (status != ERR_OK) {
            return status;
        }
        // The output has the grey size: a 100 x 100 x 50 colour block for a 200 x 200 x 50 grey
        // volume is read as 500,000 bytes and becomes 2,000,000.
        buffer.resize(*voxels);
        ResampleColorVolume(recorded, buffer, colour[0], colour[1], grey[0], grey[1], grey[2]);
    }
    static_cast<void>(document_.AdoptVoxelBuffer(target->Buffer, std::move(buffer)));
    // The code depends on the order of the blocks. A grey block resets it, buffer 3 sets the
    // signed code, and buffer 2 sets the colour code only if the signed one is not already there.
    // A grey block after a colour block therefore discards the colour code.
    if (target->Buffer == 1) {
        scanner.DataCode = DATA_CODE_GREY;
    } else if (target->Buffer == 3) {
        scanner.DataCode = DATA_CODE_GREY_SIGNED;
    } else if (scanner.DataCode != DATA_CODE_GREY_SIGNED) {
        scanner.DataCode = DATA_CODE_GREY_COLOR;
    }
    return ERR_OK;
}

uint32_t ScannerTagInterpreter::PictureTable(uint16_t element, std::span<const uint8_t> data)
{
    // Elements 1 and 2 fill tables A and B; 0x11 and 0x12 too, unless the
    // table kind is 0.
    const bool extra = element == 0x11 || element == 0x12;
    // The kind is read when the tag arrives, so (0xE000, 10) has to come before tables 0x11 and
    // 0x12 to have an effect on them.
    if (!(element == 1 || element == 2 || extra) ||
        (extra && document_.PictureSetKind() == 0)) {
        return ERR_OK;
    }
    // The low digit selects the table, so 0x11 goes to the same one as 1, and 0x12 to the same one
    // as 2. The later tag is read into the table the earlier one used.
    const size_t table = (element & 0x0F) == 1 ? 0 : 1;
    // Picture count and frame width are the document's present values, so their tags in group
    // 0xE000 must precede the table.
    return PictureFrames::Read(data, document_.PictureCount(), document_.Scanner().FrameWidth,
                               document_.Pictures()[table]);
}

}  // namespace quadrel
