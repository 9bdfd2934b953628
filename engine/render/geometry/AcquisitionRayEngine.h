#pragma once
// The ray engine of the acquisition-grid renderers: one ray per pixel of the 3D
// view, through a mapping policy that carries four model points at a time into
// the acquisition grid, feeding the shared ray accumulators that a grey mode row
// names. The same skeleton serves every acquisition family; the mapping policy
// and the family's ray rules (a policy type) set them apart.
//
// Pixel (x, y) casts through the steps z0..z1 of the render box: step z is the
// model point M0 x + M1 y + M2 z + M3 in single precision. Rows outside y0..y1
// and columns outside x0..x1 are 0. Images are width x height bytes, row y at
// y x width. A preview visits every second row and column and leaves the rest
// to the preview fill. Sum images get a second pass once the image's largest ray
// sum is known.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/document/ParallelRows.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianRayCaster.h"
#include "engine/render/GammaLut.h"
#include "engine/render/LookupTables.h"
#include "engine/render/RowGrains.h"
#include "engine/render/VolumeRendererBase.h"
#include "engine/render/geometry/GreyRayModes.h"
#include "engine/render/geometry/RunStepper.h"
#include "engine/render/ray_accumulators.h"
#include "quadrel/msg3d.h"

namespace quadrel {

// How a ray starts: in single steps, or coarse (lanes 4 steps apart, groups 16
// apart) until a lane asks for the restart.
enum class RayPhases : uint8_t { Fine, CoarseThenFine };

// Everything one grey pass reads and writes.
struct AcquisitionRayInputs {
    const uint8_t* grey = nullptr;
    // The extra volume; the caller passes the grey volume when there is none.
    const uint8_t* extra = nullptr;
    ViewMatrix transform{};
    RenderBox box{};
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* primary = nullptr;
    uint8_t* companion = nullptr;
    const int32_t* opacity = nullptr;
    const uint8_t* primaryCurve = nullptr;
    const uint8_t* companionCurve = nullptr;
    // Opacities must exceed it to composite.
    int32_t opacityThreshold = 0;
    // 1024 in full quality, 983 in a preview.
    int32_t opacityLimit = 1024;
    bool preview = false;
    // The coarse composite's early stop: both transmittances at or below it.
    int32_t stopLevel = 0;
    // The coarse composite's preview quick test reads the extra volume at a
    // sample's base offset and two lines further, while that lies below
    // volumeBytes.
    int64_t volumeBytes = 0;
    int32_t samplesPerLine = 0;
};

// What sets the grey ray casting of one acquisition family apart; the geometry-0
// family is the plain case.
struct Geometry0RayRules {
    // The grey composites go out through the companion curve and the extra
    // composites through the primary curve (instead of the other way round).
    static constexpr bool kGreyThroughCompanionCurve = false;
    // Mode 1 takes the maximum only over samples whose opacity passes the floor.
    static constexpr bool kMaximumAboveFloor = false;
    // Mode 0 looks for its first non-empty sample in coarse steps, tests preview
    // samples on the extra volume first and ends at the stop level.
    static constexpr RayPhases kCompositePhases = RayPhases::Fine;
    // Lanes of the modes other than 0 run in double within a group.
    static constexpr bool kExtendedLanes = true;
    // The column term of a ray's first point stays exact.
    static constexpr ColumnTerm kColumnTerm = ColumnTerm::Exact;
    // Only the modes with a sum image reach the last row and column (instead of
    // the mode table's rows that say so).
    static constexpr bool kOnlySumsReachLastRow = false;
    // Code 52, modes 20-22: a sample whose gate is closed counts as the neutral
    // value (its opacity still weighs) instead of being passed over.
    static constexpr bool kClosedGateNeutral = false;
    // Code 52, modes 21-22: the ray ends once its transmittance is spent (instead of
    // dropping the rest of each group).
    static constexpr bool kSignedStatisticsEnd = false;
    // Modes 25-29 look for their first grey opacity in coarse steps, test preview
    // samples on the raw extra bytes first and end at the stop level.
    static constexpr RayPhases kCompositionPhases = RayPhases::Fine;
};

// The curves of the quantities that have no curve of the renderer's own, built
// for each render.
struct GreyQuantityCurves {
    std::array<uint8_t, 256> maximum{};
    std::array<uint8_t, 256> minimum{};
    std::array<uint8_t, 256> sum{};
    std::array<uint8_t, 256> attenuated{};

