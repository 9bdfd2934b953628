#pragma once
// The two-channel 3D modes of the acquisition-grid renderers (20-22 and 25-29):
// the shared colour ray march (ColorRayMarch and its rays) stepped along the
// lanes of the acquisition ray engine. The mode table is the Cartesian colour
// renderers' (ramps of the opacity tables, byte curves and signed outputs per
// image); the channel policy of the data code gives each inside sample its grey
// value, its colour table index and (code 52) its gate byte.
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
#include <type_traits>

#include "engine/document/ParallelRows.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorRayMarch.h"
#include "engine/render/ColorRayPass.h"
#include "engine/render/RowGrains.h"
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

// An inside lane of a mapped group, fetched through the channel policy only where
// the ray asks. Modes 20-22: code 51 takes a colour above the threshold; code 52 a
// gate above its limit, or any sample where a closed gate counts as neutral.
template <typename Mapping, typename Channels, bool kClosedGateNeutral>
struct LaneSample {
    static constexpr bool kSigned = Channels::kSecondEmpty == kSignedNeutral;

    const Mapping& mapping;
    const VoxelInputs& voxels;
    const MappedGroup4& group;
    size_t lane;

    bool Color(int32_t& value) const
    {
        const ChannelValues v = Channels::SampleSecond(mapping, voxels, group, lane);
        value = v.second;
        if constexpr (kSigned) {
            return kClosedGateNeutral || v.gate > kSignedGate;
        } else {
            return v.second > voxels.lowThreshold;
        }
    }

    void GreyAndIndex(int32_t& grey, int32_t& index) const
    {
        const ChannelValues v = Channels::Sample(mapping, voxels, group, lane);
        grey = v.grey;
        index = v.second;
    }
};

}  // namespace acquisition_color

// The two-channel pass of one mode row over a mapping, the data code's channel
// policy (ThresholdedColorChannels or GatedSignedChannels) and the family's ray
// rules.
template <typename Mapping, typename Channels, typename Rules = Geometry0RayRules>
class AcquisitionColorRayEngine {
public:
    static constexpr bool kSigned = Channels::kSecondEmpty == kSignedNeutral;

    // The view rows of a pass are shared out by `rows`.
    AcquisitionColorRayEngine(const Mapping& mapping, const AcquisitionColorInputs& inputs,
                              const ParallelRows& rows)
        : mapping_(mapping), in_(inputs), rows_(rows)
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
        if (traits.loop == ColorLoop::Composite) {
            if (!depth_.Build(in_.box, kSigned ? 1 : 0)) {
                return ERR_NULL_OBJECT;
            }
            pass_.depth = depth_.Table();
            pass_.depthCount = depth_.Count();
            pass_.depthStart = depth_.FirstEntry();
        }
        pass_.images = in_.images;
        pass_.BuildCurves(traits);
        pass_.opacity = in_.opacity;
        pass_.tables = {in_.grey1, in_.grey2, in_.color1, in_.color2, in_.split};
        pass_.cap = in_.cap;
        const size_t pixels = static_cast<size_t>(in_.width) * static_cast<size_t>(in_.height);
        for (size_t i = 0; i < images; ++i) {
            std::memset(in_.images[i], traits.images[i].signedOutput ? kSignedNeutral : 0, pixels);
        }
        columns_ = FloatTransform::From(in_.transform);
        March::ForLoop(traits.loop, [this]<typename Ray>(std::type_identity<Ray>) {
            // Modes 25-29 in coarse steps end at the stop level; the signed grey-colour
            // rays only when spent.
            RenderRays<Ray>(kSigned && Ray::kLoop == ColorLoop::GreyColor ? 0 : in_.stopLevel);
        });
        return ERR_OK;
    }

private:
    using March = ColorRayMarch<kSigned, Rules::kSignedStatisticsEnd>;
    using Sample = acquisition_color::LaneSample<Mapping, Channels, Rules::kClosedGateNeutral>;

    // How the rays of one view row step: the mapping's lanes from the pixel's start,
    // in single steps, or for modes 25-29 of the coarse families coarse first.
    class RowSteps {
    public:
        RowSteps(const AcquisitionColorRayEngine& engine, const Vec3f& rowTerm, int32_t stopLevel)
            : engine_(engine), rowTerm_(rowTerm), stopLevel_(stopLevel)
        {
        }

        void Outside(size_t) const {}

        template <typename Ray>
        void Walk(int32_t x, Ray& ray) const
        {
            const AcquisitionColorRayEngine& e = engine_;
            const PixelRayStart pixel(e.columns_, rowTerm_, x, Rules::kColumnTerm);
            if constexpr (ClearsFourImages(Ray::kLoop) &&
                          Rules::kCompositionPhases == RayPhases::CoarseThenFine) {
                e.CastCoarse(pixel, stopLevel_, ray);
            } else {
                MarchRay(
                    e.mapping_, e.columns_, pixel, e.in_.box, LaneCarry::Single,
                    [&](const MappedGroup4& group, size_t lane) {
                        return ray.Step(Sample{e.mapping_, e.in_.voxels, group, lane});
                    },
                    [&ray] { return ray.Ended(); });
            }
        }

    private:
        const AcquisitionColorRayEngine& engine_;
        Vec3f rowTerm_;
        int32_t stopLevel_;
    };

    // The rays of every pixel in the box; modes 25-29 in coarse steps end at
    // `stopLevel`.
    template <typename Ray>
    void RenderRays(int32_t stopLevel) const
    {
        const RenderBox& box = in_.box;
        const int32_t step = in_.preview ? 2 : 1;
        const auto width = static_cast<size_t>(in_.width);
        rows_.Run((in_.height + step - 1) / step, kViewRowGrain, [&](int32_t first, int32_t end) {
            for (int32_t y = first * step; y < end * step; y += step) {
                if (y < box.y0 || y > box.y1) {
                    continue;
                }
                const RowSteps steps(*this, RoundedProduct(columns_.column[1], y), stopLevel);
                March::template CastRow<Ray>(pass_, steps, box, in_.width, step,
                                             static_cast<size_t>(y) * width);
            }
        });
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
                        ray.Composite(v.grey, v.second);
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
    const ParallelRows& rows_;
    ColorRayPass pass_;
    BoxAttenuation depth_;
    FloatTransform columns_{};
};

}  // namespace quadrel
