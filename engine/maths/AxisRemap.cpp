/*
 * Translates second-engine view settings for the first engine: a constant table gives the rotation
 * axis and its sign, and a separate calculation rescales the zoom percent, with no state kept
 * between calls.
 */
#include "engine/maths/AxisRemap.h"

#include <array>

#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

constexpr MappedAxis Keep(int32_t axis)
{
    return MappedAxis{axis, false};
}

constexpr MappedAxis Negate(int32_t axis)
{
    return MappedAxis{axis, true};
}

using OrientationRow = std::array<MappedAxis, 6>;

// Per request axis 0, 1, 2: the row for grid flag 1, then the row for any
// other grid flag; columns are orientations 0 to 5.
constexpr std::array<std::array<OrientationRow, 2>, 3> kRemap{{
    {{{Keep(2), Keep(2), Keep(0), Negate(2), Negate(2), Negate(0)},
      {Keep(0), Keep(2), Keep(2), Keep(0), Keep(2), Keep(2)}}},
    {{{Negate(0), Keep(1), Keep(1), Negate(0), Keep(1), Keep(1)},
      {Keep(1), Keep(1), Keep(0), Negate(1), Negate(1), Negate(0)}}},
    {{{Negate(1), Negate(0), Keep(2), Keep(1), Keep(0), Negate(2)},
      {Keep(2), Negate(0), Keep(1), Negate(2), Keep(0), Negate(1)}}},
}};

}  // namespace

MappedAxis RemapViewAngleAxis(int32_t requestAxis, bool gridFlagIsOne, int32_t orientation)
{
    // Keeps the table indices below in bounds; a request axis outside 0 to 2 comes back as given,
    // not clamped.
    if (requestAxis < 0 || requestAxis > 2 || orientation < 0 || orientation > 5) {
        return Keep(requestAxis);
    }
    // Axis 1 with grid flag 1 and orientation 3 reads Negate(0): axis 0, angle negated.
    return kRemap[static_cast<size_t>(requestAxis)][gridFlagIsOne ? 0 : 1]
                 [static_cast<size_t>(orientation)];
}

std::optional<int32_t> MirroredZoomPercent(int32_t requested, int32_t previous)
{
    if (previous < 1) {
        return std::nullopt;
    }
    // Converting to double before multiplying keeps large requests from overflowing int32; 150
    // over 80 gives 187.5 + 0.5, so 188.
    const double mirrored =
        static_cast<double>(requested) * 100.0 / static_cast<double>(previous) + 0.5;
    return TruncToInt32(mirrored);
}

}  // namespace quadrel