    GreyQuantityCurves()
    {
        GammaLut(-0.96, 49.0, 35.0, maximum.data());
        GammaLut(1.8, 0.0, 0.0, minimum.data());
        GammaLut(1.0, 35.0, 45.0, sum.data());
        GammaLut(1.4, 40.0, 40.0, attenuated.data());
    }
};

// The depth attenuation table of a render box: n = trunc(sqrt(dx^2 + dy^2 +
// dz^2)) entries, at least one ({255}, or {128} for the half-scale table, when
// n < 2), and the entry of the first step, (n - (dz - 1)) >> 1.
class BoxAttenuation {
public:
    // False when the table cannot be allocated.
    [[nodiscard]] bool Build(const RenderBox& box, uint8_t half = 0)
    {
        const double dx = static_cast<double>(box.x1) - box.x0;
        const double dy = static_cast<double>(box.y1) - box.y0;
        const int64_t dz = int64_t{box.z1} - box.z0;
        const auto n = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy + static_cast<double>(dz * dz)));
        count_ = static_cast<int32_t>(std::max<int64_t>(n, 1));
        first_ = static_cast<int32_t>(std::max<int64_t>((n - (dz - 1)) >> 1, 0));
        table_.reset(new (std::nothrow) int32_t[static_cast<size_t>(count_)]);
        if (!table_) {
            return false;
        }
        static_cast<void>(BuildDepthAttenuationTable(table_.get(), count_, half));
        return true;
    }

    void Start(DepthAttenuation& attenuation) const
    {
        attenuation.Start(table_.get(), count_, first_);
    }

    [[nodiscard]] int32_t Count() const { return count_; }
    [[nodiscard]] int32_t FirstEntry() const { return first_; }
    [[nodiscard]] const int32_t* Table() const { return table_.get(); }

private:
    std::unique_ptr<int32_t[]> table_;
    int32_t count_ = 0;
    int32_t first_ = 0;
};

[[nodiscard]] inline bool UsesQuantity(const GreyRayMode& mode, RayQuantity quantity)
{
    return mode.primary == quantity || mode.companion == quantity;
}

// The state of one ray for a grey mode: every accumulator a mode may name, fed
// only where the row names it.
struct GreyRay {
    TransmittanceCompositor greyTransmittance;
    TransmittanceCompositor extraTransmittance;
    OpacityCompositor greyComposite;
    OpacityCompositor extraComposite;
    MaximumTracker maximum;
    MinimumPositiveTracker minimum;
    RaySum sum;
    DepthAttenuation attenuation;
};

// 1 when every bound of the box lies within kMaxStepBound and a ray takes at
// most kMaxRaySteps steps (the Cartesian caster's limits).
[[nodiscard]] inline bool RayBoxWithinLimits(const RenderBox& box)
{
    for (const int32_t bound : {box.x0, box.x1, box.y0, box.y1, box.z0, box.z1}) {
        if (bound < -kMaxStepBound || bound > kMaxStepBound) {
            return false;
        }
    }
    return int64_t{box.z1} - box.z0 + 1 <= kMaxRaySteps;
}

// What a lane's sampler tells the march.
enum class LaneVerdict : uint8_t {
    // Go on with the next lane.
    Next,
    // Drop the rest of the group.
    SkipGroup,
    // Leave the coarse phase: march again in single steps from three steps behind
    // this lane (from z0 when the group started there), the rest of the group
    // dropped.
    Restart,
    // End the ray.
    EndRay,
};

