#pragma once
// Whether a voxel buffer of a given size holds the volume its header
// describes: the row length, rows per slice and slices of the grid (header
// offsets 248, 256, 264 for a Cartesian grid; 480, 472, 464 for an
// acquisition grid), the bytes of one slice (11104) and the voxel count
// (11144). Renderers step through the buffer by these numbers, so a file
// whose numbers overrun its voxels is refused before anything uses them.

#include <cstdint>

#include "engine/document/InfoBlock.h"

namespace quadrel {

class VoxelLayout {
public:
    // ERR_OK when the grid flag is 0 or 1, the voxel count equals
    // `voxelBytes` and is at least 1, every extent is at least 1, a slice
    // holds at least row x rows bytes and slices x slice bytes fit the
    // voxels; ERR_BAD_SIZE otherwise.
    [[nodiscard]] static uint32_t Check(const ScanInfoBlock& header, uint64_t voxelBytes);
};

}  // namespace quadrel
