/*
 * Turns the state held by the base renderer into ray casts, section planes and resampled boxes.
 * RenderView stores the quality settings, picks a pass from the render mode and, after a preview,
 * has the pixels the caster left out filled in. The pass methods meet in RunPass, which gathers
 * the inputs, checks their ranges and only then casts. Scale and preview code travel through base
 * state, not arguments, so they must be set before a pass runs. Planes and boxes bypass the caster
 * and go through the channel templates with trilinear reads.
 */
#include "engine/render/CartesianRenderer50.h"

#include "engine/maths/CheckedConversion.h"
#include "engine/render/CartesianChannelSlots.h"
#include "engine/render/CartesianRayCaster.h"
#include "engine/render/PreviewFill.h"

namespace quadrel {

namespace {

// Only the low word selects quality, so flags 0x10000 still mean preview and 0x10001 full quality.
constexpr uint32_t kQualityMask = 0xFFFFu;
constexpr double kPreviewScale = 0.96;
constexpr int32_t kPreviewCode = 50;

}  // namespace

CartesianRenderer50::CartesianRenderer50(FrameBlendState& frameBlend)
    : VolumeRendererBase(frameBlend)
{
}

CartesianRenderer50::~CartesianRenderer50() = default;

uint32_t CartesianRenderer50::RenderView(uint32_t flags)
{
    const bool preview = (flags & kQualityMask) == 0;
    // GatherCastInputs reads both values back as cap and preview code, while the pass takes its
    // preview switch from the flags; setting them here keeps the two in agreement.
    SetPassQuality(preview ? kPreviewScale : 1.0, preview ? kPreviewCode : 0);
    const auto row = CartesianTraitsRow(GetRenderMode());
    if (!row) {
        return ERR_BAD_INDEX;
    }
    // Stays the result if the row's pass matches no case below.
    uint32_t result = ERR_BAD_INDEX;
    switch (kCartesianModeTraits[*row].pass) {
        case CartesianPass::Composite:
            result = PassComposite(flags);
            break;
        case CartesianPass::Maximum:
            result = PassMaximum(flags);
            break;
        case CartesianPass::Minimum:
            result = PassMinimum(flags);
            break;
        case CartesianPass::Sum:
            result = PassSum(flags);
            break;
        case CartesianPass::Attenuated:
            result = PassAttenuated(flags);
            break;
        case CartesianPass::MaximumComposite:
            result = PassMaximumComposite(flags);
            break;
        case CartesianPass::MaximumMinimum:
            result = PassMaximumMinimum(flags);
            break;
        case CartesianPass::MaximumSum:
            result = PassMaximumSum(flags);
            break;
        case CartesianPass::MinimumComposite:
            result = PassMinimumComposite(flags);
            break;
        case CartesianPass::MinimumSum:
            result = PassMinimumSum(flags);
            break;
        case CartesianPass::SumComposite:
            result = PassSumComposite(flags);
            break;
        case CartesianPass::CompositeAttenuated:
            result = PassCompositeAttenuated(flags);
            break;
    }
    // A failed pass has written nothing, so there are no cast pixels to fill from; full quality
    // casts every pixel itself.
    if (result != ERR_OK || !preview) {
        return result;
    }
    const PlaneGeometry& view = Plane(kPlaneIndex3D);
    return FillSkippedPixelsReverse(Image(ImageSlot::ViewPrimary), Image(ImageSlot::ViewCompanion),
                                    view.imageWidth, view.imageHeight, 0);
}

uint32_t CartesianRenderer50::SampledGrid(CartesianGrid& grid) const
{
    if (GreyVolume() == nullptr) {
        return ERR_NULL_OBJECT;
    }
    grid = {Nx(), Ny(), Nz(), FrameStride()};
    // Widened before multiplying: 50000 x 50000 is 2.5e9, beyond int32. A slice larger than nx x
    // ny is accepted, since steps in z use sliceSize and not the product.
    if (int64_t{grid.sliceSize} < int64_t{grid.nx} * int64_t{grid.ny}) {
        return ERR_BAD_SIZE;
    }
    return ERR_OK;
}

uint32_t CartesianRenderer50::RenderPlaneA(uint32_t, float depth)
{
    return RenderPlane(PLANE_A, depth);
}

uint32_t CartesianRenderer50::RenderPlaneB(uint32_t, float depth)
{
    return RenderPlane(PLANE_B, depth);
}

uint32_t CartesianRenderer50::RenderPlaneC(uint32_t, float depth)
{
    return RenderPlane(PLANE_C, depth);
}

uint32_t CartesianRenderer50::RenderPlane(int32_t planeId, float depth)
{
    // One channel only, so just the plane's grey image is written.
    return RenderChannelPlane<ChannelRead::Trilinear>(planeId, depth, {{{GreyVolume()}}});
}

uint32_t CartesianRenderer50::ExtractBoxVolumes()
{
    return ExtractChannelBoxes<ChannelRead::Trilinear, ChannelRead::Trilinear>(
        {{{GreyVolume()}, {ExtraVolume()}}});
}

uint32_t CartesianRenderer50::ExtractBoxToBuffers(uint8_t* destination, uint8_t*, uint8_t*)
{
    return ExtractChannelsToBuffers<ChannelRead::Trilinear>({{{GreyVolume()}}}, {destination});
}

// The twelve pass methods differ only in the enum value they hand on; checks and failure codes are
// those of RunPass.
uint32_t CartesianRenderer50::PassComposite(uint32_t flags)
{
    return RunPass(CartesianPass::Composite, flags);
}

uint32_t CartesianRenderer50::PassMaximum(uint32_t flags)
{
    return RunPass(CartesianPass::Maximum, flags);
}

uint32_t CartesianRenderer50::PassMinimum(uint32_t flags)
{
    return RunPass(CartesianPass::Minimum, flags);
}

uint32_t CartesianRenderer50::PassSum(uint32_t flags)
{
    return RunPass(CartesianPass::Sum, flags);
}

uint32_t CartesianRenderer50::PassAttenuated(uint32_t flags)
{
    return RunPass(CartesianPass::Attenuated, flags);
}

uint32_t CartesianRenderer50::PassMaximumComposite(uint32_t flags)
{
    return RunPass(CartesianPass::MaximumComposite, flags);
}

uint32_t CartesianRenderer50::PassMaximumMinimum(uint32_t flags)
{
    return RunPass(CartesianPass::MaximumMinimum, flags);
}

uint32_t CartesianRenderer50::PassMaximumSum(uint32_t flags)
{
    return RunPass(CartesianPass::MaximumSum, flags);
}

uint32_t CartesianRenderer50::PassMinimumComposite(uint32_t flags)
{
    return RunPass(CartesianPass::MinimumComposite, flags);
}

uint32_t CartesianRenderer50::PassMinimumSum(uint32_t flags)
{
    return RunPass(CartesianPass::MinimumSum, flags);
}

uint32_t CartesianRenderer50::PassSumComposite(uint32_t flags)
{
    return RunPass(CartesianPass::SumComposite, flags);
}

uint32_t CartesianRenderer50::PassCompositeAttenuated(uint32_t flags)
{
    return RunPass(CartesianPass::CompositeAttenuated, flags);
}

uint32_t CartesianRenderer50::RunPass(CartesianPass pass, uint32_t flags)
{
    const uint32_t quality = flags & kQualityMask;
    // RenderView treats a low word of 2 as full quality when it sets the scale; the refusal comes
    // here, before any input is read.
    if (quality > 1) {
        return ERR_BAD_INDEX;
    }
    CartesianRayCastInputs in;
    const uint32_t gathered = GatherCastInputs(quality == 0, in);
    // An image without pixels ends here with ERR_OK; the remaining fields of `in` are then unset
    // and must not reach CheckRanges.
    if (gathered != ERR_OK || in.width == 0 || in.height == 0) {
        return gathered;
    }
    // Run relies on this check for its int32 positions, so it has to come first.
    const uint32_t ranges = CartesianRayCaster::CheckRanges(in);
    if (ranges != ERR_OK) {
        return ranges;
    }
    return CartesianRayCaster::Run(CartesianPassRow(pass), in, Rows(), kernelPath_);
}

uint32_t CartesianRenderer50::GatherCastInputs(bool preview, CartesianRayCastInputs& in) const
{
    in.grey = GreyVolume();
    in.extra = ExtraVolume();
    in.primary = Image(ImageSlot::ViewPrimary);
    in.companion = Image(ImageSlot::ViewCompanion);
    // Tested before the image size, so a null image is an error even when width or height is 0.
    if (in.grey == nullptr || in.primary == nullptr || in.companion == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const PlaneGeometry& view = Plane(kPlaneIndex3D);
    in.width = view.imageWidth;
    in.height = view.imageHeight;
    if (in.width == 0 || in.height == 0) {
        return ERR_OK;
    }
    in.nx = Nx();
    in.ny = Ny();
    in.nz = Nz();
    in.sliceSize = FrameStride();
    in.voxelCount = DepthScale();
    if (int64_t{in.sliceSize} < int64_t{in.nx} * int64_t{in.ny}) {
        return ERR_BAD_SIZE;
    }
    const ViewMatrix& transform = Transform();
    for (size_t i = 0; i < in.m.size(); ++i) {
        // Truncation goes toward zero: 0.7071 becomes 724 (from 724.07) and -0.5004 becomes -512
        // (from -512.41), not -513. Translations share the format, so an entry of 2097152 voxels
        // (2^31 / 1024) or more is refused.
        const auto entry = TruncToInt32(transform[i] * 1024.0);
        if (!entry) {
            return ERR_OUT_OF_RANGE;
        }
        in.m[i] = *entry;
    }
    in.box = GetRenderBox();
    // `in` holds pointers to the tables, not copies, so they must stay in place and unchanged
    // until the cast returns.
    in.opacity = GetOpacityTable().data();
    in.firstByteCurve = FirstByteCurve().data();
    in.secondByteCurve = SecondByteCurve().data();
    // The weight is never negative; one beyond int32 lets no opacity through.
    in.threshold = TruncToInt32(OpacityCurveWeight() * 1024.0).value_or(INT32_MAX);
    // The preview scale gives trunc(0.96 x 1024 = 983.04) = 983; a scale that does not convert
    // falls back to the full-quality 1024.
    in.cap = TruncToInt32(RenderScale() * 1024.0).value_or(1024);
    in.previewCode = PreviewCode();
    in.preview = preview;
    return ERR_OK;
}

}  // namespace quadrel