// The march of the ray of a pixel: groups of four lanes from z0, each group
// carried through the mapping at once. A lane at step w takes part while w <= z1:
// the lanes of a coarse group or of the group after a restart that lie past z1 (up
// to 12 or 3 steps) are dropped, not sampled, so that a 3D view shows only what lies
// inside its render box and nothing from beyond the box's far face.
// The first point of a march, and of the march again after a restart, comes from
// the pixel's start; later lanes follow by the stepper. `sample(group, lane)` runs
// for every inside lane in order; `ended()` runs after every group and returns
// true to end the ray.
template <typename Mapping, typename SampleLane, typename Ended>
void MarchLanes(const Mapping& mapping, const FloatTransform& columns, const PixelRayStart& pixel,
                const RenderBox& box, LaneCarry carry, RayPhases phases, SampleLane&& sample,
                Ended&& ended)
{
    const auto pointAt = [&pixel](int64_t w) { return pixel.At(w); };
    const Vec3f& depth = columns.column[2];
    int64_t spacing = phases == RayPhases::CoarseThenFine ? 4 : 1;
    int64_t start = box.z0;
    const auto spaced = [&depth](int64_t factor) {
        const auto f = static_cast<float>(factor);
        return Vec3f{f * depth.x, f * depth.y, f * depth.z};
    };
    RunStepper stepper(pointAt(start), spaced(spacing), carry);
    Point4 points;
    MappedGroup4 group;
    while (start <= box.z1) {
        stepper.Next(points);
        mapping.MapGroup4(points, group);
        bool restarted = false;
        for (size_t lane = 0; lane < 4; ++lane) {
            const int64_t w = start + static_cast<int64_t>(lane) * spacing;
            if (w > box.z1) {
                break;
            }
            if (!group.inside[lane]) {
                continue;
            }
            const LaneVerdict verdict = sample(group, lane);
            if (verdict == LaneVerdict::Next) {
                continue;
            }
            if (verdict == LaneVerdict::EndRay) {
                return;
            }
            if (verdict == LaneVerdict::Restart) {
                start = start == box.z0 ? start : w - 3;
                spacing = 1;
                stepper = RunStepper(pointAt(start), depth, carry);
                restarted = true;
            }
            break;
        }
        if (restarted) {
            continue;
        }
        if (ended()) {
            return;
        }
        start += 4 * spacing;
    }
}

// MarchLanes in single steps: `sample(group, lane)` returns true to skip the rest
// of its group.
template <typename Mapping, typename SampleLane, typename Ended>
void MarchRay(const Mapping& mapping, const FloatTransform& columns, const PixelRayStart& pixel,
              const RenderBox& box, LaneCarry carry, SampleLane&& sample, Ended&& ended)
{
    MarchLanes(
        mapping, columns, pixel, box, carry, RayPhases::Fine,
        [&](const MappedGroup4& group, size_t lane) {
            return sample(group, lane) ? LaneVerdict::SkipGroup : LaneVerdict::Next;
        },
        ended);
}

template <typename Mapping, typename Rules = Geometry0RayRules>
class AcquisitionRayEngine {
public:
    // The view rows of a pass are shared out by `rows`.
    AcquisitionRayEngine(const Mapping& mapping, const AcquisitionRayInputs& inputs,
                         const ParallelRows& rows)
        : mapping_(mapping), in_(inputs), rows_(rows)
    {
    }

