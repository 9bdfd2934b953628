#pragma once
// The 3D views of the geometry 1-4 families on the acquisition ray engine: the
// grey modes 0-17 of a family's grey class, and the two-channel modes 20-22 and
// 25-29 of its 51 and 52 classes, each with the family's mapping and ray rules.
//
// Geometries 2 and 3 show the mode-1 maximum only over samples above the
// opacity floor and leave the early-stop level as it is. Geometries 1 and 4
// search the first non-empty sample of mode 0 and of modes 25-29 in coarse steps
// and stop at the early-stop level that their views write: 100 (grey) or 105
// (two-channel) in a preview, 0 in full quality. Both send the grey composites
// through the companion curve and the extra composites through the primary one,
// and end the signed rays of modes 21 and 22 once spent; in geometries 2 and 3 a
// closed code-52 gate gives the neutral value to modes 20-22, in 1 and 4 it
// drops the sample.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorModeTables.h"
#include "engine/render/LookupTables.h"
#include "engine/render/PreviewFill.h"
#include "engine/render/geometry/AcquisitionColorRays.h"
#include "engine/render/geometry/AcquisitionFamilyRenderer.h"
#include "engine/render/geometry/AcquisitionRayEngine.h"
#include "engine/render/geometry/GreyRayModes.h"

namespace quadrel {

struct Geometry23RayRules : Geometry0RayRules {
    static constexpr bool kGreyThroughCompanionCurve = true;
    static constexpr bool kMaximumAboveFloor = true;
    static constexpr bool kExtendedLanes = false;
    static constexpr ColumnTerm kColumnTerm = ColumnTerm::Rounded;
    static constexpr bool kOnlySumsReachLastRow = true;
    static constexpr bool kClosedGateNeutral = true;
    static constexpr bool kSignedStatisticsEnd = true;
    // The views leave the early-stop level alone.
    static constexpr std::optional<int32_t> kGreyPreviewStop{};
    static constexpr std::optional<int32_t> kColorPreviewStop{};
};

struct Geometry14RayRules : Geometry0RayRules {
    static constexpr bool kGreyThroughCompanionCurve = true;
    static constexpr RayPhases kCompositePhases = RayPhases::CoarseThenFine;
    static constexpr bool kExtendedLanes = false;
    static constexpr ColumnTerm kColumnTerm = ColumnTerm::Rounded;
    static constexpr bool kOnlySumsReachLastRow = true;
    static constexpr bool kSignedStatisticsEnd = true;
    static constexpr RayPhases kCompositionPhases = RayPhases::CoarseThenFine;
    static constexpr std::optional<int32_t> kGreyPreviewStop = 100;
    static constexpr std::optional<int32_t> kColorPreviewStop = 105;
};

inline constexpr uint32_t kRenderQualityMask = 0xFFFFu;
inline constexpr double kRenderPreviewScale = 0.96;

// The grey class of a family with its grey 3D view.
template <typename Mapping, typename Rules>
class AcquisitionViewRenderer : public AcquisitionFamilyRenderer<Mapping> {
public:
    using RayRules = Rules;
    using AcquisitionFamilyRenderer<Mapping>::AcquisitionFamilyRenderer;

    // Grey modes 0-17. Writes the preview scale (0.96 when the flags' low 16 bits
    // are 0, else 1.0) and the family's early-stop level first. 1; 1109 for another
    // mode or low bits other than 0 and 1 (images untouched); 1108 for a missing
    // image or when the pass buffers cannot be allocated; 1111 for a box beyond the
    // ray limits. A preview is completed by FillSkippedPixels.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override
    {
        const uint32_t quality = flags & kRenderQualityMask;
        WritePassQuality(quality == 0, Rules::kGreyPreviewStop);
        const std::optional<GreyRayMode> mode = FindGreyRayMode(this->GetRenderMode());
        if (!mode || quality > 1) {
            return ERR_BAD_INDEX;
        }
        const PlaneGeometry& view = this->Plane(this->kPlaneIndex3D);
        AcquisitionRayInputs in;
        in.grey = this->GreyVolume();
        in.extra = this->ExtraVolume();
        in.transform = this->Transform();
        in.box = this->GetRenderBox();
        in.width = view.imageWidth;
        in.height = view.imageHeight;
        in.primary = this->Image(ImageSlot::ViewPrimary);
        in.companion = this->Image(ImageSlot::ViewCompanion);
        in.opacity = this->GetOpacityTable().data();
        in.primaryCurve = this->FirstByteCurve().data();
        in.companionCurve = this->SecondByteCurve().data();
        in.opacityThreshold =
            TruncToInt32(this->OpacityCurveWeight() * 1024.0).value_or(INT32_MAX);
        in.opacityLimit = TruncToInt32(this->RenderScale() * 1024.0).value_or(1024);
        in.preview = quality == 0;
        in.stopLevel = this->PreviewCode();
        in.volumeBytes = VoxelBytes();
        in.samplesPerLine = this->SamplesPerLine();
        const Mapping mapping = this->SamplingMapping();
        AcquisitionRayEngine<Mapping, Rules> engine(mapping, in, this->Rows());
        const uint32_t result = engine.Run(*mode);
        if (result != ERR_OK || !in.preview) {
            return result;
        }
        return FillSkippedPixels(in.primary, in.companion, in.width, in.height, 0);
    }

protected:
    using ImageSlot = typename VolumeRendererBase::ImageSlot;

