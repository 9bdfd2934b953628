#include "engine/render/CartesianColorCaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/CartesianRaySteps.h"
#include "engine/render/CartesianRowDealer.h"
#include "engine/render/ColorCompositions.h"
#include "engine/render/GammaLut.h"
#include "engine/render/LookupTables.h"

namespace quadrel {

namespace {

using cartesian_steps::RayLine;
using cartesian_steps::StepPosition;
using cartesian_steps::StepRange;
using Curve = std::array<uint8_t, 256>;

// Values fixed for the whole pass.
struct PassContext {
    const CartesianColorCastInputs* inputs = nullptr;
    int32_t pixelStride = 1;
    // Steps of a ray, z1 - z0, or 0 when z1 <= z0.
    int64_t steps = 0;
    // Primary, companion, colour primary, colour companion.
    std::array<Curve, 4> curves{};
    // Mode 20: the depth table and the entry each ray starts at.
    const int32_t* depth = nullptr;
    int32_t depthCount = 0;
    int32_t depthStart = 0;
};

// How one family reads the colour channel at a step.
template <bool kSigned, bool kLanes>
struct ColorChannel {
    // Signed family: the gate of the step's cell.
    static bool Gate(const CartesianColorCastInputs& in, ptrdiff_t base)
    {
        return in.color[base] > kColorGateLimit;
    }

    // Signed family, at a gated step: the signed sample, neutral within the threshold.
    static int32_t Signed(const CartesianColorCastInputs& in, const StepPosition& p, ptrdiff_t base)
    {
        const int32_t s = p.template Sample<kLanes>(in.signedColor, base, in.ray);
        return std::abs(s - kNeutralSigned) <= in.sampleThreshold ? kNeutralSigned : s;
    }

    // The grey sample and the colour table index of a step: the grey-and-colour
    // family samples both volumes at once.
    static void GreyAndIndex(const CartesianColorCastInputs& in, const StepPosition& p,
                             ptrdiff_t base, int32_t& grey, int32_t& index)
    {
        if constexpr (kSigned) {
            grey = p.template Sample<kLanes>(in.ray.grey, base, in.ray);
            index = Index(in, p, base);
        } else {
            int32_t c = 0;
            p.template SamplePair<kLanes>(in.ray.grey, in.color, base, in.ray, grey, c);
            index = c > in.sampleThreshold ? c : 0;
        }
    }

    // The index of the colour opacity tables: grey-and-colour family the colour
    // sample above the threshold, else 0; signed family the signed sample where the
    // gate holds, else neutral.
    static int32_t Index(const CartesianColorCastInputs& in, const StepPosition& p, ptrdiff_t base)
    {
        if constexpr (kSigned) {
            return Gate(in, base) ? Signed(in, p, base) : kNeutralSigned;
        } else {
            const int32_t c = p.template Sample<kLanes>(in.color, base, in.ray);
            return c > in.sampleThreshold ? c : 0;
        }
    }
};

// Mode 20: the colour composite and its depth-weighted companion.
template <bool kSigned, bool kLanes>
class CompositeLoop {
public:
    static constexpr bool kClears = false;

    explicit CompositeLoop(const PassContext& ctx) : ctx_(ctx), in_(*ctx.inputs)
    {
        t_.Start(in_.ray.cap);
        depth_.Start(ctx.depth, ctx.depthCount, ctx.depthStart);
    }

