/*
 * Carries one voxel buffer, lent by a caller for writing or owned after a read. voxels_ is the
 * view that Write and Voxels use in both cases, while owned_ is storage that Read alone fills.
 */
#include "engine/files/qdr/QdrVoxelChunk.h"

#include <optional>
#include <utility>

#include "engine/document/BoundedReader.h"
#include "engine/files/AtomicFileWriter.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

QdrVoxelChunk::QdrVoxelChunk(uint32_t tag) : QdrChunk(tag) {}

void QdrVoxelChunk::Lend(std::span<const uint8_t> voxels)
{
    owned_.clear();
    voxels_ = voxels;
}

std::span<const uint8_t> QdrVoxelChunk::Voxels() const
{
    return voxels_;
}

std::vector<uint8_t> QdrVoxelChunk::TakeVoxels()
{
    // The view is dropped first, as its storage leaves with the returned vector. After Lend the
    // result is empty.
    voxels_ = {};
    return std::exchange(owned_, {});
}

uint32_t QdrVoxelChunk::Write(AtomicFileWriter& file) const
{
    const bool written =
        file.WriteF64(static_cast<double>(voxels_.size())) && file.Write(voxels_);
    return written ? ERR_OK : ERR_IO;
}

uint32_t QdrVoxelChunk::Read(BoundedReader& reader)
{
    const std::optional<double> stored = reader.ReadF64();
    if (!stored) {
        return ERR_LOAD_FAILED;
    }
    const std::optional<int32_t> count = TruncToInt32(*stored);
    // Compared with the bytes left before allocating, so a false count cannot claim memory.
    if (!count || *count < 0 || static_cast<uint64_t>(*count) > reader.Remaining()) {
        return ERR_LOAD_FAILED;
    }
    std::vector<uint8_t> voxels(static_cast<size_t>(*count));
    if (!reader.Read(voxels)) {
        return ERR_LOAD_FAILED;
    }
    owned_ = std::move(voxels);
    voxels_ = owned_;
    return ERR_OK;
}

}  // namespace quadrel
