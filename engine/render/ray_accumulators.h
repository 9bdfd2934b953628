#pragma once
// The per-ray accumulators of the fixed-point ray casters, shared by every
// renderer family: transmittance compositing, opacity-accumulation compositing,
// the maximum, the smallest positive sample, the plain ray sum with its
// normalisation over the pass, and the depth-attenuated sum. Opacities are x1024
// (1024 = opaque); samples are 0..255. All arithmetic is 32-bit; the shifts are
// arithmetic. Each accumulator starts fresh for every ray.

#include <cstddef>
#include <cstdint>

#include "engine/core/CheckedConversion.h"

namespace quadrel {

// Transmittance compositing: T starts at the pass's cap (983 preview, 1024 full)
// and every sample with a non-zero opacity a adds a x v x T to the sum, then
// leaves T = ((1024 - a) x T) >> 10. The sum is x2^20 against a byte.
struct TransmittanceCompositor {
    int32_t transmittance = 0;
    int32_t sum = 0;

    void Start(int32_t cap)
    {
        transmittance = cap;
        sum = 0;
    }

    void Add(int32_t opacity, int32_t value)
    {
        if (opacity != 0) {
            sum += opacity * value * transmittance;
            transmittance = ((1024 - opacity) * transmittance) >> 10;
        }
    }

    // The curve index of the composited value.
    [[nodiscard]] int32_t CurveIndex() const { return (sum >> 20) & 255; }
};

// Opacity-accumulation compositing: a sample whose opacity a exceeds the threshold
// contributes c = ((1024 - acc) x a) >> 10, raising acc by c and the sum by c x v,
// until acc reaches the cap; from then on the compositor is done. The sum is x1024
// against a byte.
struct OpacityCompositor {
    int32_t accumulated = 0;
    int32_t sum = 0;
    bool done = false;

    void Start()
    {
        accumulated = 0;
        sum = 0;
        done = false;
    }

    // The contribution c of this sample; 0 when it did not pass the test.
    int32_t Add(int32_t opacity, int32_t value, int32_t threshold, int32_t cap)
    {
        if (opacity <= threshold || done) {
            return 0;
        }
        const int32_t contribution = ((1024 - accumulated) * opacity) >> 10;
        accumulated += contribution;
        sum += contribution * value;
        if (accumulated >= cap) {
            done = true;
        }
        return contribution;
    }

    [[nodiscard]] int32_t CurveIndex() const { return (sum >> 10) & 255; }
};

// The largest sample of the ray (0 when it has none).
struct MaximumTracker {
    int32_t maximum = 0;

    void Start() { maximum = 0; }

    void Add(int32_t value)
    {
        if (value >= maximum) {
            maximum = value;
        }
    }

    [[nodiscard]] int32_t CurveIndex() const { return maximum; }
};

// The smallest positive sample of the ray; 0 when no sample was positive.
struct MinimumPositiveTracker {
    static constexpr int32_t kNone = 1024;
    int32_t minimum = kNone;

    void Start() { minimum = kNone; }

    void Add(int32_t value)
    {
        if (value > 0 && value <= minimum) {
            minimum = value;
        }
    }

    [[nodiscard]] int32_t CurveIndex() const { return minimum == kNone ? 0 : minimum; }
};

// The plain sum of the ray's samples, no opacity involved.
struct RaySum {
    int32_t sum = 0;

    void Start() { sum = 0; }

    void Add(int32_t value) { sum += value; }
};

// Normalisation of the ray sums over a whole pass: every ray sum is scaled by
// scale / (largest ray sum of the pass), rounded (+0.5) or truncated, and the
// low byte of the result indexes the sum curve. A pass whose largest sum is 0
// maps every pixel to curve entry 0.
class SumNormaliser {
public:
    SumNormaliser(double scale, bool rounded) : scale_(scale), rounded_(rounded) {}

    void Raise(int32_t raySum)
    {
        if (raySum > passMaximum_) {
            passMaximum_ = raySum;
        }
    }

    [[nodiscard]] int32_t PassMaximum() const { return passMaximum_; }

    // Fixes the factor once the pass maximum is known.
    void Finish() { factor_ = passMaximum_ > 0 ? scale_ / static_cast<double>(passMaximum_) : 0.0; }

    [[nodiscard]] int32_t CurveIndex(int32_t raySum) const
    {
        if (passMaximum_ <= 0) {
            return 0;
        }
        const double scaled = static_cast<double>(raySum) * factor_ + (rounded_ ? 0.5 : 0.0);
        return TruncToInt32(scaled).value_or(0) & 255;
    }

private:
    double scale_;
    bool rounded_;
    int32_t passMaximum_ = 0;
    double factor_ = 0.0;
};

// The depth-attenuated sum: every contribution c of the opacity compositor is
// weighted by the attenuation entry of its step, att += table[i] x c. The ray
// starts at entry `start` and moves one entry per inside step; the index stays at
// the table's last entry once it gets there, so a deep step range never reads
// past the table.
struct DepthAttenuation {
    const int32_t* table = nullptr;
    int32_t last = 0;
    int32_t index = 0;
    int32_t attenuated = 0;

    void Start(const int32_t* entries, int32_t count, int32_t start)
    {
        table = entries;
        last = count - 1;
        index = start < last ? start : last;
        attenuated = 0;
    }

    // One inside step with the compositor's contribution of that step.
    void Step(int32_t contribution)
    {
        attenuated += table[index] * contribution;
        if (index < last) {
            ++index;
        }
    }

    [[nodiscard]] int32_t CurveIndex() const { return (attenuated >> 10) & 255; }
};

}  // namespace quadrel
