#pragma once
// The scanned region the orientation view draws as a shell: its outline record
// read from the volume header and angle tables, the slice ranges and the point
// where the section planes cross, and the vertex grid of its inner and outer
// surfaces. Nothing here touches OpenGL.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/maths/VectorMath.h"

namespace quadrel {

// Largest line or frame count an acquisition header may carry.
inline constexpr int32_t kLargestOutlineCount = 2047;

enum class ShellKind : uint8_t {
    None,       // an acquisition volume of an unknown geometry code: nothing is drawn
    Geometry0,  // lines side by side along x, frames fanned about x
    Geometry1,  // lines fanned, frames fanned about an offset axis
    Geometry2,  // lines fanned, frames side by side along y
    Geometry3,  // lines and frames side by side
    Cartesian,  // a box
};

// The outline of the scanned region in header units. For the acquisition
// kinds, columns run over the line table (angles or x positions) and rows over
// the frames (angles or y positions); inner and outer are the two radii (or
// depths z0, z1); offset is geometry 1's frame-axis offset d.
struct ShellRecord {
    ShellKind kind = ShellKind::None;
    double columnFirst = 0.0;
    double columnLast = 0.0;
    double inner = 0.0;
    double outer = 0.0;
    double rowFirst = 0.0;
    double rowLast = 0.0;
    double offset = 0.0;
    // Cartesian: corner, three edge directions (rows) and their lengths.
    Vec3 corner{};
    std::array<Vec3, 3> directions{};
    Vec3 edges{};
    int32_t columns = 0;
    int32_t rows = 0;
};

struct SliceRanges {
    std::array<int32_t, 3> minima{0, 0, 0};
    std::array<int32_t, 3> maxima{1, 1, 1};
};

// Everything built from one header.
struct ShellOutline {
    ShellRecord record;
    SliceRanges ranges;
    Vec3 position{};       // where the section planes cross, header units
    Vec3 volumeCentre{};   // the centre handed to the view geometry
    Vec3 extents{};        // the Cartesian extents nx, ny, nz
    bool acquisition = false;
    double centreLineAngle = 0.0;  // geometry 1: the middle of the line table
};

// The centre entry of a table of count entries: the middle one for an odd
// count, the mean of the two middle ones for an even count (count >= 1).
[[nodiscard]] double CentreEntry(const double* table, int32_t count);

// Reads the header (SCAN_INFO_BLOCK_BYTES bytes) and the tables into outline.
// 1; 1108 for a null header or a table the geometry needs that is null; 1110 for
// a line, frame or sample count below 1 or above kLargestOutlineCount, or a
// value the checked conversion refuses. Outline is written only on success.
[[nodiscard]] uint32_t BuildShellOutline(const uint8_t* header, const double* lineAngles,
                                         const double* frameAngles, ShellOutline& outline);

// The vertex grid: row r holds record.columns points of the inner surface A,
// then record.columns points of the outer surface B. Lengths are multiplied by
// unitFactor, angles are not. Empty for ShellKind::None.
[[nodiscard]] std::vector<Vec3> BuildShellMesh(const ShellRecord& record, double unitFactor);

// The camera fit of a point set: centroid (mean) and radius (largest distance
// from it). A radius of 0 for an empty set.
struct ShellFit {
    Vec3 centroid{};
    double radius = 0.0;
};
[[nodiscard]] ShellFit FitShell(const std::vector<Vec3>& points);

}  // namespace quadrel
