#pragma once
// The grey render with a cut of an axis-walk renderer (data codes 50, 51 and
// 52): the 3D view in the grey modes 0-17 through the axis-walk grey loops, the
// masked rays hidden, and optionally erased, from the near end of the render box
// down to a fraction of its depth. It serves slot 1 of CartesianAxisRenderer50 and
// colour selector 60 of CartesianAxisRenderer51 and 52, so the second engine
// reaches the grey loops of any axis-walk renderer without knowing its class.
// Header only, so renderer classes need no engine code.

#include <cstdint>

#include "engine/render/MaskView.h"

namespace quadrel {

class AxisCutRenderer {
public:
    AxisCutRenderer() = default;
    virtual ~AxisCutRenderer() = default;
    AxisCutRenderer(const AxisCutRenderer&) = delete;
    AxisCutRenderer& operator=(const AxisCutRenderer&) = delete;

    // Flags as VolumeRendererBase::RenderView (low 16 bits 0 preview, 1 full). With
    // cutFlag non-zero, a ray whose mask cell cuts hides its steps z0 .. z0 + d - 1,
    // d = trunc((z1 - z0) x depthFraction + 0.5), erasing their cells from the input
    // volumes when eraseFlag is non-zero. 1108 for a mask without cells; 1111 for a
    // depth that is not finite or leaves int32 (nothing changes); else the render's
    // result (1109 for a mode outside 0..17). The mask is not kept after the call.
    [[nodiscard]] virtual uint32_t RenderGreyWithCut(uint32_t flags, uint8_t cutFlag,
                                                     MaskView mask, double depthFraction,
                                                     int32_t eraseFlag) = 0;
};

}  // namespace quadrel
