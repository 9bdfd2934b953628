/*
 * Runs one 3D view pass of the two-channel modes: the render mode picks a traits row, the row and
 * the family decide which volumes, images and opacity tables the ray caster gets, and a successful
 * preview is then completed by a fill. The plain and the axis-walk entry points share this path; a
 * null cut means the plain one. Pass quality is set first, since it precedes even the mode lookup
 * and therefore stays changed when a call fails.
 */
#include "engine/render/CartesianColorRenderer.h"

#include "engine/render/CartesianAxisTraits.h"
#include "engine/render/CartesianColorCaster.h"
#include "engine/render/CartesianRayCaster.h"
#include "engine/render/ColorModeTables.h"
#include "engine/render/PreviewFill.h"

namespace quadrel {

namespace {

// Only the low 16 bits choose the quality, so flags 0x10001 give 1, full quality, while 0x10000
// gives 0, a preview.
constexpr uint32_t kQualityMask = 0xFFFFu;
constexpr double kPreviewScale = 0.96;

}  // namespace

CartesianColorRenderer::CartesianColorRenderer(FrameBlendState& frameBlend, ColorFamily family)
    : CartesianRenderer50(frameBlend), family_(family)
{
}

CartesianColorRenderer::~CartesianColorRenderer() = default;

uint32_t CartesianColorRenderer::RenderGreyChannel(uint32_t flags)
{
    // The qualified name bypasses virtual dispatch; an unqualified call would land in the colour
    // override below.
    return CartesianRenderer50::RenderView(flags);
}

uint32_t CartesianColorRenderer::RenderView(uint32_t flags)
{
    return RenderColor(flags, nullptr);
}

uint32_t CartesianColorRenderer::RenderAxisColor(uint32_t flags, const AxisCut& cut)
{
    return RenderColor(flags, &cut);
}

uint32_t CartesianColorRenderer::RenderColor(uint32_t flags, const AxisCut* cut)
{
    const bool preview = (flags & kQualityMask) == 0;
    const int32_t axisStop = preview ? kAxisColorPreviewStop : 0;
    // Without a cut the current preview code is handed back, so only the scale changes; with one,
    // the code becomes the axis loops' stop level.
    SetPassQuality(preview ? kPreviewScale : 1.0, cut != nullptr ? axisStop : PreviewCode());
    const auto row = CartesianColorTraitsRow(family_, GetRenderMode());
    if (!row) {
        return ERR_BAD_INDEX;
    }
    const CartesianColorModeTraits& traits = CartesianColorRows(family_)[*row];
    const uint32_t result = RunColorPass(traits, flags, cut);
    if (result != ERR_OK || !preview) {
        return result;
    }
    return FillPreview(traits);
}

uint32_t CartesianColorRenderer::FillPreview(const CartesianColorModeTraits& traits)
{
    const PlaneGeometry& view = Plane(kPlaneIndex3D);
    const bool isSigned = family_ == ColorFamily::SignedColor;
    const bool fourImages = ClearsFourImages(traits.loop);
    if (fourImages) {
        // The last argument asks for the neutral fill, which suits signed bytes.
        const uint32_t filled = FillSkippedPixelsReverse(
            Image(ImageSlot::ColorPrimary), Image(ImageSlot::ColorCompanion), view.imageWidth,
            view.imageHeight, isSigned ? 1 : 0);
        if (filled != ERR_OK) {
            return filled;
        }
    }
    // The signed family puts its signed output here only in modes 20-22. In mode 28, for example,
    // the colour pair above took 1 and this grey pair takes 0.
    return FillSkippedPixelsReverse(Image(ImageSlot::ViewPrimary), Image(ImageSlot::ViewCompanion),
                                    view.imageWidth, view.imageHeight,
                                    isSigned && !fourImages ? 1 : 0);
}

uint32_t CartesianColorRenderer::RunColorPass(const CartesianColorModeTraits& traits,
                                              uint32_t flags, const AxisCut* cut)
{
    const uint32_t quality = flags & kQualityMask;
    if (quality > 1) {
        return ERR_BAD_INDEX;
    }
    const bool isSigned = family_ == ColorFamily::SignedColor;
    CartesianColorCastInputs in;
    const uint32_t gathered = GatherCastInputs(quality == 0, in.ray);
    if (gathered != ERR_OK) {
        return gathered;
    }
    in.color = ColorVolume();
    in.signedColor = SecondColorVolume();
    if (in.color == nullptr || (isSigned && in.signedColor == nullptr)) {
        return ERR_NULL_OBJECT;
    }
    if (ClearsFourImages(traits.loop)) {
        in.colorPrimary = Image(ImageSlot::ColorPrimary);
        in.colorCompanion = Image(ImageSlot::ColorCompanion);
        if (in.colorPrimary == nullptr || in.colorCompanion == nullptr) {
            return ERR_NULL_OBJECT;
        }
    }
    // An empty view succeeds before the range checks, but only after the null checks, so a missing
    // volume still fails.
    if (in.ray.width == 0 || in.ray.height == 0) {
        return ERR_OK;
    }
    const uint32_t ranges = cut != nullptr ? CartesianRayCaster::CheckAxisRanges(in.ray)
                                           : CartesianRayCaster::CheckRanges(in.ray);
    if (ranges != ERR_OK) {
        return ranges;
    }
    in.sampleThreshold = SampleThreshold();
    in.split = Split();

    // The inputs carry bare pointers taken from this object, so it must stay in scope until the
    // cast returns.
    const ColorModeTables tables(*this, traits, isSigned);
    in.grey1 = tables.grey1;
    in.grey2 = tables.grey2;
    in.color1 = tables.color1;
    in.color2 = tables.color2;
    if (cut != nullptr) {
        return CartesianColorCaster::RunAxis(traits, family_, in, *cut, Rows(), KernelPath());
    }
    return CartesianColorCaster::Run(traits, family_, in, Rows(), KernelPath());
}

}  // namespace quadrel
