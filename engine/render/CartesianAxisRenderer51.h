#pragma once
// The grey-plus-colour (data code 51) Cartesian renderer of the second
// engine: CartesianRenderer51 with volume cutting built in (CartesianAxisBase).
// An erased voxel reads 0 in grey and extra and its colour voxel 0.
// Its 3D view renders the two-channel modes through the axis-walk colour loops;
// the grey modes 0-17 come from RenderGreyWithCut (colour selector 60), or
// RenderGreyChannel without a cut.

#include <cstdint>

#include "engine/render/CartesianAxisBase.h"
#include "engine/render/CartesianRenderer51.h"

namespace quadrel {

class CartesianAxisRenderer51 : public CartesianAxisBase<CartesianRenderer51, 51> {
public:
    explicit CartesianAxisRenderer51(FrameBlendState& frameBlend);
    ~CartesianAxisRenderer51() override;

    // Colour selector 60 without a cut: the axis-walk grey loops.
    [[nodiscard]] uint32_t RenderGreyChannel(uint32_t flags) override;
};

}  // namespace quadrel
