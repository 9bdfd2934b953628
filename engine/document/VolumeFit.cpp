/*
 * Compares a header's numbers with the buffers and angle tables a document holds and returns the
 * first mismatch as an error code. The checks go from the header alone to the voxel buffers and
 * then to the angle tables, so later steps can rely on earlier ones. Neither argument is changed.
 */
#include "engine/document/VolumeFit.h"

#include <optional>

#include "engine/document/AcquisitionHeaderCheck.h"
#include "engine/document/VolumeDocument.h"
#include "engine/document/VoxelLayout.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

uint32_t VolumeFit::Check(const ScanInfoBlock& header, const VolumeDocument& document)
{
    const double grid = header.ReadDouble(INFO_GRID_FLAG);
    if (grid != 0.0 && grid != 1.0) {
        return ERR_BAD_GEOMETRY_KIND;
    }
    // The header's own numbers first: a document without a volume answers
    // 1110 whatever its buffers.
    if (VoxelLayout::Check(header, VoxelLayout::DeclaredVoxelBytes(header)) != ERR_OK) {
        return ERR_BAD_SIZE;
    }
    const std::optional<int32_t> dataCode = TruncToInt32(header.ReadDouble(INFO_DATA_CODE));
    const int32_t buffers = dataCode ? VoxelLayout::BuffersOfDataCode(*dataCode) : 0;
    // A data code that does not convert and one that is unknown both arrive here as 0 buffers.
    if (buffers == 0) {
        return ERR_BAD_RENDER_MODE;
    }
    AcquisitionBuffers known;
    for (int32_t number = 1; number <= buffers; ++number) {
        const uint64_t bytes = document.VoxelBytes(number);
        if (bytes == 0) {
            return ERR_NULL_OBJECT;
        }
        // The layout check asks for equality, so a buffer larger than the declared voxel count is
        // refused just like a smaller one.
        if (VoxelLayout::Check(header, bytes) != ERR_OK) {
            return ERR_BAD_SIZE;
        }
        known.KnownVoxelBytes[static_cast<size_t>(number - 1)] = static_cast<size_t>(bytes);
    }
    if (grid == 0.0) {
        return ERR_OK;
    }
    known.LineAngleEntries = document.GetAngleTableSize(VolumeDocument::LineAngleTable);
    known.FrameAngleEntries = document.GetAngleTableSize(VolumeDocument::FrameAngleTable);
    return CheckAcquisitionHeader(header, known);
}

}  // namespace quadrel
