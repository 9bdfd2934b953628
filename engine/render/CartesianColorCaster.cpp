#include "engine/render/CartesianColorCaster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/AxisCut.h"
#include "engine/render/CartesianAxisTraits.h"
#include "engine/render/CartesianRaySteps.h"
#include "engine/render/ColorRayMarch.h"
#include "engine/render/ColorRayPass.h"
#include "engine/render/LookupTables.h"
#include "engine/render/RowGrains.h"

namespace quadrel {

namespace {

using cartesian_steps::CeilDiv;
using cartesian_steps::RayLine;
using cartesian_steps::StepPosition;
using cartesian_steps::StepRange;

// Values fixed for the whole pass.
struct PassContext {
    const CartesianColorCastInputs* inputs = nullptr;
    int32_t pixelStride = 1;
    // Steps of a ray, z1 - z0, or 0 when z1 <= z0.
    int64_t steps = 0;
    ColorRayPass rays;
    // The axis-walk variant's cut (null in the plain loops) and the level at which
    // its rays of modes 25-29 end.
    const AxisCut* cut = nullptr;
    int32_t stopLevel = 0;
};

// How a loop samples a channel at an inside step.
enum class ChannelSampling : uint8_t {
    // Trilinear (the plain loops; the axis-walk signed family in modes 20-22).
    Trilinear,
    // Trilinear, 0 for a cell holding a voxel of value 0 (axis-walk, modes 20-22
    // of the grey-and-colour family).
    ZeroTested,
    // Preview the cell's base voxel, full quality as ZeroTested (axis-walk, modes 25-29).
    ByQuality,
};

template <bool kAxis, bool kSigned, ColorLoop kLoop>
constexpr ChannelSampling SamplingOf()
{
    if constexpr (!kAxis) {
        return ChannelSampling::Trilinear;
    } else if constexpr (ClearsFourImages(kLoop)) {
        return ChannelSampling::ByQuality;
    } else {
        return kSigned ? ChannelSampling::Trilinear : ChannelSampling::ZeroTested;
    }
}

// A step of a ray, sampled on the path's kernel by the loop's sampling rule only
// where the ray asks.
template <bool kSigned, bool kLanes, ChannelSampling kSampling>
struct CartesianColorSample {
    const CartesianColorCastInputs& in;
    const StepPosition& p;
    ptrdiff_t base;

    // Grey-and-colour family: the colour sample, taking part above the threshold;
    // signed family: the signed sample, taking part where the gate holds.
    bool Color(int32_t& value) const
    {
        if constexpr (kSigned) {
            if (!Gate()) {
                return false;
            }
            value = Signed();
            return true;
        } else {
            value = Channel(in.color);
            return value > in.sampleThreshold;
        }
    }

    // The grey sample and the colour table index: grey-and-colour family the
    // colour sample above the threshold, else 0 (both volumes sampled at once);
    // signed family the signed sample where the gate holds, else neutral.
    void GreyAndIndex(int32_t& grey, int32_t& index) const
    {
        if constexpr (kSigned) {
            grey = Channel(in.ray.grey);
            index = Gate() ? Signed() : kNeutralSigned;
        } else {
            int32_t c = 0;
            if (kSampling == ChannelSampling::ByQuality && in.ray.preview) {
                grey = in.ray.grey[base];
                c = in.color[base];
            } else {
                // One pass over the cell for both volumes; a zero-tested sample of a
                // cell holding a 0 then reads 0.
                p.template SamplePair<kLanes>(in.ray.grey, in.color, base, in.ray, grey, c);
                if constexpr (kSampling != ChannelSampling::Trilinear) {
                    grey = HasZero(in.ray.grey) ? 0 : grey;
                    c = HasZero(in.color) ? 0 : c;
                }
            }
            index = c > in.sampleThreshold ? c : 0;
        }
    }

    // Signed family: the gate of the step's cell.
    [[nodiscard]] bool Gate() const { return in.color[base] > kColorGateLimit; }

