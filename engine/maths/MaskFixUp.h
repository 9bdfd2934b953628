#pragma once
// The orientation fix-up of a cut along a section plane: the second volume
// may lie in another orientation than the view it was cut out of, so the
// mask drawn on the 3D view is turned and the requested plane replaced
// before the cut walks along the plane's axis. Chosen by the second volume's
// grid flag and orientation index (the two words its header builder gives).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/maths/MaskTurns.h"

namespace quadrel {

// One turn of MaskTurns.h.
enum class MaskStep : uint8_t {
    QuarterTurn,  // RotateMaskQuarterTurn
    Transpose,    // TransposeMask
    FlipRows,     // FlipMaskRows
    FlipColumns,  // FlipMaskColumns
};

struct MaskFixUp {
    // The first StepCount entries, applied in order.
    std::array<MaskStep, 2> Steps{};
    uint8_t StepCount = 0;
    // The plane code (70, 71, 72) the cut walks along.
    int16_t Plane = 0;
};

// The fix-up of a requested plane 70, 71 or 72; empty for any other plane.
// Grid flag 1 (acquisition grid) and orientations 0 to 5 have rows of their
// own; other grid flags turn only for orientations 1, 2, 4 and 5; anything
// else keeps the mask and the plane.
[[nodiscard]] std::optional<MaskFixUp> FixUpForPlane(uint16_t gridFlag, uint16_t orientation,
                                                     int16_t plane);

// The mask after the fix-up's steps, in a new buffer; empty when cells is
// not width x height.
[[nodiscard]] std::optional<MaskImage> ApplyMaskFixUp(const MaskFixUp& fixUp,
                                                      std::span<const uint16_t> cells,
                                                      int32_t width, int32_t height);

}  // namespace quadrel