    // 1; 1111 for a box of more than kMaxRaySteps steps or a bound beyond
    // kMaxStepBound (the Cartesian caster's limits); 1108 for a missing image
    // or when the pass buffers cannot be allocated (nothing written).
    [[nodiscard]] uint32_t Run(const GreyRayMode& mode)
    {
        const RenderBox& box = in_.box;
        if (!RayBoxWithinLimits(box)) {
            return ERR_OUT_OF_RANGE;
        }
        if (in_.primary == nullptr || in_.companion == nullptr || in_.grey == nullptr ||
            in_.extra == nullptr) {
            return ERR_NULL_OBJECT;
        }
        const auto pixels = static_cast<size_t>(in_.width) * static_cast<size_t>(in_.height);
        const bool sums = UsesQuantity(mode, RayQuantity::Sum);
        std::unique_ptr<int32_t[]> raySums;
        if (sums) {
            raySums.reset(new (std::nothrow) int32_t[std::max<size_t>(pixels, 1)]());
            if (!raySums) {
                return ERR_NULL_OBJECT;
            }
        }
        if (UsesQuantity(mode, RayQuantity::AttenuatedGrey) && !attenuation_.Build(box)) {
            return ERR_NULL_OBJECT;
        }
        columns_ = FloatTransform::From(in_.transform);
        mode_ = mode;
        const int32_t step = in_.preview ? 2 : 1;
        const bool reachesLast = Rules::kOnlySumsReachLastRow ? sums : mode.reachesLastRowAndColumn;
        const int32_t rowEnd = reachesLast ? in_.height : in_.height - 1;
        const int32_t columnEnd = reachesLast ? in_.width : in_.width - 1;
        SumNormaliser normaliser(255.0, mode.sumRounded);
        const auto width = static_cast<size_t>(in_.width);
        std::atomic<int32_t> passMaximum{0};
        const auto castRows = [&](int32_t first, int32_t end) {
            int32_t maximum = 0;
            for (int32_t y = first * step; y < end * step; y += step) {
                const size_t rowOffset = static_cast<size_t>(y) * width;
                if (y < box.y0 || y > box.y1) {
                    std::memset(in_.primary + rowOffset, 0, width);
                    std::memset(in_.companion + rowOffset, 0, width);
                    continue;
                }
                const Vec3f rowTerm = RoundedProduct(columns_.column[1], y);
                for (int32_t x = 0; x < columnEnd; x += step) {
                    const size_t index = rowOffset + static_cast<size_t>(x);
                    if (x < box.x0 || x > box.x1) {
                        in_.primary[index] = 0;
                        in_.companion[index] = 0;
                        continue;
                    }
                    GreyRay ray;
                    Cast(PixelRayStart(columns_, rowTerm, x, Rules::kColumnTerm), ray);
                    in_.primary[index] = Output(mode.primary, ray);
                    in_.companion[index] = Output(mode.companion, ray);
                    if (sums) {
                        raySums[index] = ray.sum.sum;
                        maximum = std::max(maximum, ray.sum.sum);
                    }
                }
            }
            RaiseMaximum(passMaximum, maximum);
        };
        rows_.Run(rowEnd > 0 ? (rowEnd + step - 1) / step : 0, kViewRowGrain, castRows);
        normaliser.Raise(passMaximum.load());
        if (sums) {
            WriteSumImage(mode, step, raySums.get(), normaliser);
        }
        if (!in_.preview && !reachesLast) {
            ClearLastRowAndColumn();
        }
        return ERR_OK;
    }

