/*
 * Chooses a renderer class by matching four words of the volume header against a fixed table.
 * ReadKey turns the header into a key, FindRow finds the first row that accepts it, and ClassOfRow
 * turns that row's index into the class. Check runs the first two steps and keeps only the status,
 * so a header can be refused before a renderer is chosen.
 */
#include "engine/document/RendererTable.h"

#include <array>
#include <initializer_list>
#include <optional>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// A sampling word or data code of kAny matches any value.
constexpr int32_t kAny = -1;

constexpr uint32_t Geometries(std::initializer_list<int32_t> codes)
{
    uint32_t mask = 0;
    for (const int32_t code : codes) {
        // Codes must lie in 0..31 to fit the mask. {1, 4} gives 2 + 16 = 18.
        mask |= 1u << static_cast<uint32_t>(code);
    }
    return mask;
}

constexpr uint32_t kEveryGeometry = ~0u;
constexpr uint32_t kGeometry0 = Geometries({0});
constexpr uint32_t kGeometry14 = Geometries({1, 4});
constexpr uint32_t kGeometry23 = Geometries({2, 3});

struct Row {
    GridKind Grid;
    int32_t Sampling;
    // Bit g set: geometry code g matches. Cartesian rows match every code.
    uint32_t GeometryMask;
    int32_t DataCode;
    RendererClass Class;
};

// A row's position is the index FindRow hands out and ClassOfRow takes, so both must see the same
// order. Precomputed sampling has rows for geometries 0, 1 and 4 only; with 2 or 3 it ends as
// ERR_UNKNOWN_GEOMETRY.
constexpr std::array<Row, RendererTable::kRowCount> kRows{{
    {GridKind::Cartesian, kAny, kEveryGeometry, DATA_CODE_GREY, RendererClass::Cartesian50},
    {GridKind::Cartesian, kAny, kEveryGeometry, DATA_CODE_GREY_COLOR, RendererClass::Cartesian51},
    {GridKind::Cartesian, kAny, kEveryGeometry, DATA_CODE_GREY_SIGNED, RendererClass::Cartesian52},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry0, DATA_CODE_GREY,
     RendererClass::Geometry0Grey},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry0, DATA_CODE_GREY_COLOR,
     RendererClass::Geometry0Color},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry0, DATA_CODE_GREY_SIGNED,
     RendererClass::Geometry0Signed},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry14, DATA_CODE_GREY,
     RendererClass::Geometry14Grey},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry14, DATA_CODE_GREY_COLOR,
     RendererClass::Geometry14Color},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry14, DATA_CODE_GREY_SIGNED,
     RendererClass::Geometry14Signed},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry23, DATA_CODE_GREY,
     RendererClass::Geometry23Grey},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry23, DATA_CODE_GREY_COLOR,
     RendererClass::Geometry23Color},
    {GridKind::Acquisition, SAMPLING_MAPPED_EACH, kGeometry23, DATA_CODE_GREY_SIGNED,
     RendererClass::Geometry23Signed},
    {GridKind::Acquisition, SAMPLING_PRECOMPUTED, kGeometry0, kAny, RendererClass::Geometry0Map},
    {GridKind::Acquisition, SAMPLING_PRECOMPUTED, kGeometry14, kAny, RendererClass::Geometry14Map},
}};

int32_t CodeOrNone(double value)
{
    return TruncToInt32(value).value_or(RendererTable::kNoCode);
}

bool GeometryMatches(const Row& row, int32_t geometry)
{
    // Returning before the range test lets Cartesian rows accept codes outside 0..31 as well,
    // which the full mask alone could not express.
    if (row.Grid == GridKind::Cartesian) {
        return true;
    }
    // The range is tested before the shift, because shifting a 32-bit value by 32 or more is
    // undefined.
    return geometry >= 0 && geometry < 32 &&
           (row.GeometryMask & (1u << static_cast<uint32_t>(geometry))) != 0;
}

}  // namespace

uint32_t RendererTable::ReadKey(const ScanInfoBlock& header, RendererKey& key)
{
    // The flag must equal 0 or 1 exactly. NaN fails both comparisons and is refused like any other
    // value, with the key left untouched.
    const double grid = header.ReadDouble(INFO_GRID_FLAG);
    if (grid == 0.0) {
        key.Grid = GridKind::Cartesian;
    } else if (grid == 1.0) {
        key.Grid = GridKind::Acquisition;
    } else {
        return ERR_BAD_GEOMETRY_KIND;
    }
    // Words that are no int32 do not fail here; they become kNoCode, and the row search decides
    // whether that matters. Rows with kAny never look at the word.
    key.Sampling = CodeOrNone(header.ReadDouble(INFO_SAMPLING_KIND));
    key.Geometry = CodeOrNone(header.ReadDouble(INFO_GEOMETRY_CODE));
    key.DataCode = CodeOrNone(header.ReadDouble(INFO_DATA_CODE));
    return ERR_OK;
}

// The refusal narrows as the key matches more of a row: no row of the grid
// and sampling word, then none of the geometry, then none of the data code.
uint32_t RendererTable::FindRow(const RendererKey& key, size_t& row)
{
    uint32_t answer = ERR_BAD_GEOMETRY_KIND;
    for (size_t index = 0; index < kRows.size(); ++index) {
        const Row& candidate = kRows[index];
        if (candidate.Grid != key.Grid ||
            (candidate.Sampling != kAny && candidate.Sampling != key.Sampling)) {
            continue;
        }
        if (!GeometryMatches(candidate, key.Geometry)) {
            // Only the weakest refusal is raised, so a later geometry mismatch cannot hide a data
            // code mismatch. For mapped-each sampling, geometry 1 and an unlisted data code, the
            // geometry 0 rows set ERR_UNKNOWN_GEOMETRY, the rows for 1 and 4 set
            // ERR_BAD_RENDER_MODE, and those for 2 and 3 leave it.
            if (answer == ERR_BAD_GEOMETRY_KIND) {
                answer = ERR_UNKNOWN_GEOMETRY;
            }
            continue;
        }
        if (candidate.DataCode != kAny && candidate.DataCode != key.DataCode) {
            answer = ERR_BAD_RENDER_MODE;
            continue;
        }
        // The caller's row is written only on a match and keeps its old value on refusal.
        row = index;
        return ERR_OK;
    }
    return answer;
}

uint32_t RendererTable::Check(const ScanInfoBlock& header)
{
    RendererKey key;
    const uint32_t status = ReadKey(header, key);
    if (status != ERR_OK) {
        return status;
    }
    size_t row = 0;
    return FindRow(key, row);
}

RendererClass RendererTable::ClassOfRow(size_t row)
{
    // The index is not checked, so pass only one that FindRow stored along with ERR_OK.
    return kRows[row].Class;
}

}  // namespace quadrel
