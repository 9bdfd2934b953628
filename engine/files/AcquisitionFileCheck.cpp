/*
 * Judges a loaded volume by its header and angle tables and answers a status code, changing
 * nothing. Check tests both tables first, but only under grid flag 1.0, then passes the header and
 * the counted line angles to CheckHeader, which also works on its own. The extent bound there
 * comes from LargestExtent, fed with the header's own sizes.
 */
#include "engine/files/AcquisitionFileCheck.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/document/RendererHeaderFields.h"
#include "engine/document/VolumeDocument.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// Room for the truncations of the conversion, in voxels.
constexpr double kExtentSlack = 1.0;

// The entries of `table` that the header's count at `countOffset` names;
// none when that count is no number from 0 up or the table is shorter.
std::optional<std::span<const double>> CountedEntries(const ScanInfoBlock& header,
                                                      std::span<const double> table,
                                                      size_t countOffset)
{
    const std::optional<int32_t> count = TruncToInt32(header.ReadDouble(countOffset));
    if (!count || *count < 0 || table.size() < static_cast<size_t>(*count)) {
        return std::nullopt;
    }
    return table.first(static_cast<size_t>(*count));
}

bool RadiusInBounds(double radius)
{
    // Written as two positive comparisons so that a NaN fails both and is refused along with
    // infinity.
    return radius >= 0.0 && radius <= AcquisitionFileCheck::kMaxRadius;
}

}  // namespace

double AcquisitionFileCheck::LargestExtent(double samples, double lines, double frames,
                                           double radius1, double radius2, double lineSpan)
{
    // With 500 samples and radii 40 and 10 the chord is 2 (500 + 50) = 1100 and the depth 500 +
    // 100 = 600, so 1100 wins unless the line span or a count is larger.
    const double radii = std::fabs(radius1) + std::fabs(radius2);
    return std::max(
        {2.0 * (samples + radii), samples + 2.0 * radii, std::fabs(lineSpan), lines, frames});
}

uint32_t AcquisitionFileCheck::CheckAngleTable(std::span<const double> table)
{
    // The order test cannot replace this one: 0, 1, infinity is rising, and a table of a single
    // NaN has no pair to compare.
    if (!std::all_of(table.begin(), table.end(),
                     [](double value) { return std::isfinite(value); })) {
        return ERR_LOAD_FAILED;
    }
    const auto rising = [](double before, double after) { return after > before; };
    const auto falling = [](double before, double after) { return after < before; };
    // Each search looks for the first neighbouring pair that breaks its direction. Equal
    // neighbours break both, so 30, 0, 0 fails, while a table of no or one entry passes.
    const bool inOrder =
        std::adjacent_find(table.begin(), table.end(), std::not_fn(rising)) == table.end() ||
        std::adjacent_find(table.begin(), table.end(), std::not_fn(falling)) == table.end();
    return inOrder ? ERR_OK : ERR_LOAD_FAILED;
}

std::span<const double> AcquisitionFileCheck::CountedLineAngles(const ScanInfoBlock& header,
                                                                std::span<const double> table)
{
    return CountedEntries(header, table, INFO_LINE_COUNT).value_or(std::span<const double>());
}

uint32_t AcquisitionFileCheck::CheckHeader(const ScanInfoBlock& header,
                                           std::span<const double> lineAngles)
{
    // Only 0.0 and 1.0 name a grid the renderer factory has a class for, as
    // the file readers hold it.
    const double grid = header.ReadDouble(INFO_GRID_FLAG);
    // A NaN flag differs from both numbers and is refused here too.
    if (grid != 0.0 && grid != 1.0) {
        return ERR_BAD_GEOMETRY_KIND;
    }
    if (grid != 1.0) {
        return ERR_OK;
    }
    // Which radius lands in which variable has no effect, since LargestExtent uses only their sum.
    const double radius1 = header.ReadDouble(kHeaderRadius1);
    const double radius2 = header.ReadDouble(kHeaderRadius0);
    if (!RadiusInBounds(radius1) || !RadiusInBounds(radius2)) {
        return ERR_BAD_SIZE;
    }
    const double lineSpan = lineAngles.empty() ? 0.0 : lineAngles.back() - lineAngles.front();
    // kMaxExtent must stay the first argument: std::min keeps it when the computed bound is a NaN,
    // as from a NaN sample count. A NaN bound would let every finite extent pass.
    const double largest = std::min(
        kMaxExtent,
        LargestExtent(header.ReadDouble(INFO_SAMPLES_PER_LINE), header.ReadDouble(INFO_LINE_COUNT),
                      header.ReadDouble(INFO_FRAME_COUNT), radius1, radius2, lineSpan));
    for (const size_t offset : {INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z}) {
        const double extent = header.ReadDouble(offset);
        if (!std::isfinite(extent) || extent > largest + kExtentSlack) {
            return ERR_BAD_SIZE;
        }
    }
    return ERR_OK;
}

uint32_t AcquisitionFileCheck::Check(const VolumeDocument& document)
{
    const ScanInfoBlock& header = document.ScanInfo();
    const std::span<const double> lineTable = document.AngleEntries(VolumeDocument::LineAngleTable);
    if (header.ReadDouble(INFO_GRID_FLAG) == 1.0) {
        const std::optional<std::span<const double>> lines =
            CountedEntries(header, lineTable, INFO_LINE_COUNT);
        const std::optional<std::span<const double>> frames = CountedEntries(
            header, document.AngleEntries(VolumeDocument::FrameAngleTable), INFO_FRAME_COUNT);
        // The optional keeps a count of zero, which passes, apart from a bad count or short table,
        // which fails; CountedLineAngles answers empty for both.
        if (!lines || !frames || CheckAngleTable(*lines) != ERR_OK ||
            CheckAngleTable(*frames) != ERR_OK) {
            return ERR_LOAD_FAILED;
        }
    }
    return CheckHeader(header, CountedLineAngles(header, lineTable));
}

}  // namespace quadrel
