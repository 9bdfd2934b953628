#include "engine/render/geometry/Geometry0Renderer50.h"

#include <optional>
#include <vector>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/PreviewFill.h"
#include "engine/render/geometry/AcquisitionRayEngine.h"
#include "engine/render/geometry/Geometry0SlabSampling.h"
#include "engine/render/geometry/GreyRayModes.h"

namespace quadrel {

Geometry0Renderer50::Geometry0Renderer50(FrameBlendState& frameBlend)
    : AcquisitionFamilyRenderer(frameBlend, PlaneInversion::Applied)
{
}

Geometry0Renderer50::~Geometry0Renderer50() = default;

Geometry0Mapping Geometry0Renderer50::SamplingMapping() const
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
    const Geometry0Mapping mapping = SamplingMapping();
    AcquisitionRayEngine<Geometry0Mapping> engine(mapping, inputs, Rows());
    const uint32_t result = engine.Run(*mode);
    if (result != ERR_OK || !inputs.preview) {
        return result;
    }
    return FillSkippedPixels(inputs.primary, inputs.companion, inputs.width, inputs.height, 0);
}

uint32_t Geometry0Renderer50::RenderCutPlane(int16_t planeId, const CutLineView& line)
{
    return RenderCutPlaneWith<GreyChannels>(planeId, line, CutSmoothing::WithinWidth);
}

uint32_t Geometry0Renderer50::RenderCutLine(int16_t planeId)
{
    const std::vector<CutLinePoint> points = FinishedCutPoints();
    return RenderCutPlane(planeId, CutLineOver(points));
}

uint32_t Geometry0Renderer50::RenderCutPlaneC(uint32_t)
{
    return RenderCutLine(PLANE_C);
}

uint32_t Geometry0Renderer50::RenderCutPlaneB(uint32_t)
{
    return RenderCutLine(PLANE_B);
}

uint32_t Geometry0Renderer50::RenderCutPlaneA(uint32_t)
{
    return RenderCutLine(PLANE_A);
}

uint32_t Geometry0Renderer50::RenderSlab(int16_t planeId, float depth)
{
    static constexpr PlaneRoles kRoles[3] = {kPlaneRolesA, kPlaneRolesB, kPlaneRolesC};
    static constexpr ImageSlot kGrey[3] = {ImageSlot::PlaneAGrey, ImageSlot::PlaneBGrey,
                                           ImageSlot::PlaneCGrey};
    const auto index = static_cast<size_t>(planeId - PLANE_A);
    const PlaneGeometry& plane = Plane(index);
    uint8_t* image = Image(kGrey[index]);
    if (image == nullptr || GreyVolume() == nullptr) {
        return ERR_OK;
    }
    const SlabWeights weights = SlabWeightsFor(SlabSubMode(), planeId == PLANE_C);
    SampleSlabPlane(SamplingMapping(), GreyVolume(), Transform(), kRoles[index], depth,
                    SlabSpacingFor(SlabSpacing(), plane.imageWidth), weights, PlaneInvert() != 0,
                    image, plane.imageWidth, plane.imageHeight, Rows());
    return ERR_OK;
}

uint32_t Geometry0Renderer50::RenderSlabPlaneA(uint32_t, float depth)
{
    return RenderSlab(PLANE_A, depth);
}

uint32_t Geometry0Renderer50::RenderSlabPlaneB(uint32_t, float depth)
{
    return RenderSlab(PLANE_B, depth);
}

uint32_t Geometry0Renderer50::RenderSlabPlaneC(uint32_t, float depth)
{
    return RenderSlab(PLANE_C, depth);
}

uint32_t Geometry0Renderer50::ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                                  int16_t first, int16_t count)
{
    return ExtractMaskedSlicesWith<GreyChannels>(mask, maskBytes, first, count);
}

}  // namespace quadrel
