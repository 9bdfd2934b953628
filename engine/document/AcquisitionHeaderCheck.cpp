/*
 * Decides whether the numbers in a scan header agree with each other and with the line and frame
 * angle tables that come with it. The sizes and the placement are tested first, because the later
 * steps convert header values to integers without testing them again. Then each table is cut to
 * its count and must run in one direction. Last, the volume's extents are held against a bound
 * worked out from the scan itself. The scope decides whether a missing or short table is an error
 * or is passed over.
 */
#include "engine/document/AcquisitionHeaderCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <span>

#include "engine/document/RendererHeaderFields.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// Room for the truncations of the scan geometry conversion, in voxels.
constexpr double kExtentSlack = 1.0;

constexpr std::array<size_t, 3> kExtents{INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z};

// Nothing comes back for a value that does not convert to an int32 or lies outside the allowed
// counts, so callers need only test for presence.
std::optional<int32_t> Count(const ScanInfoBlock& header, size_t offset)
{
    const std::optional<int32_t> count = TruncToInt32(header.ReadDouble(offset));
    if (!count || *count < AcquisitionHeaderCheck::kMinCount ||
        *count > AcquisitionHeaderCheck::kMaxCount) {
        return std::nullopt;
    }
    return count;
}

// Counts, stride and voxel count.
bool SizesHoldTogether(const ScanInfoBlock& header)
{
    const std::optional<int32_t> lines = Count(header, INFO_LINE_COUNT);
    const std::optional<int32_t> frames = Count(header, INFO_FRAME_COUNT);
    const std::optional<int32_t> samples = Count(header, INFO_SAMPLES_PER_LINE);
    const std::optional<int32_t> stride = TruncToInt32(header.ReadDouble(INFO_SLICE_BYTES));
    const std::optional<int32_t> voxelBytes = TruncToInt32(header.ReadDouble(INFO_VOXEL_COUNT));
    if (!lines || !frames || !samples || !stride || !voxelBytes) {
        return false;
    }
    // Calculated in 64 bits, as the product of two counts may not fit in 32.
    const int64_t frameBytes = int64_t{*lines} * *samples;
    // The last frame needs no padding up to the stride. With 4 lines of 8 samples, a stride of 40
    // and 3 frames, the volume must hold at least 2 * 40 + 32 = 112 bytes.
    return *stride >= frameBytes && *voxelBytes >= int64_t{*frames - 1} * *stride + frameBytes;
}

bool RadiusInBounds(double radius)
{
    // The limit itself is already too large, and NaN fails because the comparison is false.
    return std::fabs(radius) < AcquisitionHeaderCheck::kLargestRadius;
}

// Extents, radii and the slice offset's z range.
bool PlacementInBounds(const ScanInfoBlock& header)
{
    for (const size_t offset : kExtents) {
        const double extent = header.ReadDouble(offset);
        // Negated so that a NaN extent, for which both comparisons are false, is refused as well.
        if (!(extent >= 1.0 && extent <= AcquisitionHeaderCheck::kLargestExtent)) {
            return false;
        }
    }
    if (!RadiusInBounds(header.ReadDouble(kHeaderRadius0)) ||
        !RadiusInBounds(header.ReadDouble(kHeaderRadius1))) {
        return false;
    }
    // The loop above has already refused NaN and anything below 1 for this extent, so the cast
    // gets a usable number.
    const auto depth = static_cast<int32_t>(header.ReadDouble(INFO_EXTENT_Z));
    return AcquisitionDepthRange(static_cast<float>(header.ReadDouble(kHeaderSliceOffset)), depth)
        .has_value();
}

