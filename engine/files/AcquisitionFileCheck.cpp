#include "engine/files/AcquisitionFileCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <span>

#include "engine/document/RendererHeaderFields.h"
#include "engine/document/VolumeDocument.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

constexpr int32_t kLineAngleTable = 0;
constexpr int32_t kFrameAngleTable = 1;
// Room for the truncations of the conversion, in voxels.
constexpr double kExtentSlack = 1.0;

// The entries of table `index` that the header's count at `countOffset`
// names; none when that count is no number from 0 up or the table is shorter.
std::optional<std::span<const double>> CountedEntries(const VolumeDocument& document, int32_t index,
                                                      size_t countOffset)
{
    const std::optional<int32_t> count = TruncToInt32(document.ScanInfo().ReadDouble(countOffset));
    if (!count || *count < 0 || document.GetAngleTableSize(index) < static_cast<size_t>(*count)) {
        return std::nullopt;
    }
    if (*count == 0) {
        return std::span<const double>();
    }
    return std::span<const double>(document.GetAngleTable(index), static_cast<size_t>(*count));
}

// Every entry finite, and each one beyond the one before in a single
// direction.
bool FiniteAndInOrder(std::span<const double> table)
{
    if (!std::all_of(table.begin(), table.end(),
                     [](double value) { return std::isfinite(value); })) {
        return false;
    }
    const auto rising = [](double before, double after) { return after > before; };
    const auto falling = [](double before, double after) { return after < before; };
    return std::adjacent_find(table.begin(), table.end(), std::not_fn(rising)) == table.end() ||
           std::adjacent_find(table.begin(), table.end(), std::not_fn(falling)) == table.end();
}

}  // namespace

double AcquisitionFileCheck::LargestExtent(double samples, double lines, double frames,
                                           double radius1, double radius2, double lineSpan)
{
    const double radii = std::fabs(radius1) + std::fabs(radius2);
    return std::max(
        {2.0 * (samples + radii), samples + 2.0 * radii, std::fabs(lineSpan), lines, frames});
}

uint32_t AcquisitionFileCheck::Check(const VolumeDocument& document)
{
    const ScanInfoBlock& header = document.ScanInfo();
    if (header.ReadDouble(INFO_GRID_FLAG) != 1.0) {
        return ERR_OK;
    }
    const std::optional<std::span<const double>> lines =
        CountedEntries(document, kLineAngleTable, INFO_LINE_COUNT);
    const std::optional<std::span<const double>> frames =
        CountedEntries(document, kFrameAngleTable, INFO_FRAME_COUNT);
    if (!lines || !frames || !FiniteAndInOrder(*lines) || !FiniteAndInOrder(*frames)) {
        return ERR_LOAD_FAILED;
    }
    const double radius1 = header.ReadDouble(kHeaderRadius1);
    const double radius2 = header.ReadDouble(kHeaderRadius0);
    if (!std::isfinite(radius1) || !std::isfinite(radius2)) {
        return ERR_BAD_SIZE;
    }
    const double lineSpan = lines->empty() ? 0.0 : lines->back() - lines->front();
    const double largest =
        LargestExtent(header.ReadDouble(INFO_SAMPLES_PER_LINE), header.ReadDouble(INFO_LINE_COUNT),
                      header.ReadDouble(INFO_FRAME_COUNT), radius1, radius2, lineSpan);
    for (const size_t offset : {INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z}) {
        const double extent = header.ReadDouble(offset);
        if (!std::isfinite(extent) || extent > largest + kExtentSlack) {
            return ERR_BAD_SIZE;
        }
    }
    return ERR_OK;
}

}  // namespace quadrel
