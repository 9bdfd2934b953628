#pragma once
// The two-channel 3D modes of the acquisition-grid renderers (20-22 and 25-29),
// on the ray march of the acquisition ray engine and the shared colour
// accumulators. The mode table is the Cartesian colour renderers' (ramps of the
// opacity tables, byte curves and signed outputs per image); the channel policy
// of the data code gives each inside sample its grey value, its colour table
// index and (code 52) its gate byte.
//
// Pixel (x, y) casts through the steps z0..z1 of the render box and writes index
// y x width + x. The written images are filled first: 0, or 128 for the signed
// images of code 52; rows and columns outside the box keep the fill. A ray with
// every transmission spent ends. The family's ray rules decide the rest: whether
// the signed rays of modes 21 and 22 end too (else they still take the first
// gated sample of each later group into their maximum, mean and count), whether a
// closed code-52 gate gives the neutral value, and whether modes 25-29 search
// their first grey opacity in coarse steps and end at a stop level.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorCompositions.h"
#include "engine/render/GammaLut.h"
#include "engine/render/VolumeRendererBase.h"
#include "engine/render/geometry/AcquisitionChannels.h"
#include "engine/render/geometry/AcquisitionRayEngine.h"
#include "engine/render/geometry/RunStepper.h"
#include "engine/render/ray_accumulators.h"
#include "quadrel/msg3d.h"

namespace quadrel {

// Everything one two-channel pass reads and writes.
struct AcquisitionColorInputs {
    VoxelInputs voxels;
    ViewMatrix transform{};
    RenderBox box{};
    int32_t width = 0;
    int32_t height = 0;
    // Primary, companion, colour primary, colour companion (the colour pair only in
    // modes 25-29).
    std::array<uint8_t*, 4> images{};
    // Code 51, modes 20-22: the renderer's opacity table.
    const int32_t* opacity = nullptr;
    // Grey and colour tables of the first and second composition; modes 20-22 of
    // code 52 read color1 only.
    const int32_t* grey1 = nullptr;
    const int32_t* grey2 = nullptr;
    const int32_t* color1 = nullptr;
    const int32_t* color2 = nullptr;
    SignedSplit split;
    // 1024 in full quality, 983 in a preview.
    int32_t cap = 1024;
    bool preview = false;
    // Modes 25-29 in coarse steps: the early stop (every transmittance at or below
    // it; code 52 modes 25-27 stop at 0) and the bounds of the preview quick test
    // on the extra volume.
    int32_t stopLevel = 0;
    const uint8_t* extra = nullptr;
    int64_t volumeBytes = 0;
    int32_t samplesPerLine = 0;
};

namespace acquisition_color {

using Curve = std::array<uint8_t, 256>;

// Values fixed for a pass.
struct Pass {
    const AcquisitionColorInputs* in = nullptr;
    std::array<Curve, 4> curves{};
    const BoxAttenuation* depth = nullptr;
    // Code 52: a closed gate gives the neutral value rather than no sample.
    bool closedGateNeutral = false;
};

// Modes 20-22: whether a sample takes part. Code 51 a colour above the threshold;
// code 52 a gate above its limit, or any sample where a closed gate counts as
// neutral.
template <bool kSigned>
[[nodiscard]] bool TakesPart(const ChannelValues& v, const Pass& pass)
{
    if constexpr (kSigned) {
        return pass.closedGateNeutral || v.gate > kSignedGate;
    } else {
        return v.second > pass.in->voxels.lowThreshold;
    }
}

// Mode 20: the colour composite and its depth-weighted companion. The step index
// moves on at every inside sample.
template <bool kSigned>
class CompositeRay {
public:
    static constexpr bool kEndsWhenSpent = true;
    static constexpr bool kReadsGrey = false;

    explicit CompositeRay(const Pass& pass) : pass_(pass), in_(*pass.in)
    {
        t_.Start(in_.cap);
        pass.depth->Start(depth_);
    }

