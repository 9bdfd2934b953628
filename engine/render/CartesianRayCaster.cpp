#include "engine/render/CartesianRayCaster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/AxisCut.h"
#include "engine/render/CartesianAxisTraits.h"
#include "engine/render/CartesianRaySteps.h"
#include "engine/render/CartesianStepBlock.h"
#include "engine/render/GammaLut.h"
#include "engine/render/LaneRayStatistics.h"
#include "engine/render/LookupTables.h"
#include "engine/render/NumericsToolkit.h"
#include "engine/render/RowGrains.h"
#include "engine/render/ray_accumulators.h"

namespace quadrel {

namespace {

using cartesian_steps::CeilDiv;
using cartesian_steps::RayLine;
using cartesian_steps::StepPosition;
using cartesian_steps::StepRange;
using Curve = std::array<uint8_t, 256>;

// Values fixed for the whole pass.
struct PassContext {
    const CartesianRayCastInputs* inputs = nullptr;
    int32_t pixelStride = 1;
    // Steps of the box, z1 - z0 + 1, or 0 for an inverted step range.
    int64_t steps = 0;
    Curve maximumCurve{};
    Curve minimumCurve{};
    Curve sumCurve{};
    Curve attenuationCurve{};
    // Ray sums by pixel (line x width + column), modes with a normalised sum.
    int32_t* work = nullptr;
    // Depth attenuation ramp and the entry each ray starts at.
    const int32_t* attenuation = nullptr;
    int32_t attenuationCount = 0;
    int32_t attenuationStart = 0;
    // The axis-walk variant's cut (null in the plain loops).
    const AxisCut* cut = nullptr;

