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
#include "engine/render/CartesianRaySteps.h"
#include "engine/render/ColorRayMarch.h"
#include "engine/render/ColorRayPass.h"
#include "engine/render/LookupTables.h"
#include "engine/render/RowGrains.h"

namespace quadrel {

namespace {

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
};

// A step of a ray, sampled on the path's kernel only where the ray asks.
template <bool kSigned, bool kLanes>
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
            value = p.template Sample<kLanes>(in.color, base, in.ray);
            return value > in.sampleThreshold;
        }
    }

    // The grey sample and the colour table index: grey-and-colour family the
    // colour sample above the threshold, else 0 (both volumes sampled at once);
    // signed family the signed sample where the gate holds, else neutral.
    void GreyAndIndex(int32_t& grey, int32_t& index) const
    {
        if constexpr (kSigned) {
            grey = p.template Sample<kLanes>(in.ray.grey, base, in.ray);
            index = Gate() ? Signed() : kNeutralSigned;
        } else {
            int32_t c = 0;
            p.template SamplePair<kLanes>(in.ray.grey, in.color, base, in.ray, grey, c);
            index = c > in.sampleThreshold ? c : 0;
        }
    }

    // Signed family: the gate of the step's cell.
    [[nodiscard]] bool Gate() const { return in.color[base] > kColorGateLimit; }

    // Signed family, at a gated step: the signed sample, neutral within the threshold.
    [[nodiscard]] int32_t Signed() const
    {
        const int32_t s = p.template Sample<kLanes>(in.signedColor, base, in.ray);
        return std::abs(s - kNeutralSigned) <= in.sampleThreshold ? kNeutralSigned : s;
    }
};

// How the rays of view row r step: z0 .. z1 - 1 clipped to the inside run, one
// sample a step, each step a group of its own. Modes 20-22 write the outside
// value into the columns outside the box.
template <bool kSigned, bool kLanes, bool kClears>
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
        const CartesianRayCastInputs& in = in_.ray;
        const RayLine line(in, c, r_);
        StepRange range{0, ctx_.steps - 1};
        range.Clip(line.x, in.m[2], in.nx);
        range.Clip(line.y, in.m[6], in.ny);
        range.Clip(line.z, in.m[10], in.nz);
        if (range.Empty()) {
            return;
        }
        StepPosition p = line.At(in.m, range.first);
        for (int64_t j = range.first; j <= range.last; ++j) {
            const CartesianColorSample<kSigned, kLanes> sample{in_, p, p.Base(in)};
            if (ray.Step(sample) && ray.Ended()) {
                break;
            }
            p.Advance(in.m, 1);
        }
    }

private:
    const PassContext& ctx_;
    const CartesianColorCastInputs& in_;
    int32_t r_;
};

// View row r at the pass's stride.
template <typename Ray, bool kSigned, bool kLanes>
int32_t RenderRow(const PassContext& ctx, int32_t r)
{
    constexpr bool kClears = ClearsFourImages(Ray::kLoop);
    using Steps = CartesianColorSteps<kSigned, kLanes, kClears>;
    const CartesianRayCastInputs& ray = ctx.inputs->ray;
    const size_t width = static_cast<size_t>(ray.width);
    const size_t line = static_cast<size_t>(ray.height - 1 - r) * width;
    if (r < ray.box.y0 || r > ray.box.y1) {
        if constexpr (!kClears) {
            std::memset(ray.primary + line, Steps::kOutside, width);
            std::memset(ray.companion + line, Steps::kOutside, width);
        }
        return 0;
    }
    ColorRayMarch<kSigned, true>::template CastRow<Ray>(ctx.rays, Steps(ctx, r), ray.box, ray.width,
                                                        ctx.pixelStride, line);
    return 0;
}

template <typename Ray, bool kSigned, bool kLanes>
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
                     RenderRow<Ray, kSigned, kLanes>(ctx, i * stride);
                 }
             });
}

// The rays of `loop`; the signed family's spent rays of modes 21 and 22 end.
template <bool kSigned, bool kLanes>
void RenderLoop(const PassContext& ctx, ColorLoop loop, const ParallelRows& rows)
{
    ColorRayMarch<kSigned, true>::ForLoop(loop, [&]<typename Ray>(std::type_identity<Ray>) {
        RenderPass<Ray, kSigned, kLanes>(ctx, rows);
    });
}

}  // namespace

uint32_t CartesianColorCaster::Run(const CartesianColorModeTraits& traits, ColorFamily family,
                                   const CartesianColorCastInputs& inputs, const ParallelRows& rows,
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
    ctx.rays.images = {ray.primary, ray.companion, inputs.colorPrimary, inputs.colorCompanion};
    ctx.rays.BuildCurves(traits);
    ctx.rays.opacity = ray.opacity;
    ctx.rays.tables = {inputs.grey1, inputs.grey2, inputs.color1, inputs.color2, inputs.split};
    ctx.rays.cap = ray.cap;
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
        ctx.rays.depth = depth.data();
        ctx.rays.depthCount = n;
        ctx.rays.depthStart = (n - (static_cast<int32_t>(ctx.steps) - 1)) >> 1;
    }
    if (path == CartesianKernelPath::Lanes) {
        if (isSigned) {
            RenderLoop<true, true>(ctx, traits.loop, rows);
        } else {
            RenderLoop<false, true>(ctx, traits.loop, rows);
        }
    } else if (isSigned) {
        RenderLoop<true, false>(ctx, traits.loop, rows);
    } else {
        RenderLoop<false, false>(ctx, traits.loop, rows);
    }
    return ERR_OK;
}

}  // namespace quadrel
