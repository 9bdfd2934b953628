#pragma once
// The view-matrix contract shared by the view geometry and every renderer.
//
// A ViewMatrix is 16 doubles, row by row, mapping view coordinates (a, b, c, 1)
// (image column, view row, ray step) to model voxel coordinates: rows 0, 1, 2
// give X, Y, Z; row 3 is not used. The views are the section planes 70, 71, 72
// and the 3D view 73. The header's grid flag picks the axis convention: 0.0 is
// a volume on a Cartesian grid, any other value a volume in acquisition
// coordinates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quadrel {

using ViewMatrix = std::array<double, 16>;
static_assert(sizeof(ViewMatrix) == 128, "a view matrix is 16 packed doubles");

inline constexpr int32_t kPlaneA = 70;
inline constexpr int32_t kPlaneB = 71;
inline constexpr int32_t kPlaneC = 72;
inline constexpr int32_t kVolumeView = 73;

inline constexpr int32_t kAxisX = 0;
inline constexpr int32_t kAxisY = 1;
inline constexpr int32_t kAxisZ = 2;

// The model axis a section plane cuts across, and the model axes along its image columns
// (first) and view rows (second).
struct PlaneAxes {
    int32_t slice;
    int32_t first;
    int32_t second;
};

inline constexpr std::array<PlaneAxes, 3> kCartesianPlaneAxes = {{
    {kAxisZ, kAxisX, kAxisY},  // 70
    {kAxisX, kAxisZ, kAxisY},  // 71
    {kAxisY, kAxisX, kAxisZ},  // 72
}};

inline constexpr std::array<PlaneAxes, 3> kAcquisitionPlaneAxes = {{
    {kAxisY, kAxisX, kAxisZ},  // 70
    {kAxisX, kAxisY, kAxisZ},  // 71
    {kAxisZ, kAxisX, kAxisY},  // 72
}};

// The axes of plane 70, 71 or 72; empty for any other code.
constexpr std::optional<PlaneAxes> AxesOfPlane(int32_t planeCode, bool acquisition)
{
    if (planeCode < kPlaneA || planeCode > kPlaneC) {
        return std::nullopt;
    }
    const auto index = static_cast<size_t>(planeCode - kPlaneA);
    return acquisition ? kAcquisitionPlaneAxes[index] : kCartesianPlaneAxes[index];
}

// The centre of a view side of clampedSize pixels, (size - 1) / 2 in view units; the slice
// centre of a plane is the one of its clamped width.
constexpr double SliceCentre(int32_t clampedSize)
{
    return (static_cast<double>(clampedSize) - 1.0) * 0.5;
}

// The centre offset c of a view of clamped width x height pixels; a view matrix build ends
// with a translation by -c. Empty for a code outside 70-73.
constexpr std::optional<std::array<double, 3>> CentreOffsets(int32_t viewCode, bool acquisition,
                                                            int32_t clampedWidth,
                                                            int32_t clampedHeight)
{
    const double a = SliceCentre(clampedWidth);
    const double b = SliceCentre(clampedHeight);
    switch (viewCode) {
    case kPlaneA:
        return acquisition ? std::array<double, 3>{a, a, b} : std::array<double, 3>{a, b, a};
    case kPlaneB:
        return std::array<double, 3>{a, a, b};
    case kPlaneC:
        return acquisition ? std::array<double, 3>{a, b, a} : std::array<double, 3>{a, b, b};
    case kVolumeView:
        return std::array<double, 3>{a, b, b};
    default:
        return std::nullopt;
    }
}

}  // namespace quadrel
