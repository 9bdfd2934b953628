#pragma once
// The per-ray accumulators of the fixed-point ray casters, shared by every
// renderer family: transmittance compositing, opacity-accumulation compositing,
// the maximum, the smallest positive sample, the plain ray sum with its
// normalisation over the pass, and the depth-attenuated sums. Opacities are x1024
// (1024 = opaque); samples are 0..255. All arithmetic is 32-bit; the shifts are
// arithmetic. Each accumulator starts fresh for every ray.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/maths/CheckedConversion.h"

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
        attenuated += Entry() * contribution;
        Advance();
    }

    // The entry of the current step, for callers that keep their own sums.
    [[nodiscard]] int32_t Entry() const { return table[index]; }

    void Advance()
    {
        if (index < last) {
            ++index;
        }
    }

    [[nodiscard]] int32_t CurveIndex() const { return (attenuated >> 10) & 255; }
};

// The attenuated sum of the sample-map views: every sampled value of opacity a
// adds table[p] x a x T, T the transmittance before that sample's update. The
// ray starts at entry `start` and moves one entry with every step, sampled or
// not; the entry is held at the table's last once it gets there. The sum is
// x2^20 against a byte.
struct StepAttenuatedSum {
    const int32_t* table = nullptr;
    int32_t last = 0;
    int32_t index = 0;
    int32_t sum = 0;

    void Start(const int32_t* entries, int32_t count, int32_t start)
    {
        table = entries;
        last = count - 1;
        index = start < last ? start : last;
        sum = 0;
    }

    // One sampled value: its opacity and the transmittance before its update.
    void Add(int32_t opacity, int32_t transmittance)
    {
        sum += table[index] * opacity * transmittance;
    }

    // One step along the ray, sampled or not.
    void Advance()
    {
        if (index < last) {
            ++index;
        }
    }

    [[nodiscard]] int32_t CurveIndex() const { return (sum >> 20) & 255; }
};

// The transmittance of the two-channel loops on its own, for loops that keep
// several sums against one transmittance. T starts at the pass's cap; a sample of
// opacity a weighs w = a x T and leaves T = ((1024 - a) x T) >> 10.
struct Transmittance {
    int32_t value = 0;

    void Start(int32_t cap) { value = cap; }

    // The sample's weight; T drops by the opacity.
    int32_t Weigh(int32_t opacity)
    {
        const int32_t weight = opacity * value;
        value = ((1024 - opacity) * value) >> 10;
        return weight;
    }

    [[nodiscard]] bool Spent() const { return value == 0; }
};

// The sum and the count of the values a ray adds.
struct MeanTracker {
    int32_t sum = 0;
    int32_t count = 0;

    void Start()
    {
        sum = 0;
        count = 0;
    }

    void Add(int32_t value)
    {
        sum += value;
        ++count;
    }
};

// Signed colour bytes hold a magnitude on one of two sides of the neutral byte 128:
// the high side 129..255 with magnitude b - 128, the low side 0..126 with magnitude
// 127 - b. The split tables (one i32[256] per side, 0 on the other side and at 128)
// are the only place that decodes the bytes.
struct SignedSplit {
    const int32_t* low = nullptr;
    const int32_t* high = nullptr;
};

// The largest magnitude a signed output byte shows on either side.
inline constexpr int32_t kMaxSignedMagnitude = 127;

// The byte of a magnitude on one side: 128 + m on the high side, 127 - m on the
// low side, m held in 1..127 so that a rendered pixel is never neutral and never
// wraps onto the other side.
[[nodiscard]] inline uint8_t SignedMagnitudeByte(bool highSide, int32_t magnitude)
{
    const int32_t held = std::clamp(magnitude, 1, kMaxSignedMagnitude);
    return static_cast<uint8_t>(highSide ? 128 + held : 127 - held);
}

// The signed output rule: the side with the larger sum (the low side on a tie, so a
// ray without colour gives 126), magnitude sum >> 20.
[[nodiscard]] inline uint8_t SignedOutputByte(int32_t highSum, int32_t lowSum)
{
    return highSum > lowSum ? SignedMagnitudeByte(true, highSum >> 20)
                            : SignedMagnitudeByte(false, lowSum >> 20);
}

// The two side sums of a signed colour composition.
struct SignedSides {
    int32_t high = 0;
    int32_t low = 0;

    void Start()
    {
        high = 0;
        low = 0;
    }

    // The signed sample step: a sample s of weight w adds w x high[s] to the high
    // side when that magnitude is non-zero, else w x low[s] to the low side (a
    // neutral sample adds 0 there). True when it went to the high side.
    bool Add(int32_t weight, int32_t sample, const SignedSplit& split)
    {
        const int32_t highMagnitude = split.high[sample];
        if (highMagnitude != 0) {
            high += weight * highMagnitude;
            return true;
        }
        low += weight * split.low[sample];
        return false;
    }

    [[nodiscard]] uint8_t OutputByte() const { return SignedOutputByte(high, low); }
};

// A colour composition: the plain weighted sum of the colour samples, or, for
// signed colour, the two side sums; its byte through the composite curve, or by
// the signed output rule.
template <bool kSigned>
struct ColorSum {
    int32_t sum = 0;
    SignedSides sides;

    void Add(int32_t weight, int32_t index, const SignedSplit& split)
    {
        if constexpr (kSigned) {
            sides.Add(weight, index, split);
        } else {
            sum += weight * index;
        }
    }

    [[nodiscard]] uint8_t Byte(const uint8_t* curve) const
    {
        if constexpr (kSigned) {
            return sides.OutputByte();
        } else {
            return curve[static_cast<size_t>((sum >> 20) & 255)];
        }
    }
};

}  // namespace quadrel
