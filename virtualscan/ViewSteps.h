#pragma once
// Engine steps that the multi-slice and oblique messages share: the view
// reset, transform updates, the reference size with the stored view vectors,
// the plane move by pan, and the first set-up's preparation.

#include <cstdint>
#include <optional>

#include "virtualscan/VirtualScanController.h"

namespace sweepcast {

int32_t ResetView(int32_t mode);
int32_t UpdateTransform(int32_t plane);
// Planes 0, 1 and 2; the last result.
int32_t UpdateAllTransforms();
int32_t GetViewVectors(MultiSliceState& view);

// The reference size and the stored view vectors: 1111 without a reference
// size (nothing sent), else the first engine failure or 1.
int32_t ApplyReferenceSizeAndVectors(MultiSliceState& view);

// Whether both pans fit 32 bits in hundredths.
[[nodiscard]] bool PanFits(const MultiSliceState& view);
// ECM_MOVE_PLANE of the reference plane by pan (hundredths) and scan mode;
// 1111 with nothing sent when a pan does not fit.
int32_t MoveReferencePlane(const VirtualScanController& controller);

struct SetUpOutcome {
    bool Prepared = false;
    int32_t Result = ERR_OK;
};

// The first set-up's render preparation after the load, then the same
// preparation through the reload, which answers its status (a failure of
// either ends it, Prepared false), then the information block into the
// controller's copy, with the data code and grid flag read from it. Result
// is the information read's.
SetUpOutcome PrepareAndReadScanInfo(VirtualScanController& controller);

}  // namespace sweepcast