    bool Sample(const ChannelValues& v)
    {
        if (TakesPart<kSigned>(v, pass_)) {
            const int32_t a = kSigned ? in_.color1[v.second] : in_.opacity[v.second];
            if (a != 0) {
                const int32_t entry = depth_.Entry();
                const int32_t w = t_.Weigh(a);
                if constexpr (kSigned) {
                    (sum_.sides.Add(w, v.second, in_.split) ? highDepth_ : lowDepth_) += entry * w;
                } else {
                    sum_.sum += w * v.second;
                    lowDepth_ += entry * w;
                }
            }
        }
        depth_.Advance();
        return t_.Spent();
    }

    [[nodiscard]] bool Spent() const { return t_.Spent(); }

    void Write(size_t pixel) const
    {
        if constexpr (kSigned) {
            const bool high = highDepth_ > lowDepth_;
            in_.images[0][pixel] =
                SignedMagnitudeByte(high, (high ? sum_.sides.high : sum_.sides.low) >> 20);
            in_.images[1][pixel] = SignedMagnitudeByte(high, (high ? highDepth_ : lowDepth_) >> 20);
        } else {
            in_.images[0][pixel] = sum_.Byte(pass_.curves[0].data());
            in_.images[1][pixel] = pass_.curves[1][static_cast<size_t>((lowDepth_ >> 20) & 255)];
        }
    }

private:
    const Pass& pass_;
    const AcquisitionColorInputs& in_;
    Transmittance t_;
    DepthAttenuation depth_;
    ColorSum<kSigned> sum_;
    // Code 51 keeps its depth sum in lowDepth_.
    int32_t highDepth_ = 0;
    int32_t lowDepth_ = 0;
};

// Modes 21 and 22: the colour composite and the largest or the mean colour value
// (code 52: weight, on the side of the larger sum). Code 51 counts every sample
// above the threshold and composites while T is left; code 52 takes gated samples
// of non-zero opacity and skips the rest of a group once T is spent.
template <bool kMean, bool kSigned>
class StatisticRay {
public:
    static constexpr bool kEndsWhenSpent = false;
    static constexpr bool kReadsGrey = false;

    explicit StatisticRay(const Pass& pass) : pass_(pass), in_(*pass.in) { t_.Start(in_.cap); }

    bool Sample(const ChannelValues& v)
    {
        if (!TakesPart<kSigned>(v, pass_)) {
            return false;
        }
        const int32_t s = v.second;
        if constexpr (kSigned) {
            const int32_t a = in_.color1[s];
            if (a != 0) {
                const bool high = sum_.sides.Add(t_.Weigh(a), s, in_.split);
                Track(high ? 1 : 0, high ? in_.split.high[s] : in_.split.low[s]);
            }
            return t_.Spent();
        } else {
            Track(0, s);
            if (!t_.Spent()) {
                sum_.sum += t_.Weigh(in_.opacity[s]) * s;
            }
            return false;
        }
    }

    [[nodiscard]] bool Spent() const { return t_.Spent(); }