    // The accumulators of the ray of one pixel.
    void Cast(const PixelRayStart& pixel, GreyRay& ray) const
    {
        const RenderBox& box = in_.box;
        ray.greyTransmittance.Start(in_.opacityLimit);
        ray.extraTransmittance.Start(in_.opacityLimit);
        ray.greyComposite.Start();
        ray.extraComposite.Start();
        ray.maximum.Start();
        ray.minimum.Start();
        ray.sum.Start();
        const bool attenuated = UsesQuantity(mode_, RayQuantity::AttenuatedGrey);
        if (attenuated) {
            attenuation_.Start(ray.attenuation);
        }
        const bool transmittance = mode_.primary == RayQuantity::TransmittanceGrey;
        if (transmittance && Rules::kCompositePhases == RayPhases::CoarseThenFine) {
            CastCoarseComposite(pixel, ray);
            return;
        }
        MarchRay(
            mapping_, columns_, pixel, box,
            transmittance || !Rules::kExtendedLanes ? LaneCarry::Single : LaneCarry::Extended,
            [&](const MappedGroup4& group, size_t lane) {
                Sample(group, lane, attenuated, ray);
                return false;
            },
            [&] { return Finished(ray); });
    }

private:
    // Mode 0 in two phases: coarse lanes only look for the first sample with a grey
    // or extra opacity, which restarts the march in single steps; from then on both
    // transmittance composites take every sample until both transmittances are at
    // or below the stop level. A preview sample whose two extra-volume opacities
    // average 0 counts as empty before anything is interpolated.
    void CastCoarseComposite(const PixelRayStart& pixel, GreyRay& ray) const
    {
        bool hit = false;
        const auto stopTest = [&ray, this] {
            return ray.greyTransmittance.transmittance <= in_.stopLevel &&
                           ray.extraTransmittance.transmittance <= in_.stopLevel
                       ? LaneVerdict::EndRay
                       : LaneVerdict::Next;
        };
        MarchLanes(
            mapping_, columns_, pixel, in_.box, LaneCarry::Single, RayPhases::CoarseThenFine,
            [&](const MappedGroup4& group, size_t lane) {
                if (in_.preview && QuickTestEmpty(group.offset[lane])) {
                    return stopTest();
                }
                const int32_t grey = mapping_.Fetch(in_.grey, group, lane);
                const int32_t extra = mapping_.Fetch(in_.extra, group, lane);
                const int32_t greyOpacity = in_.opacity[grey];
                const int32_t extraOpacity = in_.opacity[extra];
                if (hit) {
                    ray.greyTransmittance.Add(greyOpacity, grey);
                    ray.extraTransmittance.Add(extraOpacity, extra);
                } else if (greyOpacity != 0 || extraOpacity != 0) {
                    hit = true;
                    return LaneVerdict::Restart;
                }
                return stopTest();
            },
            [] { return false; });
    }

    [[nodiscard]] bool QuickTestEmpty(int64_t offset) const
    {
        const int64_t further = offset + 2 * int64_t{in_.samplesPerLine};
        if (further >= in_.volumeBytes) {
            return false;
        }
        const int32_t* opacity = in_.opacity;
        return ((opacity[in_.extra[offset]] + opacity[in_.extra[further]]) >> 1) == 0;
    }

    void Sample(const MappedGroup4& group, size_t lane, bool attenuated, GreyRay& ray) const
    {
        const int32_t* opacity = in_.opacity;
        if (mode_.primary == RayQuantity::TransmittanceGrey) {
            const int32_t grey = mapping_.Fetch(in_.grey, group, lane);
            ray.greyTransmittance.Add(opacity[grey], grey);
            const int32_t extra = mapping_.Fetch(in_.extra, group, lane);
            ray.extraTransmittance.Add(opacity[extra], extra);
            return;
        }
        if (mode_.readsExtra && mode_.extraFirst) {
            SampleExtra(group, lane, ray);
        }
        const int32_t grey = mapping_.Fetch(in_.grey, group, lane);
        const int32_t contribution =
            ray.greyComposite.Add(opacity[grey], grey, in_.opacityThreshold, in_.opacityLimit);
        if (attenuated) {
            ray.attenuation.Step(contribution);
        }
        if (!Rules::kMaximumAboveFloor || mode_.mode != RENDER_MODE_MAXIMUM ||
            opacity[grey] > in_.opacityThreshold) {
            ray.maximum.Add(grey);
        }
        ray.minimum.Add(grey);
        ray.sum.Add(grey);
        if (mode_.readsExtra && !mode_.extraFirst) {
            SampleExtra(group, lane, ray);
        }
    }

    void SampleExtra(const MappedGroup4& group, size_t lane, GreyRay& ray) const
    {
        if (ray.extraComposite.done) {
            return;
        }
        const int32_t extra = mapping_.Fetch(in_.extra, group, lane);
        static_cast<void>(ray.extraComposite.Add(in_.opacity[extra], extra, in_.opacityThreshold,
                                                 in_.opacityLimit));
    }

    // True once no later sample can change what the mode shows.
    [[nodiscard]] bool Finished(const GreyRay& ray) const
    {
        return QuantityFinished(mode_.primary, ray) && QuantityFinished(mode_.companion, ray);
    }