// Every entry finite, and each one beyond the one before in a single
// direction.
bool FiniteAndInOrder(std::span<const double> table)
{
    // Needed besides the order test: a table ending in infinity would still count as rising.
    if (!std::all_of(table.begin(), table.end(),
                     [](double value) { return std::isfinite(value); })) {
        return false;
    }
    const auto rising = [](double before, double after) { return after > before; };
    const auto falling = [](double before, double after) { return after < before; };
    // Each search looks for the first neighbouring pair that breaks its direction, and finding
    // none in one of them is enough. Equal neighbours break both, so 0, 1, 1 is refused, while a
    // single entry passes.
    return std::adjacent_find(table.begin(), table.end(), std::not_fn(rising)) == table.end() ||
           std::adjacent_find(table.begin(), table.end(), std::not_fn(falling)) == table.end();
}

// One angle table against its count: the counted entries, or the refusal in
// `status` (ERR_OK and nothing when an offered header may still get the
// table).
std::optional<std::span<const double>> CountedEntries(std::span<const double> table, int32_t count,
                                                      HeaderScope scope, uint32_t& status)
{
    status = ERR_OK;
    // A table longer than its count is accepted and the surplus entries are ignored.
    if (table.size() >= static_cast<size_t>(count)) {
        return table.first(static_cast<size_t>(count));
    }
    // With a count of 5, a table of 3 entries is ERR_BAD_SIZE and an empty one ERR_NULL_OBJECT. In
    // the other scope both simply yield nothing.
    if (scope == HeaderScope::Whole) {
        status = table.empty() ? ERR_NULL_OBJECT : ERR_BAD_SIZE;
    }
    return std::nullopt;
}

}  // namespace

// Takes the largest of several measures of the scan, capped at kLargestExtent. For 100 samples, 50
// lines, 60 frames, radii of 10 and -5 and a line span of 200, the radii add up to 15 and the
// result is 2 * (100 + 15) = 230.
double AcquisitionHeaderCheck::LargestExtent(double samples, double lines, double frames,
                                             double radius1, double radius2, double lineSpan)
{
    const double radii = std::fabs(radius1) + std::fabs(radius2);
    return std::min(kLargestExtent, std::max({2.0 * (samples + radii), samples + 2.0 * radii,
                                              std::fabs(lineSpan), lines, frames}));
}

uint32_t AcquisitionHeaderCheck::Check(const ScanInfoBlock& header, const HeaderParts& parts,
                                       HeaderScope scope)
{
    // Must stay first: the casts of the two counts below rely on Count having accepted them.
    if (!SizesHoldTogether(header) || !PlacementInBounds(header)) {
        return ERR_BAD_SIZE;
    }
    uint32_t lineStatus = ERR_OK;
    uint32_t frameStatus = ERR_OK;
    const auto lineCount = static_cast<int32_t>(header.ReadDouble(INFO_LINE_COUNT));
    const auto frameCount = static_cast<int32_t>(header.ReadDouble(INFO_FRAME_COUNT));
    const std::optional<std::span<const double>> lines =
        CountedEntries(parts.LineAngles, lineCount, scope, lineStatus);
    const std::optional<std::span<const double>> frames =
        CountedEntries(parts.FrameAngles, frameCount, scope, frameStatus);
    if (lineStatus != ERR_OK || frameStatus != ERR_OK) {
        // If both tables are refused, the line table's error is the one reported.
        return lineStatus != ERR_OK ? lineStatus : frameStatus;
    }
    if ((lines && !FiniteAndInOrder(*lines)) || (frames && !FiniteAndInOrder(*frames))) {
        return ERR_LOAD_FAILED;
    }
    // The bound below needs the span of the line angles, so without that table the check ends
    // here. A missing frame table does not stop it.
    if (!lines) {
        return ERR_OK;
    }
    const double largest =
        LargestExtent(header.ReadDouble(INFO_SAMPLES_PER_LINE), lineCount, frameCount,
                      header.ReadDouble(kHeaderRadius1), header.ReadDouble(kHeaderRadius0),
                      lines->back() - lines->front());
    for (const size_t offset : kExtents) {
        // With a bound of 230, an extent of 231 still passes and anything above it is refused.
        if (header.ReadDouble(offset) > largest + kExtentSlack) {
            return ERR_BAD_SIZE;
        }
    }
    return ERR_OK;
}

}  // namespace quadrel