    // Signed family, at a gated step: the signed sample, neutral within the threshold.
    [[nodiscard]] int32_t Signed() const
    {
        const int32_t s = Channel(in.signedColor);
        return std::abs(s - kNeutralSigned) <= in.sampleThreshold ? kNeutralSigned : s;
    }

private:
    [[nodiscard]] bool HasZero(const uint8_t* volume) const
    {
        return cartesian_steps::CellHasZero(volume + base, in.ray.nx, in.ray.sliceSize);
    }

    [[nodiscard]] int32_t Channel(const uint8_t* volume) const
    {
        if constexpr (kSampling == ChannelSampling::ByQuality) {
            if (in.ray.preview) {
                return volume[base];
            }
        }
        if constexpr (kSampling != ChannelSampling::Trilinear) {
            if (HasZero(volume)) {
                return 0;
            }
        }
        return p.template Sample<kLanes>(volume, base, in.ray);
    }
};

// How the rays of view row r step: z0 .. z1 - 1 clipped to the inside run, one
// sample a step, each step a group of its own. Modes 20-22 write the outside
// value into the columns outside the box.
//
// Axis-walk variant (kAxis): a ray first passes its cut steps (AxisCut), then
// samples by the loop's rule (SamplingOf). Rays of modes 25-29 take z1 too; in
// preview, while the pass does not cut, they begin with the coarse phase (steps
// of four, a step whose extra voxel and the one two rows on are transparent
// skipped unsampled, back to the step after the previous coarse sample at the
// first grey opacity, nothing composited until then), and in both qualities they
// end once every transmittance is at or below the pass's stop level.
template <bool kSigned, bool kLanes, bool kClears, bool kAxis>
class CartesianColorSteps {
public:
    static constexpr uint8_t kOutside = kSigned ? kNeutralSigned : 0;

    CartesianColorSteps(const PassContext& ctx, int32_t r) : ctx_(ctx), in_(*ctx.inputs), r_(r) {}

    void Outside(size_t pixel) const
    {
        if constexpr (!kClears) {
            in_.ray.primary[pixel] = kOutside;
            in_.ray.companion[pixel] = kOutside;
        }
    }

    template <typename Ray>
    void Walk(int32_t c, Ray& ray) const
    {
        using Sample = CartesianColorSample<kSigned, kLanes, SamplingOf<kAxis, kSigned, Ray::kLoop>()>;
        const CartesianRayCastInputs& in = in_.ray;
        const RayLine line(in, c, r_);
        StepRange range{0, ctx_.steps - 1};
        range.Clip(line.x, in.m[2], in.nx);
        range.Clip(line.y, in.m[6], in.ny);
        range.Clip(line.z, in.m[10], in.nz);
        if (range.Empty()) {
            return;
        }
        int64_t first = range.first;
        if constexpr (kAxis) {
            const StepPosition start = line.At(in.m, range.first);
            first = ctx_.cut->SkipCutSteps(range.first, range.last, ctx_.cut->CutSteps(c, r_),
                                           start.x, start.y, start.z, in.m[2], in.m[6],
                                           in.m[10]);
            if constexpr (kClears) {
                MarchComposition<Sample>(line, range, first, ray);
                return;
            }
        }
        StepPosition p = line.At(in.m, first);
        for (int64_t j = first; j <= range.last; ++j) {
            const Sample sample{in_, p, p.Base(in)};
            if (ray.Step(sample) && ray.Ended()) {
                break;
            }
            p.Advance(in.m, 1);
        }
    }

private:
    // Axis-walk modes 25-29 from their first uncut step. The coarse phase ends at the
    // first step with a grey opacity (the pass's grey tables), not at the first step
    // whose grey or extra value is non-empty as in the grey composite: the extra volume
    // only decides which preview steps are skipped, as in the acquisition families'
    // modes 25-29, so one volume opens its fine phase at the same step in every family.
    template <typename Sample, typename Ray>
    void MarchComposition(const RayLine& line, const StepRange& range, int64_t first,
                          Ray& ray) const
    {
        const CartesianRayCastInputs& in = in_.ray;
        const bool coarse = in.preview && !ctx_.cut->cutting;
        const ptrdiff_t twoRows = 2 * static_cast<ptrdiff_t>(in.nx);
        const auto skipped = [&](ptrdiff_t base) {
            return coarse && base + twoRows < in.voxelCount &&
                   ((in.opacity[in.extra[base]] + in.opacity[in.extra[base + twoRows]]) >> 1) == 0;
        };
        int64_t j = first;
        if (coarse) {
            j = CeilDiv(range.first, 4) * 4;
            bool found = false;
            for (; j <= range.last; j += 4) {
                const StepPosition p = line.At(in.m, j);
                const ptrdiff_t base = p.Base(in);
                if (skipped(base)) {
                    continue;
                }
                int32_t grey = 0;
                int32_t index = 0;
                Sample{in_, p, base}.GreyAndIndex(grey, index);
                if (ray.GreyOpaque(grey)) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                return;
            }
            j = std::max(j > 0 ? j - 3 : j, range.first);
        }
        StepPosition p = line.At(in.m, j);
        for (; j <= range.last; ++j) {
            const ptrdiff_t base = p.Base(in);
            if (!skipped(base)) {
                int32_t grey = 0;
                int32_t index = 0;
                Sample{in_, p, base}.GreyAndIndex(grey, index);
                ray.Composite(grey, index);
            }
            if (ray.SpentTo(ctx_.stopLevel)) {
                break;
            }
            p.Advance(in.m, 1);
        }
    }