    [[nodiscard]] const uint8_t* CurveOf(ImageCurve curve) const
    {
        switch (curve) {
            case ImageCurve::FirstByte:
                return inputs->firstByteCurve;
            case ImageCurve::SecondByte:
                return inputs->secondByteCurve;
            case ImageCurve::Maximum:
                return maximumCurve.data();
            case ImageCurve::Minimum:
                return minimumCurve.data();
            case ImageCurve::Sum:
                return sumCurve.data();
            case ImageCurve::Attenuation:
                return attenuationCurve.data();
        }
        return sumCurve.data();
    }
};

// What one ray hands to its pixel.
struct RayResult {
    int32_t greyComposite = 0;
    int32_t extraComposite = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t raySum = 0;
    int32_t attenuated = 0;
};

// The sample of a volume at an inside step: the plain loops interpolate; the
// axis-walk loops take the cell's base voxel in preview and, in full quality, 0
// for a cell holding a voxel of value 0, else the interpolated value.
template <bool kAxis, bool kLanes>
int32_t SampleAt(const StepPosition& p, const uint8_t* volume, ptrdiff_t base,
                 const CartesianRayCastInputs& in)
{
    if constexpr (kAxis) {
        if (in.preview) {
            return volume[base];
        }
        if (cartesian_steps::CellHasZero(volume + base, in.nx, in.sliceSize)) {
            return 0;
        }
    }
    return p.template Sample<kLanes>(volume, base, in);
}

// Both volumes of mode 0 at one step, by SampleAt's rule; the axis-walk loops
// fetch the two in one pass over the cell.
template <bool kAxis, bool kLanes>
void SamplePairAt(const StepPosition& p, ptrdiff_t base, const CartesianRayCastInputs& in,
                  int32_t& grey, int32_t& extra)
{
    if constexpr (kAxis) {
        if (in.preview) {
            grey = in.grey[base];
            extra = in.extra[base];
            return;
        }
        p.template SamplePair<kLanes>(in.grey, in.extra, base, in, grey, extra);
        if (cartesian_steps::CellHasZero(in.grey + base, in.nx, in.sliceSize)) {
            grey = 0;
        }
        if (cartesian_steps::CellHasZero(in.extra + base, in.nx, in.sliceSize)) {
            extra = 0;
        }
    } else {
        grey = p.template Sample<kLanes>(in.grey, base, in);
        extra = p.template Sample<kLanes>(in.extra, base, in);
    }
}

// The cut steps of a ray (see AxisCut::SkipCutSteps); the first step it samples.
int64_t SkipCutSteps(const PassContext& ctx, const RayLine& ray, const StepRange& range,
                     int64_t cutSteps)
{
    const auto& m = ctx.inputs->m;
    const StepPosition p = ray.At(m, range.first);
    return ctx.cut->SkipCutSteps(range.first, range.last, cutSteps, p.x, p.y, p.z, m[2], m[6],
                                 m[10]);
}

// Mode 0: transmittance compositing of both volumes, coarse steps of four until a
// non-empty sample, then back to the step after the previous coarse sample and on
// in single steps until both transmittances are spent.
//
// Axis-walk variant: the coarse phase runs only in preview and only while the
// pass does not cut; otherwise the ray steps one from its first uncut step.
template <bool kLanes, bool kAxis>
RayResult CompositeRay(const PassContext& ctx, const RayLine& ray, const StepRange& range,
                       int64_t cutSteps)
{
    const CartesianRayCastInputs& in = *ctx.inputs;
    const int32_t* opacity = in.opacity;
    TransmittanceCompositor grey;
    TransmittanceCompositor extra;
    grey.Start(in.cap);
    extra.Start(in.cap);
    const ptrdiff_t twoRows = 2 * static_cast<ptrdiff_t>(in.nx);
    // Preview only: a step whose extra voxel and the one two rows on are transparent
    // is skipped without sampling.
    const auto skipped = [&](ptrdiff_t base) {
        return in.preview && base + twoRows < in.voxelCount &&
               ((opacity[in.extra[base]] + opacity[in.extra[base + twoRows]]) >> 1) == 0;
    };
    RayResult result;
    if (range.Empty()) {
        return result;
    }
    bool found = false;
    int64_t fineStart = range.first;
    if (!kAxis || (in.preview && !ctx.cut->cutting)) {
        int64_t j = CeilDiv(range.first, 4) * 4;
        for (; j <= range.last; j += 4) {
            const StepPosition p = ray.At(in.m, j);
            const ptrdiff_t base = p.Base(in);
            if (skipped(base)) {
                continue;
            }
            if (opacity[SampleAt<kAxis, kLanes>(p, in.grey, base, in)] != 0 ||
                opacity[SampleAt<kAxis, kLanes>(p, in.extra, base, in)] != 0) {
                found = true;
                break;
            }
        }
        fineStart = std::max(j > 0 ? j - 3 : j, range.first);
    } else {
        found = true;
        fineStart = SkipCutSteps(ctx, ray, range, cutSteps);
    }
    if (found) {
        StepPosition p = ray.At(in.m, fineStart);
        for (int64_t k = fineStart; k <= range.last; ++k) {
            const ptrdiff_t base = p.Base(in);
            if (!skipped(base)) {
                int32_t g = 0;
                int32_t e = 0;
                SamplePairAt<kAxis, kLanes>(p, base, in, g, e);
                grey.Add(opacity[g], g);
                extra.Add(opacity[e], e);
            }
            if (grey.transmittance <= in.previewCode && extra.transmittance <= in.previewCode) {
                break;
            }
            p.Advance(in.m, 1);
        }
    }
    result.greyComposite = grey.CurveIndex();
    result.extraComposite = extra.CurveIndex();
    return result;
}

// Rays that sample the grey volume alone, feed no depth ramp and run to the last
// step take their steps a block at a time.
constexpr bool SamplesInBlocks(const CartesianModeTraits& traits)
{
    return !traits.samplesExtra && !traits.attenuated && traits.rayEnd == RayEnd::LastStep;
}

#if defined(__SSE2__)
// The whole blocks of a ray's steps from p on: the samples on lanes, the ray
// statistics on lanes, the grey compositor fed in step order until it is done.
// Leaves p at the first step after the blocks and returns that step.
template <size_t Row, bool kZeroTest>
int64_t MarchBlocks(const PassContext& ctx, const StepRange& range, StepPosition& p,
                    OpacityCompositor& grey, MaximumTracker& maximum,
                    MinimumPositiveTracker& minimum, RaySum& sum)
{
    constexpr const CartesianModeTraits& kTraits = kCartesianModeTraits[Row];
    const CartesianRayCastInputs& in = *ctx.inputs;
    LaneRayStatistics statistics;
    int64_t j = range.first;
    for (; j + cartesian_steps::kStepBlock - 1 <= range.last; j += cartesian_steps::kStepBlock) {
        const __m128i samples = cartesian_steps::SampleStepBlock<kZeroTest>(in.grey, p, in);
        statistics.Add(samples);
        if constexpr (kTraits.greyCompositor == Compositor::Opacity) {
            if (!grey.done) {
                alignas(16) std::array<int16_t, cartesian_steps::kStepBlock> values{};
                _mm_store_si128(reinterpret_cast<__m128i*>(values.data()), samples);
                for (const int16_t g : values) {
                    grey.Add(in.opacity[g], g, in.threshold, in.cap);
                }
            }
        }
        p.Advance(in.m, static_cast<int32_t>(cartesian_steps::kStepBlock));
    }
    statistics.FoldInto(maximum, minimum, sum);
    return j;
}
#endif

// Modes 1-17: every inside step samples the grey volume and feeds the row's
// statistics and compositors.
//
// Axis-walk variant: the cut steps first (see SkipCutSteps), then the march.
template <size_t Row, bool kLanes, bool kAxis>
RayResult MarchRay(const PassContext& ctx, const RayLine& ray, const StepRange& range,
                   int64_t cutSteps)
{
    constexpr const CartesianModeTraits& kTraits = kCartesianModeTraits[Row];
    const CartesianRayCastInputs& in = *ctx.inputs;
    const int32_t* opacity = in.opacity;
    OpacityCompositor grey;
    OpacityCompositor extra;
    MaximumTracker maximum;
    MinimumPositiveTracker minimum;
    RaySum sum;
    DepthAttenuation attenuation;
    grey.Start();
    extra.Start();
    maximum.Start();
    minimum.Start();
    sum.Start();
    if constexpr (kTraits.attenuated) {
        attenuation.Start(ctx.attenuation, ctx.attenuationCount, ctx.attenuationStart);
    }
    if (!range.Empty()) {
        int64_t j = range.first;
        if constexpr (kAxis) {
            j = SkipCutSteps(ctx, ray, range, cutSteps);
        }
        StepPosition p = ray.At(in.m, j);
#if defined(__SSE2__)
        if constexpr (kLanes && SamplesInBlocks(kTraits)) {
            // Preview samples of the axis-walk loops read one voxel: no blocks.
            if (!kAxis || !in.preview) {
                StepRange rest{j, range.last};
                j = MarchBlocks<Row, kAxis>(ctx, rest, p, grey, maximum, minimum, sum);
            }
        }
#endif
        for (; j <= range.last; ++j) {
            const ptrdiff_t base = p.Base(in);
            if constexpr (kTraits.samplesExtra) {
                // The extra volume is only composited: once done it is not sampled.
                if (!extra.done) {
                    const int32_t e = SampleAt<kAxis, kLanes>(p, in.extra, base, in);
                    extra.Add(opacity[e], e, in.threshold, in.cap);
                }
            }
            const int32_t g = SampleAt<kAxis, kLanes>(p, in.grey, base, in);
            if constexpr (kTraits.maximum) {
                maximum.Add(g);
            }
            if constexpr (kTraits.minimum) {
                minimum.Add(g);
            }
            if constexpr (kTraits.raySum) {
                sum.Add(g);
            }
            if constexpr (kTraits.greyCompositor == Compositor::Opacity) {
                const int32_t contribution = grey.Add(opacity[g], g, in.threshold, in.cap);
                if constexpr (kTraits.attenuated) {
                    attenuation.Step(contribution);
                }
            }
            if constexpr (kTraits.rayEnd == RayEnd::GreyDone) {
                if (grey.done) {
                    break;
                }
            } else if constexpr (kTraits.rayEnd == RayEnd::BothDone) {
                if (grey.done && extra.done) {
                    break;
                }
            }
            p.Advance(in.m, 1);
        }
    }
    RayResult result;
    result.greyComposite = grey.CurveIndex();
    result.extraComposite = extra.CurveIndex();
    result.maximum = maximum.CurveIndex();
    result.minimum = minimum.CurveIndex();
    result.raySum = sum.sum;
    result.attenuated = attenuation.CurveIndex();
    return result;
}

constexpr int32_t ValueOf(RayValue value, const RayResult& ray)
{
    switch (value) {
        case RayValue::GreyComposite:
            return ray.greyComposite;
        case RayValue::ExtraComposite:
            return ray.extraComposite;
        case RayValue::Maximum:
            return ray.maximum;
        case RayValue::Minimum:
            return ray.minimum;
        case RayValue::NormalisedSum:
            return ray.raySum;
        case RayValue::Attenuated:
            return ray.attenuated;
    }
    return 0;
}

// One image's pixel of a ray: its curve byte, or the ray sum into the work buffer.
template <RayValue kValue, ImageCurve kCurve>
void WritePixel(const PassContext& ctx, const RayResult& ray, uint8_t* pixel, int32_t* work)
{
    if constexpr (kValue == RayValue::NormalisedSum) {
        *work = ray.raySum;
    } else {
        *pixel = ctx.CurveOf(kCurve)[ValueOf(kValue, ray)];
    }
}

// A pixel outside the box: 0, or a ray sum of 0.
template <RayValue kValue>
void ClearPixel(uint8_t* pixel, int32_t* work)
{
    if constexpr (kValue == RayValue::NormalisedSum) {
        *work = 0;
    } else {
        *pixel = 0;
    }
}

// View row r at the pass's stride; returns the row's largest ray sum. The
// axis-walk variant casts the columns its row of kCartesianAxisRows names and
// bounds them by the render box only where that row says so.
template <size_t Row, bool kLanes, bool kAxis>
int32_t RenderRow(const PassContext& ctx, int32_t r)
{
    constexpr const CartesianModeTraits& kTraits = kCartesianModeTraits[Row];
    constexpr bool kPrimarySum = kTraits.primary.value == RayValue::NormalisedSum;
    constexpr bool kCompanionSum = kTraits.companion.value == RayValue::NormalisedSum;
    constexpr bool kBoxBounds = !kAxis || kCartesianAxisRows[Row].boxBounds;
    constexpr bool kWholeImage = !kAxis || kCartesianAxisRows[Row].wholeImage;
    const CartesianRayCastInputs& in = *ctx.inputs;
    const size_t width = static_cast<size_t>(in.width);
    const size_t line = static_cast<size_t>(in.height - 1 - r);
    uint8_t* primary = in.primary + line * width;
    uint8_t* companion = in.companion + line * width;
    int32_t* work = ctx.work != nullptr ? ctx.work + line * width : nullptr;
    const int32_t s = ctx.pixelStride;
    const int32_t columnEnd = kWholeImage ? in.width : in.width - 1;

    if (kBoxBounds && (r < in.box.y0 || r > in.box.y1)) {
        if constexpr (!kPrimarySum) {
            std::memset(primary, 0, width);
        }
        if constexpr (!kCompanionSum) {
            std::memset(companion, 0, width);
        }
        if constexpr (kPrimarySum || kCompanionSum) {
            for (int32_t c = 0; c < in.width; c += s) {
                work[c] = 0;
            }
        }
        return 0;
    }
    int32_t rowMaximum = 0;
    for (int32_t c = 0; c < columnEnd; c += s) {
        int32_t* workPixel = work != nullptr ? work + c : nullptr;
        if (kBoxBounds && (c < in.box.x0 || c > in.box.x1)) {
            ClearPixel<kTraits.primary.value>(primary + c, workPixel);
            ClearPixel<kTraits.companion.value>(companion + c, workPixel);
            continue;
        }
        const RayLine ray(in, c, r);
        StepRange range{0, ctx.steps - 1};
        range.Clip(ray.x, in.m[2], in.nx);
        range.Clip(ray.y, in.m[6], in.ny);
        range.Clip(ray.z, in.m[10], in.nz);
        const int64_t cutSteps = kAxis ? ctx.cut->CutSteps(c, r) : 0;
        RayResult result;
        if constexpr (kTraits.greyCompositor == Compositor::Transmittance) {
            result = CompositeRay<kLanes, kAxis>(ctx, ray, range, cutSteps);
        } else {
            result = MarchRay<Row, kLanes, kAxis>(ctx, ray, range, cutSteps);
        }
        WritePixel<kTraits.primary.value, kTraits.primary.curve>(ctx, result, primary + c,
                                                                 workPixel);
        WritePixel<kTraits.companion.value, kTraits.companion.curve>(ctx, result, companion + c,
                                                                     workPixel);
        if constexpr (kPrimarySum || kCompanionSum) {
            rowMaximum = std::max(rowMaximum, result.raySum);
        }
    }
    return rowMaximum;
}

// Renders every row of the pass through the row runner; returns the largest ray sum.
template <size_t Row, bool kLanes, bool kAxis>
int32_t RenderAllRows(const PassContext& ctx, const ParallelRows& rows)
{
    constexpr bool kWholeImage = !kAxis || kCartesianAxisRows[Row].wholeImage;
    const int32_t stride = ctx.pixelStride;
    const int32_t castRows = kWholeImage ? ctx.inputs->height : ctx.inputs->height - 1;
    const int32_t count = (castRows + stride - 1) / stride;
    std::atomic<int32_t> passMaximum{0};
    rows.Run(count, kViewRowGrain, [&ctx, &passMaximum, stride](int32_t first, int32_t end) {
        int32_t maximum = 0;
        for (int32_t i = first; i < end; ++i) {
            maximum = std::max(maximum, RenderRow<Row, kLanes, kAxis>(ctx, i * stride));
        }
        RaiseMaximum(passMaximum, maximum);
    });
    return passMaximum.load();
}

// The pixels an axis-walk loop one row and column short does not cast, image line
// 0 and the last column, read 0 in both images, so no earlier render shows there.
void ClearUncastEdges(const CartesianRayCastInputs& in)
{
    const size_t width = static_cast<size_t>(in.width);
    std::memset(in.primary, 0, width);
    std::memset(in.companion, 0, width);
    for (size_t line = 0; line < static_cast<size_t>(in.height); ++line) {
        in.primary[line * width + width - 1] = 0;
        in.companion[line * width + width - 1] = 0;
    }
}

// The steps of a ray: the plain loops and the axis-walk rows with farStep take
// z0 .. z1, the other axis-walk rows z0 .. z1 - 1.
template <size_t Row, bool kAxis>
int64_t RaySteps(const RenderBox& box)
{
    constexpr bool kFarStep = !kAxis || kCartesianAxisRows[Row].farStep;
    const int64_t span = int64_t{box.z1} - box.z0;
    if (span < 0) {
        return 0;
    }
    return kFarStep ? span + 1 : span;
}

template <size_t Row, bool kLanes, bool kAxis>
uint32_t RunRow(const CartesianRayCastInputs& in, const AxisCut* cut, const ParallelRows& rows)
{
    constexpr const CartesianModeTraits& kTraits = kCartesianModeTraits[Row];
    constexpr bool kPrimarySum = kTraits.primary.value == RayValue::NormalisedSum;
    constexpr bool kNormalised = kTraits.sumScale > 0.0;
    if (in.width < 1 || in.height < 1) {
        return ERR_OK;
    }
    PassContext ctx;
    ctx.inputs = &in;
    ctx.cut = cut;
    ctx.pixelStride = in.preview ? 2 : 1;
    ctx.steps = RaySteps<Row, kAxis>(in.box);
    GammaLut(-0.96, 49.0, 35.0, ctx.maximumCurve.data());
    GammaLut(1.8, 0.0, 0.0, ctx.minimumCurve.data());
    GammaLut(1.0, 35.0, 45.0, ctx.sumCurve.data());
    GammaLut(1.4, 40.0, 40.0, ctx.attenuationCurve.data());

    std::vector<int32_t> work;
    std::vector<int32_t> attenuation;
    try {
        if constexpr (kNormalised) {
            work.assign(static_cast<size_t>(in.width) * static_cast<size_t>(in.height), 0);
            ctx.work = work.data();
        }
        if constexpr (kTraits.attenuated) {
            // Only rays with steps read the ramp.
            if (ctx.steps > 0) {
                const int64_t depth = int64_t{in.box.z1} - in.box.z0;
                // The axis-walk loops size the table one step deeper, squares in integers.
                const int64_t tableDepth = kAxis ? depth + kAxisAttenuationDepthExtra : depth;
                const int64_t squares = int64_t{in.nx} * in.nx + int64_t{in.ny} * in.ny +
                                        tableDepth * tableDepth;
                // At least one entry, even for a volume without extent.
                const int32_t n = std::max(
                    TruncToInt32(std::sqrt(static_cast<double>(squares))).value_or(1), 1);
                attenuation.assign(static_cast<size_t>(n), 0);
                static_cast<void>(BuildDepthAttenuationTable(attenuation.data(), n, 0));
                ctx.attenuation = attenuation.data();
                ctx.attenuationCount = n;
                ctx.attenuationStart = (n - (static_cast<int32_t>(depth) - 1)) >> 1;
            }
        }
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }

    const int32_t passMaximum = RenderAllRows<Row, kLanes, kAxis>(ctx, rows);
    if constexpr (kAxis && !kCartesianAxisRows[Row].wholeImage) {
        ClearUncastEdges(in);
    }

    if constexpr (kNormalised) {
        SumNormaliser normaliser(kTraits.sumScale, kTraits.sumRounded);
        normaliser.Raise(passMaximum);
        normaliser.Finish();
        uint8_t* image = kPrimarySum ? in.primary : in.companion;
        const size_t width = static_cast<size_t>(in.width);
        for (int32_t r = 0; r < in.height; r += ctx.pixelStride) {
            const size_t line = static_cast<size_t>(in.height - 1 - r) * width;
            for (int32_t c = 0; c < in.width; c += ctx.pixelStride) {
                const size_t pixel = line + static_cast<size_t>(c);
                image[pixel] =
                    ctx.sumCurve[static_cast<size_t>(normaliser.CurveIndex(work[pixel]))];
            }
        }
    }
    return ERR_OK;
}

using RowRunner = uint32_t (*)(const CartesianRayCastInputs&, const AxisCut*,
                               const ParallelRows&);

template <bool kLanes, bool kAxis, size_t... Rows>
constexpr std::array<RowRunner, sizeof...(Rows)> MakeRunners(std::index_sequence<Rows...>)
{
    return {&RunRow<Rows, kLanes, kAxis>...};
}

constexpr auto kRowSequence = std::make_index_sequence<kCartesianModeTraits.size()>();
constexpr auto kScalarRunners = MakeRunners<false, false>(kRowSequence);
constexpr auto kAxisScalarRunners = MakeRunners<false, true>(kRowSequence);
#if defined(__SSE2__)
constexpr auto kLaneRunners = MakeRunners<true, false>(kRowSequence);
constexpr auto kAxisLaneRunners = MakeRunners<true, true>(kRowSequence);
#else
constexpr auto kLaneRunners = kScalarRunners;
constexpr auto kAxisLaneRunners = kAxisScalarRunners;
#endif

}  // namespace

uint32_t CartesianRayCaster::CheckRanges(const CartesianRayCastInputs& in)
{
    const RenderBox& box = in.box;
    const int64_t columnLast = std::min<int64_t>(box.x1, int64_t{in.width} - 1);
    const int64_t rowLast = std::min<int64_t>(box.y1, int64_t{in.height} - 1);
    const bool castsRays =
        std::max<int64_t>(box.x0, 0) <= columnLast && std::max<int64_t>(box.y0, 0) <= rowLast;
    if (!castsRays || box.z0 > box.z1) {
        return ERR_OK;
    }
    if (int64_t{box.z1} - box.z0 + 1 > kMaxRaySteps || std::abs(int64_t{box.z0}) > kMaxStepBound ||
        std::abs(int64_t{box.z1}) > kMaxStepBound) {
        return ERR_OUT_OF_RANGE;
    }
    // Every partial sum of a position stays below the sum of the magnitudes of its
    // terms, taken at the farthest column, row and step (one coarse step past z1).
    const int64_t stepReach = std::max(std::abs(int64_t{box.z0}), std::abs(int64_t{box.z1}) + 4);
    for (size_t axis = 0; axis < 3; ++axis) {
        const int64_t reach = std::abs(int64_t{in.m[4 * axis]}) * columnLast +
                              std::abs(int64_t{in.m[4 * axis + 1]}) * rowLast +
                              std::abs(int64_t{in.m[4 * axis + 2]}) * stepReach +
                              std::abs(int64_t{in.m[4 * axis + 3]});
        if (reach > std::numeric_limits<int32_t>::max()) {
            return ERR_OUT_OF_RANGE;
        }
    }
    return ERR_OK;
}

uint32_t CartesianRayCaster::CheckAxisRanges(const CartesianRayCastInputs& inputs)
{
    CartesianRayCastInputs whole = inputs;
    whole.box.x0 = 0;
    whole.box.y0 = 0;
    whole.box.x1 = inputs.width - 1;
    whole.box.y1 = inputs.height - 1;
    return CheckRanges(whole);
}

uint32_t CartesianRayCaster::Run(size_t row, const CartesianRayCastInputs& inputs,
                                 const ParallelRows& rows, CartesianKernelPath path)
{
    if (row >= kScalarRunners.size()) {
        return ERR_BAD_INDEX;
    }
    const auto& runners = path == CartesianKernelPath::Lanes ? kLaneRunners : kScalarRunners;
    return runners[row](inputs, nullptr, rows);
}

uint32_t CartesianRayCaster::RunAxis(size_t row, const CartesianRayCastInputs& inputs,
                                     const AxisCut& cut, const ParallelRows& rows,
                                     CartesianKernelPath path)
{
    if (row >= kAxisScalarRunners.size()) {
        return ERR_BAD_INDEX;
    }
    const auto& runners =
        path == CartesianKernelPath::Lanes ? kAxisLaneRunners : kAxisScalarRunners;
    // A ray reads cells that earlier rays erased: erasing passes run in order.
    return runners[row](inputs, &cut, cut.Erases() ? ParallelRows::CallingThreadOnly() : rows);
}

}  // namespace quadrel
