#pragma once
// What the two Cartesian two-channel renderers (data codes 51 and 52) share: the
// 3D view in the two-channel modes 20-22 and 25-29 through the colour ray caster,
// the preview fills of the four 3D images, the grey channel for colour selector
// 60 (the grey renderer's own RenderView on the same object).
// CartesianRenderer51 and CartesianRenderer52 say which family they are and which
// channels their planes and boxes carry.

#include <cstdint>

#include "engine/render/AxisCut.h"
#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/CartesianRenderer50.h"
#include "engine/render/GreyChannelRenderer.h"
#include "engine/render/ray_accumulators.h"

namespace quadrel {

class CartesianColorRenderer : public CartesianRenderer50, public GreyChannelRenderer {
public:
    ~CartesianColorRenderer() override;

    // Slot 3. Sets RenderScale to 0.96 for a preview (low 16 bits 0), else 1.0, and
    // leaves PreviewCode alone; runs the mode's loop and completes a preview with
    // FillSkippedPixelsReverse on the images the mode wrote (colour pair first; the
    // signed images of the signed family with the neutral fill). 1; 1109 for a mode
    // outside 20..29, 23, 24, or a low word other than 0 or 1 (images untouched);
    // 1108 without the grey or a colour volume the family reads, without the 3D
    // images the mode writes, or when the depth table cannot be allocated; 1110 and
    // 1111 as the grey renderer's passes. Nothing is written on failure.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override;

    // Colour selector 60: the grey channel in the grey modes 0-17, as
    // CartesianRenderer50::RenderView.
    [[nodiscard]] uint32_t RenderGreyChannel(uint32_t flags) override;

    [[nodiscard]] ColorFamily Family() const { return family_; }

protected:
    CartesianColorRenderer(FrameBlendState& frameBlend, ColorFamily family);

    // The split tables of the signed family (empty for the other one).
    [[nodiscard]] virtual SignedSplit Split() const { return {}; }

    // The axis-walk renderers' slot 3 (CartesianAxisRenderer51, 52): as RenderView,
    // through the axis-walk variant of the colour loops with `cut`
    // (CartesianColorCaster::RunAxis), every row and column cast; PreviewCode is
    // the loops' stop level, 105 in preview and 0 in full quality.
    [[nodiscard]] uint32_t RenderAxisColor(uint32_t flags, const AxisCut& cut);

private:
    [[nodiscard]] uint32_t RenderColor(uint32_t flags, const AxisCut* cut);
    [[nodiscard]] uint32_t RunColorPass(const CartesianColorModeTraits& traits, uint32_t flags,
                                        const AxisCut* cut);
    [[nodiscard]] uint32_t FillPreview(const CartesianColorModeTraits& traits);

    ColorFamily family_;
};

}  // namespace quadrel