    const PassContext& ctx_;
    const CartesianColorCastInputs& in_;
    int32_t r_;
};

// View row r at the pass's stride. The axis-walk variant casts every row and
// column; only the box's depth range applies.
template <typename Ray, bool kSigned, bool kLanes, bool kAxis>
int32_t RenderRow(const PassContext& ctx, int32_t r)
{
    constexpr bool kClears = ClearsFourImages(Ray::kLoop);
    using Steps = CartesianColorSteps<kSigned, kLanes, kClears, kAxis>;
    const CartesianRayCastInputs& ray = ctx.inputs->ray;
    const size_t width = static_cast<size_t>(ray.width);
    const size_t line = static_cast<size_t>(ray.height - 1 - r) * width;
    RenderBox box = ray.box;
    if constexpr (kAxis) {
        box.x0 = 0;
        box.x1 = ray.width - 1;
    } else if (r < ray.box.y0 || r > ray.box.y1) {
        if constexpr (!kClears) {
            std::memset(ray.primary + line, Steps::kOutside, width);
            std::memset(ray.companion + line, Steps::kOutside, width);
        }
        return 0;
    }
    ColorRayMarch<kSigned, true>::template CastRow<Ray>(ctx.rays, Steps(ctx, r), box, ray.width,
                                                        ctx.pixelStride, line);
    return 0;
}

template <typename Ray, bool kSigned, bool kLanes, bool kAxis>
void RenderPass(const PassContext& ctx, const ParallelRows& rows)
{
    const CartesianColorCastInputs& in = *ctx.inputs;
    if constexpr (ClearsFourImages(Ray::kLoop)) {
        const size_t pixels =
            static_cast<size_t>(in.ray.width) * static_cast<size_t>(in.ray.height);
        const uint8_t colorClear = kSigned ? kNeutralSigned : 0;
        std::memset(in.ray.primary, 0, pixels);
        std::memset(in.ray.companion, 0, pixels);
        std::memset(in.colorPrimary, colorClear, pixels);
        std::memset(in.colorCompanion, colorClear, pixels);
    }
    const int32_t stride = ctx.pixelStride;
    rows.Run((in.ray.height + stride - 1) / stride, kViewRowGrain,
             [&ctx, stride](int32_t first, int32_t end) {
                 for (int32_t i = first; i < end; ++i) {
                     RenderRow<Ray, kSigned, kLanes, kAxis>(ctx, i * stride);
                 }
             });
}

// The rays of `loop`; the signed family's spent rays of modes 21 and 22 end.
template <bool kSigned, bool kLanes, bool kAxis>
void RenderLoop(const PassContext& ctx, ColorLoop loop, const ParallelRows& rows)
{
    ColorRayMarch<kSigned, true>::ForLoop(loop, [&]<typename Ray>(std::type_identity<Ray>) {
        RenderPass<Ray, kSigned, kLanes, kAxis>(ctx, rows);
    });
}

template <bool kAxis>
void RenderFamilyLoop(const PassContext& ctx, ColorLoop loop, bool isSigned,
                      CartesianKernelPath path, const ParallelRows& rows)
{
    if (path == CartesianKernelPath::Lanes) {
        if (isSigned) {
            RenderLoop<true, true, kAxis>(ctx, loop, rows);
        } else {
            RenderLoop<false, true, kAxis>(ctx, loop, rows);
        }
    } else if (isSigned) {
        RenderLoop<true, false, kAxis>(ctx, loop, rows);
    } else {
        RenderLoop<false, false, kAxis>(ctx, loop, rows);
    }
}

// The pass of `traits` in either variant (cut null: plain).
uint32_t RunVariant(const CartesianColorModeTraits& traits, ColorFamily family,
                    const CartesianColorCastInputs& inputs, const AxisCut* cut,
                    const ParallelRows& rows, CartesianKernelPath path)
{
    const CartesianRayCastInputs& ray = inputs.ray;
    if (ray.width < 1 || ray.height < 1) {
        return ERR_OK;
    }
    const bool isSigned = family == ColorFamily::SignedColor;
    const bool axis = cut != nullptr;
    PassContext ctx;
    ctx.inputs = &inputs;
    ctx.cut = cut;
    ctx.stopLevel = ray.preview ? kAxisColorPreviewStop : 0;
    ctx.pixelStride = ray.preview ? 2 : 1;
    const int64_t span = int64_t{ray.box.z1} - ray.box.z0;
    // Axis-walk rays of modes 25-29 take z1 too.
    const bool farStep = axis && ClearsFourImages(traits.loop);
    ctx.steps = span < 0 ? 0 : (farStep ? span + 1 : span);
    ctx.rays.images = {ray.primary, ray.companion, inputs.colorPrimary, inputs.colorCompanion};
    ctx.rays.BuildCurves(traits);
    ctx.rays.opacity = ray.opacity;
    ctx.rays.tables = {inputs.grey1, inputs.grey2, inputs.color1, inputs.color2, inputs.split};
    ctx.rays.cap = ray.cap;
    std::vector<int32_t> depth;
    if (traits.loop == ColorLoop::Composite && ctx.steps > 0) {
        // d steps per ray; the table holds at least d entries, so a ray starting at
        // (n - (d - 1)) >> 1 stays inside it. The axis-walk table is one step
        // deeper, squares in integers.
        const int64_t d = ctx.steps;
        const int64_t tableDepth = axis ? d + kAxisAttenuationDepthExtra : d;
        const int64_t squares =
            int64_t{ray.nx} * ray.nx + int64_t{ray.ny} * ray.ny + tableDepth * tableDepth;
        const int32_t n =
            std::max(TruncToInt32(std::sqrt(static_cast<double>(squares))).value_or(1), 1);
        try {
            depth.assign(static_cast<size_t>(n), 0);
        } catch (const std::bad_alloc&) {
            return ERR_NULL_OBJECT;
        }
        static_cast<void>(BuildDepthAttenuationTable(depth.data(), n, isSigned ? 1 : 0));
        ctx.rays.depth = depth.data();
        ctx.rays.depthCount = n;
        ctx.rays.depthStart = (n - (static_cast<int32_t>(d) - 1)) >> 1;
    }
    if (axis) {
        // A ray reads cells that earlier rays erased: erasing passes run in order.
        RenderFamilyLoop<true>(ctx, traits.loop, isSigned, path,
                               cut->Erases() ? ParallelRows::CallingThreadOnly() : rows);
    } else {
        RenderFamilyLoop<false>(ctx, traits.loop, isSigned, path, rows);
    }
    return ERR_OK;
}

}  // namespace

uint32_t CartesianColorCaster::Run(const CartesianColorModeTraits& traits, ColorFamily family,
                                   const CartesianColorCastInputs& inputs, const ParallelRows& rows,
                                   CartesianKernelPath path)
{
    return RunVariant(traits, family, inputs, nullptr, rows, path);
}

uint32_t CartesianColorCaster::RunAxis(const CartesianColorModeTraits& traits, ColorFamily family,
                                       const CartesianColorCastInputs& inputs, const AxisCut& cut,
                                       const ParallelRows& rows, CartesianKernelPath path)
{
    return RunVariant(traits, family, inputs, &cut, rows, path);
}

}  // namespace quadrel
