#pragma once
// Whether a voxel buffer of a given size holds the volume its header
// describes: the row length, rows per slice and slices of the grid (header
// offsets 248, 256, 264 for a Cartesian grid; 480, 472, 464 for an
// acquisition grid), the bytes of one slice (11104) and the voxel count
// (11144). Renderers step through the buffer by these numbers, so a header
// whose numbers overrun its voxels is refused before anything uses them: by
// the .qdr reader and writer, and by every renderer preparation.

#include <cstdint>

#include "engine/document/InfoBlock.h"

namespace quadrel {

class VoxelLayout {
public:
    // ERR_OK when the grid flag is exactly 0.0 or 1.0, the voxel count
    // equals `voxelBytes`, every extent, the slice bytes and the voxel count
    // are whole numbers of at least 1, a slice holds at least row x rows
    // bytes and slices x slice bytes fit the voxels; ERR_BAD_SIZE otherwise.
    // A fraction in a size field is a damaged header, not a size to round.
    [[nodiscard]] static uint32_t Check(const ScanInfoBlock& header, uint64_t voxelBytes);

    // Voxel buffers a data code fills: 1 for grey (50), 2 for grey and
    // colour (51), 3 for grey and signed colour (52); 0 for any other code.
    [[nodiscard]] static int32_t BuffersOfDataCode(int32_t dataCode);

    // The header's voxel count (11144) when it is a whole number of at
    // least 1 that an int32 holds; 0 otherwise.
    [[nodiscard]] static uint64_t DeclaredVoxelBytes(const ScanInfoBlock& header);
};

}  // namespace quadrel
