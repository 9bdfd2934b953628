#include "engine/render/geometry/Geometry0Renderer50.h"

#include <optional>

#include "engine/core/CheckedConversion.h"
#include "engine/render/PreviewFill.h"
#include "engine/render/geometry/AcquisitionRayEngine.h"
#include "engine/render/geometry/GreyRayModes.h"

namespace quadrel {

Geometry0Renderer50::Geometry0Renderer50(FrameBlendState& frameBlend)
    : VolumeRendererBase(frameBlend)
{
}

Geometry0Renderer50::~Geometry0Renderer50() = default;

Geometry0Mapping Geometry0Renderer50::Mapping() const
{
    Geometry0Constants constants;
    constants.halfLineSpan = HalfLineSpan();
    constants.modelExtent = LargestDimension();
    constants.lineCount = LineCount();
    constants.sampleCount = SamplesPerLine();
    constants.frameCount = FrameCount();
    constants.frameStride = FrameStride();
    constants.radialOffset1 = Radius0();
    constants.radialOffset2 = Radius1();
    constants.lineLookup = LineIndexTable().data();
    constants.frameLookup = FrameIndexTable().data();
    return Geometry0Mapping(constants);
}

VoxelInputs Geometry0Renderer50::Voxels() const
{
    return {GreyVolume(), ColorVolume(), SecondColorVolume(), SampleThreshold()};
}

ImagePair Geometry0Renderer50::PlaneImages(size_t index) const
{
    static constexpr ImageSlot kGrey[3] = {ImageSlot::PlaneAGrey, ImageSlot::PlaneBGrey,
                                           ImageSlot::PlaneCGrey};
    static constexpr ImageSlot kSecond[3] = {ImageSlot::PlaneASecond, ImageSlot::PlaneBSecond,
                                             ImageSlot::PlaneCSecond};
    return {Image(kGrey[index]), Image(kSecond[index]), Plane(index).imageWidth,
            Plane(index).imageHeight};
}

uint32_t Geometry0Renderer50::RenderView(uint32_t flags)
{
    const uint32_t quality = flags & kQualityMask;
    SetPassQuality(quality != 0 ? 1.0 : kPreviewScale, 0);
    if (!FindGreyRayMode(GetRenderMode())) {
        return ERR_BAD_INDEX;
    }
    return RenderGreyModes(flags);
}

uint32_t Geometry0Renderer50::RenderGreyModes(uint32_t flags)
{
    const std::optional<GreyRayMode> mode = FindGreyRayMode(GetRenderMode());
    const uint32_t quality = flags & kQualityMask;
    if (!mode || quality > 1) {
        return ERR_BAD_INDEX;
    }
    const PlaneGeometry& view = Plane(kPlaneIndex3D);
    AcquisitionRayInputs inputs;
    inputs.grey = GreyVolume();
    inputs.extra = ExtraVolume();
    inputs.transform = Transform();
    inputs.box = GetRenderBox();
    inputs.width = view.imageWidth;
    inputs.height = view.imageHeight;
    inputs.primary = Image(ImageSlot::ViewPrimary);
    inputs.companion = Image(ImageSlot::ViewCompanion);
    inputs.opacity = GetOpacityTable().data();
    inputs.primaryCurve = FirstByteCurve().data();
    inputs.companionCurve = SecondByteCurve().data();
    inputs.opacityThreshold = TruncToInt32(OpacityCurveWeight() * 1024.0).value_or(INT32_MAX);
    inputs.opacityLimit = TruncToInt32(RenderScale() * 1024.0).value_or(1024);
    inputs.preview = quality == 0;
    const Geometry0Mapping mapping = Mapping();
    AcquisitionRayEngine<Geometry0Mapping> engine(mapping, inputs);
    const uint32_t result = engine.Run(*mode);
    if (result != ERR_OK || !inputs.preview) {
        return result;
    }
    return FillSkippedPixels(inputs.primary, inputs.companion, inputs.width, inputs.height, 0);
}

uint32_t Geometry0Renderer50::RenderPlane(int16_t planeId, float depth)
{
    return RenderPlaneWith<GreyChannels>(planeId, depth);
}

uint32_t Geometry0Renderer50::RenderPlaneC(uint32_t, float depth)
{
    return RenderPlane(PLANE_C, depth);
}

uint32_t Geometry0Renderer50::RenderPlaneB(uint32_t, float depth)
{
    return RenderPlane(PLANE_B, depth);
}

uint32_t Geometry0Renderer50::RenderPlaneA(uint32_t, float depth)
{
    return RenderPlane(PLANE_A, depth);
}

uint32_t Geometry0Renderer50::RenderCutPlane(int16_t planeId, const CutLineView& line)
{
    return RenderCutPlaneWith<GreyChannels>(planeId, line);
}

uint32_t Geometry0Renderer50::RenderCutPlaneC(uint32_t)
{
    return RenderCutPlane(PLANE_C, CutLineView{});
}

uint32_t Geometry0Renderer50::RenderCutPlaneB(uint32_t)
{
    return RenderCutPlane(PLANE_B, CutLineView{});
}

uint32_t Geometry0Renderer50::RenderCutPlaneA(uint32_t)
{
    return RenderCutPlane(PLANE_A, CutLineView{});
}

uint32_t Geometry0Renderer50::ExtractBoxToBuffers(uint8_t* first, uint8_t* second, uint8_t* third)
{
    return ExtractBoxWith<GreyChannels>({first, second, third});
}

}  // namespace quadrel
