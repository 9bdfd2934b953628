#pragma once
// The model axes of a reference plane, which the slices move along and the
// flips turn about. The engine's per-plane axis table
// (engine/maths/ViewMatrix.h) is the one source: a volume on a Cartesian grid
// slices planes 0, 1, 2 along z, x, y, a volume in acquisition coordinates
// along y, x, z.

#include <cstddef>
#include <cstdint>

#include "engine/maths/ViewMatrix.h"

namespace sweepcast {

// The engine sub-code of model axis 0, 1 or 2 (ECC_AXIS_X.._Z).
[[nodiscard]] constexpr uint32_t AxisSubCode(int32_t axis)
{
    return static_cast<uint32_t>(axis) * 0x10u;
}

// Reference plane 0, 1 or 2 by the volume's grid: its slice axis and the axes
// along its image columns (first) and rows (second).
[[nodiscard]] constexpr quadrel::PlaneAxes ReferencePlaneAxes(int32_t plane, bool acquisitionGrid)
{
    const auto& table = acquisitionGrid ? quadrel::kAcquisitionPlaneAxes : quadrel::kCartesianPlaneAxes;
    return table[static_cast<size_t>(plane)];
}

// The ECM_TRANSLATE_VIEW sub-code that moves reference plane 0, 1 or 2 across
// itself.
[[nodiscard]] constexpr uint32_t SliceAxisSubCode(int32_t plane, bool acquisitionGrid)
{
    return AxisSubCode(ReferencePlaneAxes(plane, acquisitionGrid).slice);
}

}  // namespace sweepcast