    bool Step(const StepPosition& p, ptrdiff_t base)
    {
        using Channel = ColorChannel<kSigned, kLanes>;
        if constexpr (kSigned) {
            if (Channel::Gate(in_, base)) {
                const int32_t s = Channel::Signed(in_, p, base);
                const int32_t a = in_.color1[s];
                if (a != 0) {
                    const int32_t entry = depth_.Entry();
                    const int32_t w = t_.Weigh(a);
                    if (sum_.sides.Add(w, s, in_.split)) {
                        highDepth_ += entry * w;
                    } else {
                        lowDepth_ += entry * w;
                    }
                }
            }
        } else {
            const int32_t c = p.template Sample<kLanes>(in_.color, base, in_.ray);
            if (c > in_.sampleThreshold) {
                const int32_t a = in_.ray.opacity[c];
                if (a != 0) {
                    const int32_t entry = depth_.Entry();
                    const int32_t w = t_.Weigh(a);
                    sum_.sum += w * c;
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

    void Write(size_t pixel) const
    {
        if constexpr (kSigned) {
            const bool high = highDepth_ > lowDepth_;
            in_.ray.primary[pixel] =
                SignedMagnitudeByte(high, (high ? sum_.sides.high : sum_.sides.low) >> 20);
            in_.ray.companion[pixel] =
                SignedMagnitudeByte(high, (high ? highDepth_ : lowDepth_) >> 20);
        } else {
            in_.ray.primary[pixel] = sum_.Byte(ctx_.curves[0].data());
            in_.ray.companion[pixel] = ctx_.curves[1][static_cast<size_t>((lowDepth_ >> 20) & 255)];
        }
    }

private:
    const PassContext& ctx_;
    const CartesianColorCastInputs& in_;
    Transmittance t_;
    DepthAttenuation depth_;
    ColorSum<kSigned> sum_;
    // Grey-and-colour family: the depth sum in lowDepth_.
    int32_t highDepth_ = 0;
    int32_t lowDepth_ = 0;
};

// Modes 21 and 22: the colour composite and, in the companion, the largest or the
// mean colour sample (signed family: magnitude on the side of the sums).
template <bool kMean, bool kSigned, bool kLanes>
class StatisticLoop {
public:
    static constexpr bool kClears = false;

    explicit StatisticLoop(const PassContext& ctx) : ctx_(ctx), in_(*ctx.inputs)
    {
        t_.Start(in_.ray.cap);
    }

    bool Step(const StepPosition& p, ptrdiff_t base)
    {
        using Channel = ColorChannel<kSigned, kLanes>;
        if constexpr (kSigned) {
            if (!Channel::Gate(in_, base)) {
                return false;
            }
            const int32_t s = Channel::Signed(in_, p, base);
            const int32_t a = in_.color1[s];
            if (a != 0) {
                const bool high = sum_.sides.Add(t_.Weigh(a), s, in_.split);
                Track(high ? 1 : 0, high ? in_.split.high[s] : in_.split.low[s]);
            }
            return t_.Spent();
        } else {
            const int32_t c = p.template Sample<kLanes>(in_.color, base, in_.ray);
            if (c > in_.sampleThreshold) {
                Track(0, c);
                if (!t_.Spent()) {
                    sum_.sum += t_.Weigh(in_.ray.opacity[c]) * c;
                }
            }
            return false;
        }
    }

    void Write(size_t pixel) const
    {
        in_.ray.primary[pixel] = sum_.Byte(ctx_.curves[0].data());
        if constexpr (kSigned) {
            const bool high = sum_.sides.high > sum_.sides.low;
            const size_t side = high ? 1 : 0;
            int32_t magnitude = maxima_[side].maximum;
            if constexpr (kMean) {
                const MeanTracker& mean = means_[side];
                magnitude = mean.count > 0 ? mean.sum / mean.count : 0;
            }
            in_.ray.companion[pixel] = SignedMagnitudeByte(high, magnitude);
        } else if constexpr (kMean) {
            const MeanTracker& mean = means_[0];
            in_.ray.companion[pixel] =
                mean.sum == 0 ? 1
                              : ctx_.curves[1][static_cast<size_t>((mean.sum / mean.count) & 255)];
        } else {
            in_.ray.companion[pixel] =
                ctx_.curves[1][static_cast<size_t>(maxima_[0].maximum & 255)];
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

    const PassContext& ctx_;
    const CartesianColorCastInputs& in_;
    Transmittance t_;
    ColorSum<kSigned> sum_;
    // By side: 0 the low side (and the grey-and-colour family), 1 the high side.
    std::array<MaximumTracker, 2> maxima_{};
    std::array<MeanTracker, 2> means_{};
};

template <bool kSigned, bool kLanes>
using MaximumLoop = StatisticLoop<false, kSigned, kLanes>;
template <bool kSigned, bool kLanes>
using MeanLoop = StatisticLoop<true, kSigned, kLanes>;

// Modes 25-29: the shared composition of the mode on the step's grey value and
// colour table index.
template <template <bool> class Composition, bool kSigned, bool kLanes>
class CompositionLoop {
public:
    static constexpr bool kClears = true;

    explicit CompositionLoop(const PassContext& ctx)
        : ctx_(ctx),
          in_(*ctx.inputs),
          tables_{in_.grey1, in_.grey2, in_.color1, in_.color2, in_.split},
          composition_(in_.ray.cap)
    {
    }

    bool Step(const StepPosition& p, ptrdiff_t base)
    {
        int32_t g = 0;
        int32_t index = 0;
        ColorChannel<kSigned, kLanes>::GreyAndIndex(in_, p, base, g, index);
        return composition_.Sample(g, index, tables_);
    }

    void Write(size_t pixel) const
    {
        composition_.Write(pixel,
                           {in_.ray.primary, in_.ray.companion, in_.colorPrimary, in_.colorCompanion},
                           ctx_.curves);
    }

private:
    const PassContext& ctx_;
    const CartesianColorCastInputs& in_;
    ColorCompositionTables tables_;
    Composition<kSigned> composition_;
};

template <bool kSigned, bool kLanes>
using GreyColorLoop = CompositionLoop<GreyColorComposition, kSigned, kLanes>;
template <bool kSigned, bool kLanes>
using DualLoop = CompositionLoop<DualComposition, kSigned, kLanes>;

// View row r at the pass's stride.
template <typename Loop, bool kSigned>
int32_t RenderRow(const PassContext& ctx, int32_t r)
{
    const CartesianColorCastInputs& in = *ctx.inputs;
    const CartesianRayCastInputs& ray = in.ray;
    constexpr uint8_t kOutside = kSigned ? kNeutralSigned : 0;
    const size_t width = static_cast<size_t>(ray.width);
    const size_t line = static_cast<size_t>(ray.height - 1 - r) * width;
    if (r < ray.box.y0 || r > ray.box.y1) {
        if constexpr (!Loop::kClears) {
            std::memset(ray.primary + line, kOutside, width);
            std::memset(ray.companion + line, kOutside, width);
        }
        return 0;
    }
    for (int32_t c = 0; c < ray.width; c += ctx.pixelStride) {
        const size_t pixel = line + static_cast<size_t>(c);
        if (c < ray.box.x0 || c > ray.box.x1) {
            if constexpr (!Loop::kClears) {
                ray.primary[pixel] = kOutside;
                ray.companion[pixel] = kOutside;
            }
            continue;
        }
        const RayLine rayLine(ray, c, r);
        StepRange range{0, ctx.steps - 1};
        range.Clip(rayLine.x, ray.m[2], ray.nx);
        range.Clip(rayLine.y, ray.m[6], ray.ny);
        range.Clip(rayLine.z, ray.m[10], ray.nz);
        Loop loop(ctx);
        if (!range.Empty()) {
            StepPosition p = rayLine.At(ray.m, range.first);
            for (int64_t j = range.first; j <= range.last; ++j) {
                if (loop.Step(p, p.Base(ray))) {
                    break;
                }
                p.Advance(ray.m, 1);
            }
        }
        loop.Write(pixel);
    }
    return 0;
}

template <typename Loop, bool kSigned>
void RenderPass(const PassContext& ctx, int32_t threadCount)
{
    const CartesianColorCastInputs& in = *ctx.inputs;
    if constexpr (Loop::kClears) {
        const size_t pixels =
            static_cast<size_t>(in.ray.width) * static_cast<size_t>(in.ray.height);
        const uint8_t colorClear = kSigned ? kNeutralSigned : 0;
        std::memset(in.ray.primary, 0, pixels);
        std::memset(in.ray.companion, 0, pixels);
        std::memset(in.colorPrimary, colorClear, pixels);
        std::memset(in.colorCompanion, colorClear, pixels);
    }
    static_cast<void>(DealRows(in.ray.height, ctx.pixelStride, threadCount,
                               [&ctx](int32_t r) { return RenderRow<Loop, kSigned>(ctx, r); }));
}

template <template <bool, bool> class Loop>
void RenderLoop(const PassContext& ctx, bool isSigned, bool lanes, int32_t threadCount)
{
    if (isSigned) {
        if (lanes) {
            RenderPass<Loop<true, true>, true>(ctx, threadCount);
        } else {
            RenderPass<Loop<true, false>, true>(ctx, threadCount);
        }
    } else if (lanes) {
        RenderPass<Loop<false, true>, false>(ctx, threadCount);
    } else {
        RenderPass<Loop<false, false>, false>(ctx, threadCount);
    }
}

}  // namespace

uint32_t CartesianColorCaster::Run(const CartesianColorModeTraits& traits, ColorFamily family,
                                   const CartesianColorCastInputs& inputs, int32_t threadCount,
                                   CartesianKernelPath path)
{
    const CartesianRayCastInputs& ray = inputs.ray;
    if (ray.width < 1 || ray.height < 1) {
        return ERR_OK;
    }
    const bool isSigned = family == ColorFamily::SignedColor;
    PassContext ctx;
    ctx.inputs = &inputs;
    ctx.pixelStride = ray.preview ? 2 : 1;
    ctx.steps = ray.box.z0 < ray.box.z1 ? int64_t{ray.box.z1} - ray.box.z0 : 0;
    for (size_t image = 0; image < traits.images.size(); ++image) {
        const ColorImageRule& rule = traits.images[image];
        if (!rule.signedOutput && rule.curve.g != 0.0) {
            GammaLut(rule.curve.g, rule.curve.kneeX, rule.curve.kneeY, ctx.curves[image].data());
        }
    }
    std::vector<int32_t> depth;
    if (traits.loop == ColorLoop::Composite && ctx.steps > 0) {
        // d steps per ray; the table holds at least d entries, so a ray starting at
        // (n - (d - 1)) >> 1 stays inside it.
        const double d = static_cast<double>(ctx.steps);
        const double nx = ray.nx;
        const double ny = ray.ny;
        const int32_t n =
            std::max(TruncToInt32(std::sqrt(nx * nx + ny * ny + d * d)).value_or(1), 1);
        try {
            depth.assign(static_cast<size_t>(n), 0);
        } catch (const std::bad_alloc&) {
            return ERR_NULL_OBJECT;
        }
        static_cast<void>(BuildDepthAttenuationTable(depth.data(), n, isSigned ? 1 : 0));
        ctx.depth = depth.data();
        ctx.depthCount = n;
        ctx.depthStart = (n - (static_cast<int32_t>(ctx.steps) - 1)) >> 1;
    }
    const bool lanes = path == CartesianKernelPath::Lanes;
    switch (traits.loop) {
        case ColorLoop::Composite:
            RenderLoop<CompositeLoop>(ctx, isSigned, lanes, threadCount);
            break;
        case ColorLoop::Maximum:
            RenderLoop<MaximumLoop>(ctx, isSigned, lanes, threadCount);
            break;
        case ColorLoop::Mean:
            RenderLoop<MeanLoop>(ctx, isSigned, lanes, threadCount);
            break;
        case ColorLoop::GreyColor:
            RenderLoop<GreyColorLoop>(ctx, isSigned, lanes, threadCount);
            break;
        case ColorLoop::Dual:
            RenderLoop<DualLoop>(ctx, isSigned, lanes, threadCount);
            break;
    }
    return ERR_OK;
}

}  // namespace quadrel