    void Write(size_t pixel) const
    {
        in_.images[0][pixel] = sum_.Byte(pass_.curves[0].data());
        if constexpr (kSigned) {
            const bool high = sum_.sides.high > sum_.sides.low;
            const size_t side = high ? 1 : 0;
            int32_t magnitude = maxima_[side].maximum;
            if constexpr (kMean) {
                const MeanTracker& mean = means_[side];
                magnitude = mean.sum == 0 ? 0 : mean.sum / mean.count;
            }
            in_.images[1][pixel] = SignedMagnitudeByte(high, magnitude);
        } else if constexpr (kMean) {
            const MeanTracker& mean = means_[0];
            in_.images[1][pixel] =
                mean.sum == 0 ? 1
                              : pass_.curves[1][static_cast<size_t>((mean.sum / mean.count) & 255)];
        } else {
            in_.images[1][pixel] = pass_.curves[1][static_cast<size_t>(maxima_[0].maximum & 255)];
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

    const Pass& pass_;
    const AcquisitionColorInputs& in_;
    Transmittance t_;
    ColorSum<kSigned> sum_;
    // By side: 0 the low side (and code 51), 1 the high side.
    std::array<MaximumTracker, 2> maxima_{};
    std::array<MeanTracker, 2> means_{};
};

template <bool kSigned>
using MaximumRay = StatisticRay<false, kSigned>;
template <bool kSigned>
using MeanRay = StatisticRay<true, kSigned>;

// Modes 25-29: the shared composition of the mode on the sample's grey value and
// colour table index.
template <template <bool> class Composition, bool kSigned>
class CompositionRay {
public:
    static constexpr bool kEndsWhenSpent = true;
    static constexpr bool kReadsGrey = true;

    explicit CompositionRay(const Pass& pass)
        : pass_(pass),
          tables_{pass.in->grey1, pass.in->grey2, pass.in->color1, pass.in->color2, pass.in->split},
          composition_(pass.in->cap)
    {
    }

    bool Sample(const ChannelValues& v) { return composition_.Sample(v.grey, v.second, tables_); }

    [[nodiscard]] bool Spent() const { return composition_.Spent(); }

    [[nodiscard]] bool SpentTo(int32_t level) const { return composition_.SpentTo(level); }

    // Whether the grey value of a sample has an opacity in either composition.
    [[nodiscard]] bool GreyOpaque(int32_t grey) const
    {
        return tables_.grey1[grey] != 0 || tables_.grey2[grey] != 0;
    }

    void Write(size_t pixel) const { composition_.Write(pixel, pass_.in->images, pass_.curves); }

private:
    const Pass& pass_;
    ColorCompositionTables tables_;
    Composition<kSigned> composition_;
};

template <bool kSigned>
using GreyColorRay = CompositionRay<GreyColorComposition, kSigned>;
template <bool kSigned>
using DualRay = CompositionRay<DualComposition, kSigned>;

}  // namespace acquisition_color

// The two-channel pass of one mode row over a mapping, the data code's channel
// policy (ThresholdedColorChannels or GatedSignedChannels) and the family's ray
// rules.
template <typename Mapping, typename Channels, typename Rules = Geometry0RayRules>
class AcquisitionColorRayEngine {
public:
    static constexpr bool kSigned = Channels::kSecondEmpty == kSignedNeutral;

    AcquisitionColorRayEngine(const Mapping& mapping, const AcquisitionColorInputs& inputs)
        : mapping_(mapping), in_(inputs)
    {
    }

    // The images the row writes: two, or four in modes 25-29.
    [[nodiscard]] static size_t ImageCount(const CartesianColorModeTraits& traits)
    {
        return ClearsFourImages(traits.loop) ? 4 : 2;
    }

