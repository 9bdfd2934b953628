#pragma once
// The geometry-0 renderers of two-channel volumes share everything but the
// channel policies: planes, box volumes, masked slices and box export write the
// policy Channels, cut planes the policy CutChannels; the 3D view renders the
// two-channel modes 20-22 and 25-29 through the acquisition colour rays with the
// policy's samples; the grey 3D view is the grey class's, reached by a qualified
// call of Geometry0Renderer50::RenderView (the engine's grey-channel render), and
// the thick slabs are the grey class's too.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/ColorModeTables.h"
#include "engine/render/PreviewFill.h"
#include "engine/render/geometry/AcquisitionColorRays.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/ray_accumulators.h"

namespace quadrel {

template <typename Channels, typename CutChannels>
class Geometry0ChannelRenderer
    : public AcquisitionChannelRenderer<Geometry0Renderer50, Channels> {
public:
    using Base = AcquisitionChannelRenderer<Geometry0Renderer50, Channels>;
    using Base::Base;

    static constexpr bool kSigned = AcquisitionColorRayEngine<Geometry0Mapping, Channels>::kSigned;
    static constexpr ColorFamily kFamily =
        kSigned ? ColorFamily::SignedColor : ColorFamily::GreyColor;

    // Two-channel modes 20-22 and 25-29. Sets the pass quality (1.0 when the flags'
    // low 16 bits are non-zero, else 0.96) before the mode is tested, runs the
    // mode's routine and completes a preview with FillSkippedColorPixels over the
    // images it wrote, returning the fill's status. 1109 for another mode; else the
    // routine's status.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override
    {
        const bool preview = (flags & kQualityMask) == 0;
        SetPassQuality(preview ? kPreviewScale : 1.0, 0);
        const auto row = CartesianColorTraitsRow(kFamily, this->GetRenderMode());
        if (!row) {
            return ERR_BAD_INDEX;
        }
        const CartesianColorModeTraits& traits = CartesianColorRows(kFamily)[*row];
        const uint32_t result = RenderRow(traits, flags);
        if (result != ERR_OK || !preview) {
            return result;
        }
        const PlaneGeometry& view = this->Plane(kPlaneIndex3D);
        return FillSkippedColorPixels(ViewImages(), view.imageWidth, view.imageHeight,
                                      ClearsFourImages(traits.loop), kSigned);
    }

    // The routines of the modes (each 1109 for low flag bits other than 0 and 1,
    // images untouched): 20, 21, 22 on their own; 25-27 and 28-29 shared, 1109 for a
    // render mode not theirs. 1108 for a missing volume, image or depth table.
    [[nodiscard]] uint32_t RenderColorAttenuated(uint32_t flags)
    {
        return RenderOwnMode(RENDER_MODE_COLOR_COMPOSITE, flags);
    }
    [[nodiscard]] uint32_t RenderColorMaximum(uint32_t flags)
    {
        return RenderOwnMode(RENDER_MODE_COLOR_MAXIMUM, flags);
    }
    [[nodiscard]] uint32_t RenderColorMean(uint32_t flags)
    {
        return RenderOwnMode(RENDER_MODE_COLOR_MEAN, flags);
    }
    [[nodiscard]] uint32_t RenderGreyColorComposite(uint32_t flags)
    {
        return RenderSharedModes(ColorLoop::GreyColor, flags);
    }
    [[nodiscard]] uint32_t RenderGreyMaximumColor(uint32_t flags)
    {
        return RenderSharedModes(ColorLoop::Dual, flags);
    }

    [[nodiscard]] uint32_t RenderCutPlane(int16_t planeId, const CutLineView& line) override
    {
        return this->template RenderCutPlaneWith<CutChannels>(planeId, line,
                                                              CutSmoothing::WithinWidth);
    }

    [[nodiscard]] uint32_t ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                               int16_t first, int16_t count) override
    {
        return this->template ExtractMaskedSlicesWith<Channels>(mask, maskBytes, first, count);
    }

protected:
    using typename Base::ImageSlot;
    using Base::Image;
    using Base::kPlaneIndex3D;
    using Base::kPreviewScale;
    using Base::kQualityMask;
    using Base::SetPassQuality;
    using Base::Voxels;

    // The split tables of the signed channel (empty for code 51).
    [[nodiscard]] virtual SignedSplit Split() const { return {}; }

private:
    [[nodiscard]] uint32_t RenderOwnMode(int16_t mode, uint32_t flags)
    {
        if ((flags & kQualityMask) > 1) {
            return ERR_BAD_INDEX;
        }
        return RenderRow(CartesianColorRows(kFamily)[*CartesianColorTraitsRow(kFamily, mode)],
                         flags);
    }

    [[nodiscard]] uint32_t RenderSharedModes(ColorLoop loop, uint32_t flags)
    {
        const auto row = CartesianColorTraitsRow(kFamily, this->GetRenderMode());
        if ((flags & kQualityMask) > 1 || !row || CartesianColorRows(kFamily)[*row].loop != loop) {
            return ERR_BAD_INDEX;
        }
        return RenderRow(CartesianColorRows(kFamily)[*row], flags);
    }

    [[nodiscard]] uint32_t RenderRow(const CartesianColorModeTraits& traits, uint32_t flags)
    {
        const uint32_t quality = flags & kQualityMask;
        if (quality > 1) {
            return ERR_BAD_INDEX;
        }
        const PlaneGeometry& view = this->Plane(kPlaneIndex3D);
        AcquisitionColorInputs in;
        in.voxels = Voxels();
        in.transform = this->Transform();
        in.box = this->GetRenderBox();
        in.width = view.imageWidth;
        in.height = view.imageHeight;
        in.images = ViewImages();
        in.opacity = this->GetOpacityTable().data();
        in.split = Split();
        in.cap = TruncToInt32(this->RenderScale() * 1024.0).value_or(1024);
        in.preview = quality == 0;
        const ColorModeTables tables(*this, traits, kSigned);
        in.grey1 = tables.grey1;
        in.grey2 = tables.grey2;
        in.color1 = tables.color1;
        in.color2 = tables.color2;
        const Geometry0Mapping mapping = this->SamplingMapping();
        AcquisitionColorRayEngine<Geometry0Mapping, Channels> engine(mapping, in, this->Rows());
        return engine.Run(traits);
    }

    // Primary, companion, colour primary, colour companion of the 3D view.
    [[nodiscard]] std::array<uint8_t*, 4> ViewImages() const
    {
        return {Image(ImageSlot::ViewPrimary), Image(ImageSlot::ViewCompanion),
                Image(ImageSlot::ColorPrimary), Image(ImageSlot::ColorCompanion)};
    }
};

}  // namespace quadrel
