#pragma once
// The grey-plus-signed-colour (data code 52) Cartesian renderer of the second
// engine: CartesianRenderer52 with volume cutting built in (CartesianAxisBase).
// An erased voxel reads 0 in grey and extra and its signed colour voxel the neutral 128 (the gate is kept).
// Its 3D view renders the two-channel modes through the axis-walk colour loops;
// the grey modes 0-17 come from RenderGreyWithCut (colour selector 60), or
// RenderGreyChannel without a cut.

#include <cstdint>

#include "engine/render/CartesianAxisBase.h"
#include "engine/render/CartesianRenderer52.h"

namespace quadrel {

class CartesianAxisRenderer52 : public CartesianAxisBase<CartesianRenderer52, 52> {
public:
    explicit CartesianAxisRenderer52(FrameBlendState& frameBlend);
    ~CartesianAxisRenderer52() override;

    // Colour selector 60 without a cut: the axis-walk grey loops.
    [[nodiscard]] uint32_t RenderGreyChannel(uint32_t flags) override;
};

}  // namespace quadrel
