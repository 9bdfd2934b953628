#pragma once
// How a setting sent to the second engine is mirrored onto the first one:
// the rotation axis and sign of ECM_SET_VIEW_ANGLE, and the zoom percent of
// ECM_SET_MAGNIFICATION.

#include <cstdint>
#include <optional>

namespace quadrel {

// The first engine's rotation axis (0, 1, 2) and whether it gets the
// negated angle.
struct MappedAxis {
    int32_t Axis = 0;
    bool Negated = false;
};

// The first engine's axis for a rotation about requestAxis (0, 1, 2) of the
// second engine's view, by the second volume's grid flag (acquisition grid
// when gridFlagIsOne) and its orientation index 0 to 5; any other
// orientation keeps the axis and the sign.
[[nodiscard]] MappedAxis RemapViewAngleAxis(int32_t requestAxis, bool gridFlagIsOne,
                                            int32_t orientation);

// The second engine's zoom percent for a requested percent, relative to the
// previous engine-only zoom: trunc(requested x 100 / previous + 0.5) in
// double precision. Empty for a previous zoom below 1 or a result outside
// int32.
[[nodiscard]] std::optional<int32_t> MirroredZoomPercent(int32_t requested, int32_t previous);

}  // namespace quadrel
