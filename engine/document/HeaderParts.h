#pragma once
// What a road holds a volume header to beside the header itself, and whether
// parts it does not hold yet may still come.

#include <array>
#include <cstdint>
#include <span>

namespace quadrel {

struct HeaderParts {
    // Every entry of the line-angle and the frame-angle table; empty for a
    // table not held.
    std::span<const double> LineAngles;
    std::span<const double> FrameAngles;
    // Bytes voxel buffers 1, 2 and 3 hold (owned, or as their caller
    // guaranteed); 0 for a buffer not held.
    std::array<uint64_t, 3> VoxelBytes{};
};

enum class HeaderScope : uint8_t {
    // The header as a message or an import offers it: a part not held yet
    // may still come, so only the parts held are checked (ECM_SET_SCAN_INFO,
    // ECM_SET_ANGLE_TABLE, ECM_IMPORT_VOLUME and their virtual-scan forms).
    Offered,
    // The header of a volume that is to be shown or written: every part it
    // needs must be held (the loads, the preparations, the saves, the
    // export and the second engine's hand-over).
    Whole,
};

}  // namespace quadrel
