/*
 * Builds the gamma curves of a pass's output images from the mode's image rules.
 */
#include "engine/render/ColorRayPass.h"

#include <cstddef>

#include "engine/render/GammaLut.h"

namespace quadrel {

void ColorRayPass::BuildCurves(const CartesianColorModeTraits& traits)
{
    // Other loops fill two curves at most; signed images get none here.
    const size_t written = ClearsFourImages(traits.loop) ? 4 : 2;
    for (size_t image = 0; image < written; ++image) {
        const ColorImageRule& rule = traits.images[image];
        if (!rule.signedOutput) {
            GammaLut(rule.curve.g, rule.curve.kneeX, rule.curve.kneeY, curves[image].data());
        }
    }
}

}  // namespace quadrel
