#pragma once
// Where the axis-walk renderers' grey loops differ from the plain Cartesian grey
// loops (CartesianModeTraits), row by row of the mode table, and the values that
// differ for every mode. The plain loops cast only the rows and columns of the
// render box, take every ray z0 .. z1, interpolate every sample and start mode 0
// coarse. The same casters run both; these rows are what the axis variant reads.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render/CartesianModeTraits.h"

namespace quadrel {

struct CartesianAxisRow {
    // The ray takes z1 too (z0 .. z1); otherwise it stops at z1 - 1.
    bool farStep;
    // Every row and column of the 3D images is cast; otherwise the last view row
    // (image line 0) and the last column are not, and read 0.
    bool wholeImage;
    // The render box's rows and columns bound the cast (outside pixels 0); otherwise
    // every row and column is cast and only the box's depth range applies.
    bool boxBounds;
};

namespace cartesian_axis_traits {

// farStep, wholeImage, boxBounds; one row per mode 0-17, in the order of
// kCartesianModeTraits.
inline constexpr std::array<CartesianAxisRow, 18> kRows = {{
    {true, false, true},     // 0 composite: z0..z1, one row and column short, box applies
    {false, false, false},   // 1 maximum: z0..z1-1, one row and column short
    {false, false, false},   // 2 smallest positive: z0..z1-1, one short
    {false, true, false},    // 3 sum: z0..z1-1, whole image
    {true, false, false},    // 4 attenuated: z0..z1, one short
    {false, false, false},   // 5 maximum and extra composite: z0..z1-1, one short
    {false, false, false},   // 6 maximum and smallest: z0..z1-1, one short
    {false, true, false},    // 7 maximum and sum: z0..z1-1, whole image
    {false, false, false},   // 8 smallest and extra composite: z0..z1-1, one short
    {false, false, false},   // 9 as 6
    {false, true, false},    // 10 smallest and sum: z0..z1-1, whole image
    {false, true, false},    // 11 sum and extra composite: z0..z1-1, whole image
    {false, true, false},    // 12 as 7
    {false, true, false},    // 13 as 10
    {false, false, false},   // 14 as 5
    {false, false, false},   // 15 as 8
    {false, true, false},    // 16 as 11
    {true, false, false},    // 17 extra composite and attenuated: z0..z1, one short
}};

}  // namespace cartesian_axis_traits

inline constexpr const std::array<CartesianAxisRow, 18>& kCartesianAxisRows =
    cartesian_axis_traits::kRows;

// Mode 0 (and, in the two-channel loops, modes 25-29) ends a preview ray once both
// transmittances are at or below this level; full quality ends them at 0.
inline constexpr int32_t kAxisGreyPreviewStop = 100;
inline constexpr int32_t kAxisColorPreviewStop = 105;

// The depth attenuation table of an axis-walk loop has
// trunc(sqrt((z1 - z0 + 1)^2 + ny^2 + nx^2)) entries (the plain loops: z1 - z0).
inline constexpr int64_t kAxisAttenuationDepthExtra = 1;

}  // namespace quadrel
