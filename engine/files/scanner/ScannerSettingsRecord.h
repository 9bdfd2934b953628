#pragma once
// The stored view state of a scanner file (tag (0xF000, 1)): a record of at
// least 524 bytes whose fields become the user block's view values (window,
// zoom, render mode, preset, orientation, ...), and, for format versions
// 0x10 and above, the first view's rotation matrix, its quaternion and the
// offset vector, with the volume turned as the record says.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quadrel {

class VolumeDocument;

class ScannerSettingsRecord {
public:
    // Records shorter than this are skipped.
    static constexpr size_t MinimumBytes = 524;
    // The view-state marker the record leaves at user block offset 368.
    static constexpr double StoredViewMarker = 130.0;

    // Applies `record` to the document (its user block, offset vector and,
    // when the record says so, the order of slices and rows in the voxel
    // buffers). ERR_OK, also for a record under 524 bytes (nothing is
    // applied); ERR_LOAD_FAILED when a voxel buffer to be turned does not
    // hold D1 x D2 x D3 voxels.
    [[nodiscard]] static uint32_t Apply(std::span<const uint8_t> record, VolumeDocument& document);

    // The unit quaternion (w, x, y, z) of the rotation `m` (rows of three),
    // by the trace when m00 + m11 + m22 + 1 is above 1e-12, else by the
    // largest diagonal element (ties to m00, then m11). The identity
    // (1, 0, 0, 0) when the trace or the divisor is not finite or not above
    // 1e-12.
    [[nodiscard]] static std::array<double, 4> QuaternionOf(
        const std::array<std::array<double, 3>, 3>& m);
};

}  // namespace quadrel