    // 1; 1111 for a box beyond the ray limits; 1108 for a missing volume, image or
    // table, or when the depth table cannot be allocated (nothing written).
    [[nodiscard]] uint32_t Run(const CartesianColorModeTraits& traits)
    {
        using namespace acquisition_color;
        if (!RayBoxWithinLimits(in_.box)) {
            return ERR_OUT_OF_RANGE;
        }
        const size_t images = ImageCount(traits);
        for (size_t i = 0; i < images; ++i) {
            if (in_.images[i] == nullptr) {
                return ERR_NULL_OBJECT;
            }
        }
        const bool fourImages = images == 4;
        const bool objectOpacity = !kSigned && !fourImages;
        if (!Channels::HasInputs(in_.voxels) || (objectOpacity && in_.opacity == nullptr) ||
            (!objectOpacity && in_.color1 == nullptr) ||
            (fourImages &&
             (in_.grey1 == nullptr || in_.grey2 == nullptr || in_.color2 == nullptr)) ||
            (kSigned && (in_.split.high == nullptr || in_.split.low == nullptr)) ||
            (Rules::kCompositionPhases == RayPhases::CoarseThenFine && in_.extra == nullptr)) {
            return ERR_NULL_OBJECT;
        }
        if (in_.width < 1 || in_.height < 1) {
            return ERR_OK;
        }
        if (traits.loop == ColorLoop::Composite && !depth_.Build(in_.box, kSigned ? 1 : 0)) {
            return ERR_NULL_OBJECT;
        }
        pass_.in = &in_;
        pass_.depth = &depth_;
        pass_.closedGateNeutral = Rules::kClosedGateNeutral;
        for (size_t i = 0; i < images; ++i) {
            const ColorImageRule& rule = traits.images[i];
            if (!rule.signedOutput) {
                GammaLut(rule.curve.g, rule.curve.kneeX, rule.curve.kneeY, pass_.curves[i].data());
            }
        }
        const size_t pixels = static_cast<size_t>(in_.width) * static_cast<size_t>(in_.height);
        for (size_t i = 0; i < images; ++i) {
            std::memset(in_.images[i], traits.images[i].signedOutput ? kSignedNeutral : 0, pixels);
        }
        columns_ = FloatTransform::From(in_.transform);
        switch (traits.loop) {
            case ColorLoop::Composite:
                RenderRays<CompositeRay<kSigned>>();
                break;
            case ColorLoop::Maximum:
                RenderRays<MaximumRay<kSigned>>();
                break;
            case ColorLoop::Mean:
                RenderRays<MeanRay<kSigned>>();
                break;
            case ColorLoop::GreyColor:
                // The signed grey-colour rays end only when spent.
                RenderRays<GreyColorRay<kSigned>>(kSigned ? 0 : in_.stopLevel);
                break;
            case ColorLoop::Dual:
                RenderRays<DualRay<kSigned>>(in_.stopLevel);
                break;
        }
        return ERR_OK;
    }

private:
    // The rays of every pixel in the box; modes 25-29 end at `stopLevel`.
    template <typename Ray>
    void RenderRays(int32_t stopLevel = 0) const
    {
        const RenderBox& box = in_.box;
        const int32_t step = in_.preview ? 2 : 1;
        const auto width = static_cast<size_t>(in_.width);
        constexpr bool kSignedEnds = kSigned && Rules::kSignedStatisticsEnd;
        for (int32_t y = 0; y < in_.height; y += step) {
            if (y < box.y0 || y > box.y1) {
                continue;
            }
            const Vec3f rowTerm = RoundedProduct(columns_.column[1], y);
            for (int32_t x = 0; x < in_.width; x += step) {
                if (x < box.x0 || x > box.x1) {
                    continue;
                }
                Ray ray(pass_);
                const PixelRayStart pixel(columns_, rowTerm, x, Rules::kColumnTerm);
                if constexpr (Ray::kReadsGrey &&
                              Rules::kCompositionPhases == RayPhases::CoarseThenFine) {
                    CastCoarse(pixel, stopLevel, ray);
                } else {
                    MarchRay(
                        mapping_, columns_, pixel, box, LaneCarry::Single,
                        [&](const MappedGroup4& group, size_t lane) {
                            return ray.Sample(
                                Ray::kReadsGrey
                                    ? Channels::Sample(mapping_, in_.voxels, group, lane)
                                    : Channels::SampleSecond(mapping_, in_.voxels, group, lane));
                        },
                        [&] { return (Ray::kEndsWhenSpent || kSignedEnds) && ray.Spent(); });
                }
                ray.Write(static_cast<size_t>(y) * width + static_cast<size_t>(x));
            }
        }
    }

    // A ray of modes 25-29 in two phases: coarse lanes only look for the first grey
    // opacity, which restarts the march in single steps; then every lane composites
    // until all transmittances are at or below the stop level. A preview lane whose
    // two raw extra bytes average 0 reads nothing.
    template <typename Ray>
    void CastCoarse(const PixelRayStart& pixel, int32_t stopLevel, Ray& ray) const
    {
        bool hit = false;
        MarchLanes(
            mapping_, columns_, pixel, in_.box, LaneCarry::Single, RayPhases::CoarseThenFine,
            [&](const MappedGroup4& group, size_t lane) {
                if (!(in_.preview && QuickTestEmpty(group.offset[lane]))) {
                    const ChannelValues v = Channels::Sample(mapping_, in_.voxels, group, lane);
                    if (hit) {
                        ray.Sample(v);
                    } else if (ray.GreyOpaque(v.grey)) {
                        hit = true;
                        return LaneVerdict::Restart;
                    }
                }
                return ray.SpentTo(stopLevel) ? LaneVerdict::EndRay : LaneVerdict::Next;
            },
            [] { return false; });
    }

    [[nodiscard]] bool QuickTestEmpty(int64_t offset) const
    {
        const int64_t further = offset + 2 * int64_t{in_.samplesPerLine};
        if (further >= in_.volumeBytes) {
            return false;
        }
        return ((in_.extra[offset] + in_.extra[further]) >> 1) == 0;
    }

    const Mapping& mapping_;
    AcquisitionColorInputs in_;
    acquisition_color::Pass pass_;
    BoxAttenuation depth_;
    FloatTransform columns_{};
};

}  // namespace quadrel
