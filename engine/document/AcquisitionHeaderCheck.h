#pragma once
// The check an acquisition-grid header must pass before a renderer is made
// for it: the renderers' mappings fetch up to one frame stride, one line and
// one sample beyond a position, and read both angle tables by the header's
// counts, so the counts, the stride and the volume size must hold together
// and fit the buffers and tables the engine has.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/document/InfoBlock.h"

namespace quadrel {

// Largest line, frame and sample count of a scanner volume.
inline constexpr int32_t kMaxAcquisitionCount = 2047;
inline constexpr int32_t kMinAcquisitionCount = 2;

// What the engine knows of the voxels and tables beside the header.
struct AcquisitionBuffers {
    // Bytes of each voxel buffer the data code uses; 0 where the caller
    // handed the buffer over and so guarantees the header's size itself.
    std::array<size_t, 3> KnownVoxelBytes{};
    // Entries of the line-angle and frame-angle tables; 0 for a missing table.
    size_t LineAngleEntries = 0;
    size_t FrameAngleEntries = 0;
};

// 1 when: lines, frames and samples per line are kMinAcquisitionCount to
// kMaxAcquisitionCount; the frame stride holds a frame of lines x samples;
// the voxel byte count (+11144) holds frames - 1 strides and one more frame
// and fits every known buffer; each angle table holds its count. Otherwise
// ERR_BAD_SIZE, or ERR_NULL_OBJECT for a missing angle table. A header value
// that is not finite or leaves int32 is ERR_BAD_SIZE.
[[nodiscard]] uint32_t CheckAcquisitionHeader(const ScanInfoBlock& header,
                                              const AcquisitionBuffers& buffers);

}  // namespace quadrel
