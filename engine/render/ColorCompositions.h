#pragma once
// The per-ray compositions of the two-channel modes 25-29, shared by every
// renderer family: each takes a step's grey value and colour table index (the
// colour above the threshold, or the gated signed value) and writes its four
// bytes. Modes 25-27: two compositions of grey and colour, where a sample with a
// colour opacity composites as colour, else as grey when its grey opacity is not
// 0. Modes 28-29: grey maxima hidden by colour in two compositions, the first
// one's colour composite, and the second one's colour composite under a
// transmission that colour alone attenuates.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/render/ray_accumulators.h"

namespace quadrel {

// The opacity tables of a pass (256 entries x1024) and the split tables of the
// signed channel.
struct ColorCompositionTables {
    const int32_t* grey1 = nullptr;
    const int32_t* grey2 = nullptr;
    const int32_t* color1 = nullptr;
    const int32_t* color2 = nullptr;
    SignedSplit split;
};

// Primary, companion, colour primary, colour companion.
using ColorImages = std::array<uint8_t*, 4>;
using ColorCurves = std::array<std::array<uint8_t, 256>, 4>;

template <bool kSigned>
class GreyColorComposition {
public:
    explicit GreyColorComposition(int32_t cap)
    {
        t1_.Start(cap);
        t2_.Start(cap);
    }

    // True once both transmissions are spent.
    bool Sample(int32_t grey, int32_t index, const ColorCompositionTables& tables)
    {
        Composite(tables.color1[index], tables.grey1[grey], grey, index, tables.split, t1_, color1_,
                  grey1_);
        Composite(tables.color2[index], tables.grey2[grey], grey, index, tables.split, t2_, color2_,
                  grey2_);
        return Spent();
    }

    [[nodiscard]] bool Spent() const { return t1_.Spent() && t2_.Spent(); }

    // Both transmissions at or below `level`.
    [[nodiscard]] bool SpentTo(int32_t level) const
    {
        return t1_.value <= level && t2_.value <= level;
    }

    void Write(size_t pixel, const ColorImages& images, const ColorCurves& curves) const
    {
        images[0][pixel] = curves[0][static_cast<size_t>((grey1_ >> 20) & 255)];
        images[1][pixel] = curves[1][static_cast<size_t>((grey2_ >> 20) & 255)];
        images[2][pixel] = color1_.Byte(curves[2].data());
        images[3][pixel] = color2_.Byte(curves[3].data());
    }

private:
    static void Composite(int32_t colorOpacity, int32_t greyOpacity, int32_t grey, int32_t index,
                          const SignedSplit& split, Transmittance& t, ColorSum<kSigned>& color,
                          int32_t& greySum)
    {
        if (colorOpacity != 0) {
            color.Add(t.Weigh(colorOpacity), index, split);
        } else if (greyOpacity != 0) {
            greySum += t.Weigh(greyOpacity) * grey;
        }
    }

    Transmittance t1_;
    Transmittance t2_;
    ColorSum<kSigned> color1_;
    ColorSum<kSigned> color2_;
    int32_t grey1_ = 0;
    int32_t grey2_ = 0;
};

template <bool kSigned>
class DualComposition {
public:
    explicit DualComposition(int32_t cap)
    {
        t1_.Start(cap);
        t2_.Start(cap);
        t3_.Start(cap);
    }

    // True once all three transmissions are spent.
    bool Sample(int32_t grey, int32_t index, const ColorCompositionTables& tables)
    {
        const int32_t a1 = tables.color1[index];
        const int32_t b1 = tables.grey1[grey];
        if ((a1 != 0 || b1 != 0) && !t1_.Spent()) {
            if (a1 != 0) {
                color1_.Add(t1_.Weigh(a1), index, tables.split);
            } else {
                maximum1_.Add(grey);
                t1_.Weigh(b1);
            }
        }
        const int32_t a2 = tables.color2[index];
        const int32_t b2 = tables.grey2[grey];
        if ((a2 != 0 || b2 != 0) && !t2_.Spent()) {
            if (a2 != 0) {
                t2_.Weigh(a2);
            } else {
                maximum2_.Add(grey);
                t2_.Weigh(b2);
            }
        }
        if (a2 != 0) {
            color2_.Add(t3_.Weigh(a2), index, tables.split);
        }
        return Spent();
    }

    [[nodiscard]] bool Spent() const { return t1_.Spent() && t2_.Spent() && t3_.Spent(); }

    // All three transmissions at or below `level`.
    [[nodiscard]] bool SpentTo(int32_t level) const
    {
        return t1_.value <= level && t2_.value <= level && t3_.value <= level;
    }

    void Write(size_t pixel, const ColorImages& images, const ColorCurves& curves) const
    {
        images[0][pixel] = curves[0][static_cast<size_t>(maximum1_.maximum & 255)];
        images[1][pixel] = curves[1][static_cast<size_t>(maximum2_.maximum & 255)];
        images[2][pixel] = color1_.Byte(curves[2].data());
        images[3][pixel] = color2_.Byte(curves[3].data());
    }

private:
    Transmittance t1_;
    Transmittance t2_;
    Transmittance t3_;
    ColorSum<kSigned> color1_;
    ColorSum<kSigned> color2_;
    MaximumTracker maximum1_;
    MaximumTracker maximum2_;
};

}  // namespace quadrel
