#pragma once
// The view state record of the view geometry: 7 doubles, 56 bytes. The
// engine's view-state reply carries all of it; a saved view keeps its first
// 48 bytes (the accumulated plane angles and the section centre).

#include <array>
#include <cstddef>

namespace quadrel {

struct ViewState {
    // Running sum of the plane rotation steps about axes 0, 1, 2, degrees.
    std::array<double, 3> accumulatedAngles{};
    // Section centre, a pan offset in view pixels.
    std::array<double, 3> centre{};
    double zoom = 1.0;
};

static_assert(sizeof(ViewState) == 56, "the view state record is 7 packed doubles");
static_assert(offsetof(ViewState, accumulatedAngles) == 0, "angles at byte 0");
static_assert(offsetof(ViewState, centre) == 24, "centre at byte 24");
static_assert(offsetof(ViewState, zoom) == 48, "zoom at byte 48");

}  // namespace quadrel
