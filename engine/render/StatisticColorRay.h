#pragma once
// One ray of mode 21 (the largest colour value) or 22 (the mean colour value): the
// colour composite under the transmittance from the cap down, and the statistic in
// the companion. Grey-and-colour family: every sample that takes part counts, and
// composites while the transmittance lasts; the ray marches the whole depth.
// Signed family: a sample of non-zero opacity adds to its side and counts its
// magnitude there; both images show the side with the larger sum, and a spent ray
// ends where kEndsWhenSpent says so (else it still takes the first gated sample of
// each later group of the caller's march into its maximum, mean and count).
//
// Step takes the caller's sample of an inside step (see ColorRayMarch) and answers
// whether the ray is spent.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorRayPass.h"
#include "engine/render/ray_accumulators.h"

namespace quadrel {

template <bool kMean, bool kSigned, bool kEndsWhenSpent>
class StatisticColorRay {
public:
    static constexpr ColorLoop kLoop = kMean ? ColorLoop::Mean : ColorLoop::Maximum;

    explicit StatisticColorRay(const ColorRayPass& pass) : pass_(pass) { t_.Start(pass.cap); }

    template <typename Sample>
    bool Step(const Sample& sample)
    {
        int32_t s = 0;
        if (!sample.Color(s)) {
            return false;
        }
        if constexpr (kSigned) {
            const SignedSplit& split = pass_.tables.split;
            const int32_t a = pass_.tables.color1[s];
            if (a != 0) {
                const bool high = sum_.sides.Add(t_.Weigh(a), s, split);
                Track(high ? 1 : 0, high ? split.high[s] : split.low[s]);
            }
            return t_.Spent();
        } else {
            Track(0, s);
            if (!t_.Spent()) {
                sum_.sum += t_.Weigh(pass_.opacity[s]) * s;
            }
            return false;
        }
    }

    [[nodiscard]] bool Ended() const { return kEndsWhenSpent && t_.Spent(); }

    void Write(size_t pixel) const
    {
        pass_.images[0][pixel] = sum_.Byte(pass_.curves[0].data());
        if constexpr (kSigned) {
            const bool high = sum_.sides.high > sum_.sides.low;
            const size_t side = high ? 1 : 0;
            int32_t magnitude = maxima_[side].maximum;
            if constexpr (kMean) {
                const MeanTracker& mean = means_[side];
                magnitude = mean.count > 0 ? mean.sum / mean.count : 0;
            }
            pass_.images[1][pixel] = SignedMagnitudeByte(high, magnitude);
        } else if constexpr (kMean) {
            const MeanTracker& mean = means_[0];
            pass_.images[1][pixel] =
                mean.sum == 0 ? 1
                              : pass_.curves[1][static_cast<size_t>((mean.sum / mean.count) & 255)];
        } else {
            pass_.images[1][pixel] = pass_.curves[1][static_cast<size_t>(maxima_[0].maximum & 255)];
        }
    }

private:
    void Track(size_t side, int32_t value)
    {
        if constexpr (kMean) {
            means_[side].Add(value);
        } else {
            maxima_[side].Add(value);
        }
    }

    const ColorRayPass& pass_;
    Transmittance t_;
    ColorSum<kSigned> sum_;
    // By side: 0 the low side (and the grey-and-colour family), 1 the high side.
    std::array<MaximumTracker, 2> maxima_{};
    std::array<MeanTracker, 2> means_{};
};

}  // namespace quadrel
