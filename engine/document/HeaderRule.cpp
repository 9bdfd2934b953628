/*
 * Applies the header checks one after another and returns the first refusal, so their order
 * decides which code a header with several faults gets. The voxel byte count and the number of
 * buffers worked out early are compared with the held parts at the end, a step the offered scope
 * leaves out. PartsOf gathers those parts from a document for a caller to pass to Check.
 */
#include "engine/document/HeaderRule.h"

#include <optional>

#include "engine/document/AcquisitionHeaderCheck.h"
#include "engine/document/RendererHeaderFields.h"
#include "engine/document/RendererTable.h"
#include "engine/document/VolumeDocument.h"
#include "engine/document/VoxelLayout.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

bool HoldsInt32(const ScanInfoBlock& header, size_t offset)
{
    return TruncToInt32(header.ReadDouble(offset)).has_value();
}

}  // namespace

uint32_t HeaderRule::Check(const ScanInfoBlock& header, const HeaderParts& parts, HeaderScope scope)
{
    const double grid = header.ReadDouble(INFO_GRID_FLAG);
    // A NaN differs from both values and is refused here, so the later tests on grid have just two
    // cases to tell apart.
    if (grid != 0.0 && grid != 1.0) {
        return ERR_BAD_GEOMETRY_KIND;
    }
    const uint64_t voxelBytes = VoxelLayout::DeclaredVoxelBytes(header);
    if (VoxelLayout::Check(header, voxelBytes) != ERR_OK) {
        return ERR_BAD_SIZE;
    }
    const std::optional<int32_t> dataCode = TruncToInt32(header.ReadDouble(INFO_DATA_CODE));
    // A code that does not convert to int32 counts as zero buffers and gets the same refusal as an
    // unknown code.
    const int32_t buffers = dataCode ? VoxelLayout::BuffersOfDataCode(*dataCode) : 0;
    if (buffers == 0) {
        return ERR_BAD_RENDER_MODE;
    }
    uint32_t status = RendererTable::Check(header);
    if (status != ERR_OK) {
        return status;
    }
    if ((grid == 0.0 && !HoldsInt32(header, INFO_GEOMETRY_CODE)) ||
        !HoldsInt32(header, kHeaderAcquisitionCode)) {
        return ERR_OUT_OF_RANGE;
    }
    if (grid == 1.0) {
        status = AcquisitionHeaderCheck::Check(header, parts, scope);
        if (status != ERR_OK) {
            return status;
        }
    }
    if (scope == HeaderScope::Offered) {
        return ERR_OK;
    }
    // Buffers are numbered from 1, the array from 0. With two buffers, entries 0 and 1 are
    // examined and a held third one is ignored. The size must match exactly, so a larger buffer is
    // refused too.
    for (int32_t number = 1; number <= buffers; ++number) {
        const uint64_t held = parts.VoxelBytes[static_cast<size_t>(number - 1)];
        if (held == 0) {
            return ERR_NULL_OBJECT;
        }
        if (held != voxelBytes) {
            return ERR_BAD_SIZE;
        }
    }
    return ERR_OK;
}

// The angle tables are passed as spans, which own nothing, so the result is good only while their
// storage lives unchanged.
HeaderParts HeaderRule::PartsOf(const VolumeDocument& document)
{
    return {document.AngleEntries(VolumeDocument::LineAngleTable),
            document.AngleEntries(VolumeDocument::FrameAngleTable),
            {document.VoxelBytes(1), document.VoxelBytes(2), document.VoxelBytes(3)}};
}

}  // namespace quadrel
