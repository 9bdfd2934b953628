#pragma once
// The grey (data code 50) Cartesian renderer of the second engine:
// CartesianRenderer50 with volume cutting built in (CartesianAxisBase). Its 3D
// view renders through the axis-walk grey loops; slot 1 renders them with a cut.

#include "engine/render/CartesianAxisBase.h"
#include "engine/render/CartesianRenderer50.h"

namespace quadrel {

class CartesianAxisRenderer50 : public CartesianAxisBase<CartesianRenderer50, 50> {
public:
    explicit CartesianAxisRenderer50(FrameBlendState& frameBlend);
    ~CartesianAxisRenderer50() override;
};

}  // namespace quadrel
