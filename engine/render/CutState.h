#pragma once
// What an axis-walk renderer knows about the cut it is running: the mask (only
// for the length of one RenderWithCut or CutAlongPlane call), whether the render
// in progress cuts, the mask orientation of the last plane cut, the cut depth in
// ray steps and whether cut samples are erased or only hidden.

#include <cstdint>

#include "engine/render/MaskView.h"

namespace quadrel {

struct CutState {
    // Set for the length of one call, empty otherwise.
    MaskView mask;
    // Raised only while RenderWithCut renders.
    uint8_t cutFlag = 0;
    // The orientation CutAlongPlane was last given (read by the walks of planes B and C).
    uint16_t orientation = 0;
    // Steps from z0 on that a cut ray hides: trunc((z1 - z0) x depth fraction + 0.5).
    int32_t cutDepth = 0;
    // Non-zero: cut samples are erased from the input volumes; 0: only hidden.
    int32_t eraseFlag = 1;
};

}  // namespace quadrel
