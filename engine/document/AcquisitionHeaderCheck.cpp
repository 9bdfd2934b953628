#include "engine/document/AcquisitionHeaderCheck.h"

#include <optional>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

std::optional<int32_t> Count(const ScanInfoBlock& header, size_t offset)
{
    const std::optional<int32_t> count = TruncToInt32(header.ReadDouble(offset));
    if (!count || *count < kMinAcquisitionCount || *count > kMaxAcquisitionCount) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

uint32_t CheckAcquisitionHeader(const ScanInfoBlock& header, const AcquisitionBuffers& buffers)
{
    const std::optional<int32_t> lines = Count(header, INFO_LINE_COUNT);
    const std::optional<int32_t> frames = Count(header, INFO_FRAME_COUNT);
    const std::optional<int32_t> samples = Count(header, INFO_SAMPLES_PER_LINE);
    const std::optional<int32_t> stride = TruncToInt32(header.ReadDouble(INFO_SLICE_BYTES));
    const std::optional<int32_t> voxelBytes = TruncToInt32(header.ReadDouble(INFO_VOXEL_COUNT));
    if (!lines || !frames || !samples || !stride || !voxelBytes) {
        return ERR_BAD_SIZE;
    }
    const int64_t frameBytes = int64_t{*lines} * *samples;
    if (*stride < frameBytes) {
        return ERR_BAD_SIZE;
    }
    const int64_t needed = int64_t{*frames - 1} * *stride + frameBytes;
    if (*voxelBytes < needed) {
        return ERR_BAD_SIZE;
    }
    for (const size_t known : buffers.KnownVoxelBytes) {
        if (known != 0 && static_cast<uint64_t>(*voxelBytes) > known) {
            return ERR_BAD_SIZE;
        }
    }
    if (buffers.LineAngleEntries == 0 || buffers.FrameAngleEntries == 0) {
        return ERR_NULL_OBJECT;
    }
    if (buffers.LineAngleEntries < static_cast<size_t>(*lines) ||
        buffers.FrameAngleEntries < static_cast<size_t>(*frames)) {
        return ERR_BAD_SIZE;
    }
    return ERR_OK;
}

}  // namespace quadrel