    // The preview scale and, where the family writes one, its early-stop level
    // (0 in full quality).
    void WritePassQuality(bool preview, std::optional<int32_t> previewStop)
    {
        const int32_t stop =
            previewStop ? (preview ? *previewStop : 0) : this->PreviewCode();
        this->SetPassQuality(preview ? kRenderPreviewScale : 1.0, stop);
    }

    // The voxels of one input volume: every frame but the last at the frame
    // stride, then the lines of the last one.
    [[nodiscard]] int64_t VoxelBytes() const
    {
        if (this->FrameCount() < 1) {
            return 0;
        }
        return (int64_t{this->FrameCount()} - 1) * this->FrameStride() +
               int64_t{this->LineCount()} * this->SamplesPerLine();
    }
};

// A two-channel class of a family: the grey class Base with the channel policy
// Channels, whose own 3D view renders modes 20-22 and 25-29. Code 52 builds its
// split tables when made.
template <typename Base, typename Channels>
class AcquisitionColorViewRenderer : public AcquisitionChannelRenderer<Base, Channels> {
public:
    using Rules = typename Base::RayRules;
    using Mapping = decltype(std::declval<const Base&>().SamplingMapping());
    using Engine = AcquisitionColorRayEngine<Mapping, Channels, Rules>;
    static constexpr bool kSigned = Engine::kSigned;
    static constexpr ColorFamily kFamily =
        kSigned ? ColorFamily::SignedColor : ColorFamily::GreyColor;

    explicit AcquisitionColorViewRenderer(FrameBlendState& frameBlend)
        : AcquisitionChannelRenderer<Base, Channels>(frameBlend)
    {
        if constexpr (kSigned) {
            static_cast<void>(BuildSignedSplitTables(lowSide_.data(), highSide_.data()));
        }
    }

    // Modes 20-22 and 25-29. Writes the preview scale and the family's early-stop
    // level first. 1; 1109 for another mode or low flag bits other than 0 and 1
    // (images untouched); 1108 for a missing volume, image or depth table (images
    // untouched); 1111 for a box beyond the ray limits. A preview is completed by
    // FillSkippedColorPixels over the images the mode wrote.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override
    {
        const uint32_t quality = flags & kRenderQualityMask;
        const bool preview = quality == 0;
        this->WritePassQuality(preview, Rules::kColorPreviewStop);
        const auto row = CartesianColorTraitsRow(kFamily, this->GetRenderMode());
        if (!row || quality > 1) {
            return ERR_BAD_INDEX;
        }
        const CartesianColorModeTraits& traits = CartesianColorRows(kFamily)[*row];
        const PlaneGeometry& view = this->Plane(this->kPlaneIndex3D);
        AcquisitionColorInputs in;
        in.voxels = this->Voxels();
        in.transform = this->Transform();
        in.box = this->GetRenderBox();
        in.width = view.imageWidth;
        in.height = view.imageHeight;
        in.images = {this->Image(ImageSlot::ViewPrimary), this->Image(ImageSlot::ViewCompanion),
                     this->Image(ImageSlot::ColorPrimary), this->Image(ImageSlot::ColorCompanion)};
        in.opacity = this->GetOpacityTable().data();
        in.split = {lowSide_.data(), highSide_.data()};
        in.cap = TruncToInt32(this->RenderScale() * 1024.0).value_or(1024);
        in.preview = preview;
        in.stopLevel = this->PreviewCode();
        in.extra = this->ExtraVolume();
        in.volumeBytes = this->VoxelBytes();
        in.samplesPerLine = this->SamplesPerLine();
        const ColorModeTables tables(*this, traits, kSigned);
        in.grey1 = tables.grey1;
        in.grey2 = tables.grey2;
        in.color1 = tables.color1;
        in.color2 = tables.color2;
        const Mapping mapping = this->SamplingMapping();
        Engine engine(mapping, in, this->Rows());
        const uint32_t result = engine.Run(traits);
        if (result != ERR_OK || !preview) {
            return result;
        }
        return FillSkippedColorPixels(in.images, in.width, in.height, ClearsFourImages(traits.loop),
                                      kSigned);
    }

protected:
    using ImageSlot = typename VolumeRendererBase::ImageSlot;

private:
    // The signed split tables (code 52 only; zero for code 51, which reads none).
    std::array<int32_t, 256> lowSide_{};
    std::array<int32_t, 256> highSide_{};
};

}  // namespace quadrel