    [[nodiscard]] static bool QuantityFinished(RayQuantity quantity, const GreyRay& ray)
    {
        switch (quantity) {
            case RayQuantity::TransmittanceGrey:
                return ray.greyTransmittance.transmittance == 0;
            case RayQuantity::TransmittanceExtra:
                return ray.extraTransmittance.transmittance == 0;
            case RayQuantity::CompositeGrey:
            case RayQuantity::AttenuatedGrey:
                return ray.greyComposite.done;
            case RayQuantity::CompositeExtra:
                return ray.extraComposite.done;
            case RayQuantity::Maximum:
            case RayQuantity::MinimumPositive:
            case RayQuantity::Sum:
                return false;
        }
        return false;
    }

    [[nodiscard]] uint8_t Output(RayQuantity quantity, const GreyRay& ray) const
    {
        switch (quantity) {
            case RayQuantity::TransmittanceGrey:
                return GreyCurve()[ray.greyTransmittance.CurveIndex()];
            case RayQuantity::TransmittanceExtra:
                return ExtraCurve()[ray.extraTransmittance.CurveIndex()];
            case RayQuantity::CompositeGrey:
                return GreyCurve()[ray.greyComposite.CurveIndex()];
            case RayQuantity::CompositeExtra:
                return ExtraCurve()[ray.extraComposite.CurveIndex()];
            case RayQuantity::Maximum:
                return curves_.maximum[static_cast<size_t>(ray.maximum.CurveIndex() & 255)];
            case RayQuantity::MinimumPositive:
                return curves_.minimum[static_cast<size_t>(ray.minimum.CurveIndex() & 255)];
            case RayQuantity::AttenuatedGrey:
                return curves_.attenuated[static_cast<size_t>(ray.attenuation.CurveIndex())];
            case RayQuantity::Sum:
                return 0;
        }
        return 0;
    }

    [[nodiscard]] const uint8_t* GreyCurve() const
    {
        return Rules::kGreyThroughCompanionCurve ? in_.companionCurve : in_.primaryCurve;
    }

    [[nodiscard]] const uint8_t* ExtraCurve() const
    {
        return Rules::kGreyThroughCompanionCurve ? in_.primaryCurve : in_.companionCurve;
    }

    void WriteSumImage(const GreyRayMode& mode, int32_t step, const int32_t* raySums,
                       SumNormaliser& normaliser) const
    {
        normaliser.Finish();
        uint8_t* image = mode.primary == RayQuantity::Sum ? in_.primary : in_.companion;
        const auto width = static_cast<size_t>(in_.width);
        for (int32_t y = 0; y < in_.height; y += step) {
            for (int32_t x = 0; x < in_.width; x += step) {
                const size_t index = static_cast<size_t>(y) * width + static_cast<size_t>(x);
                image[index] = curves_.sum[static_cast<size_t>(normaliser.CurveIndex(raySums[index]))];
            }
        }
    }

    // The pixels a full-quality pass of a bounded mode does not visit get the value
    // the preview fill gives them (0), so no pixel of an earlier render stays.
    void ClearLastRowAndColumn() const
    {
        if (in_.width <= 0 || in_.height <= 0) {
            return;
        }
        const auto width = static_cast<size_t>(in_.width);
        const size_t lastRow = static_cast<size_t>(in_.height - 1) * width;
        std::memset(in_.primary + lastRow, 0, width);
        std::memset(in_.companion + lastRow, 0, width);
        for (size_t y = 0; y + 1 < static_cast<size_t>(in_.height); ++y) {
            in_.primary[y * width + width - 1] = 0;
            in_.companion[y * width + width - 1] = 0;
        }
    }

    const Mapping& mapping_;
    AcquisitionRayInputs in_;
    const ParallelRows& rows_;
    GreyQuantityCurves curves_;
    BoxAttenuation attenuation_;
    FloatTransform columns_{};
    GreyRayMode mode_{};
};

}  // namespace quadrel
