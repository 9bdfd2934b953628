#pragma once
// One ray of mode 20: the colour composite under the transmittance from the cap
// down, and the companion, the composite weighted by the depth table (its entry
// moves on at every inside step). Grey-and-colour family: a colour sample weighs by
// the renderer's opacity table and both images go through their curves. Signed
// family: a signed sample weighs by the first colour table and adds to its side;
// both images show the side whose depth sum is larger.
// The depth entry of a spent ray stays where it is: the ray ends there.
//
// Step takes the caller's sample of an inside step (see ColorRayMarch) and answers
// whether the ray is spent; the ray ends once it is.

#include <cstddef>
#include <cstdint>

#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorRayPass.h"
#include "engine/render/ray_accumulators.h"

namespace quadrel {

template <bool kSigned>
class CompositeColorRay {
public:
    static constexpr ColorLoop kLoop = ColorLoop::Composite;

    explicit CompositeColorRay(const ColorRayPass& pass) : pass_(pass)
    {
        t_.Start(pass.cap);
        depth_.Start(pass.depth, pass.depthCount, pass.depthStart);
    }

    template <typename Sample>
    bool Step(const Sample& sample)
    {
        int32_t value = 0;
        if (sample.Color(value)) {
            const int32_t a = kSigned ? pass_.tables.color1[value] : pass_.opacity[value];
            if (a != 0) {
                const int32_t entry = depth_.Entry();
                const int32_t w = t_.Weigh(a);
                if constexpr (kSigned) {
                    (sum_.sides.Add(w, value, pass_.tables.split) ? highDepth_ : lowDepth_) +=
                        entry * w;
                } else {
                    sum_.sum += w * value;
                    lowDepth_ += entry * w;
                }
            }
        }
        if (t_.Spent()) {
            return true;
        }
        depth_.Advance();
        return false;
    }

    [[nodiscard]] bool Ended() const { return t_.Spent(); }

    void Write(size_t pixel) const
    {
        if constexpr (kSigned) {
            const bool high = highDepth_ > lowDepth_;
            pass_.images[0][pixel] =
                SignedMagnitudeByte(high, (high ? sum_.sides.high : sum_.sides.low) >> 20);
            pass_.images[1][pixel] =
                SignedMagnitudeByte(high, (high ? highDepth_ : lowDepth_) >> 20);
        } else {
            pass_.images[0][pixel] = sum_.Byte(pass_.curves[0].data());
            pass_.images[1][pixel] = pass_.curves[1][static_cast<size_t>((lowDepth_ >> 20) & 255)];
        }
    }

private:
    const ColorRayPass& pass_;
    Transmittance t_;
    DepthAttenuation depth_;
    ColorSum<kSigned> sum_;
    // Grey-and-colour family: the depth sum in lowDepth_.
    int32_t highDepth_ = 0;
    int32_t lowDepth_ = 0;
};

}  // namespace quadrel
