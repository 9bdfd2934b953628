/*
 * Gathers sizes, radii, lookups, images and curves from the base and starts the grey passes with
 * them. The 3D view goes from RenderView, which sets the pass quality, to RenderGreyModes, which
 * builds a mapping and runs a ray engine over the rows. The cut, slab and masked-slice entries
 * only choose a plane, channel policy or slab family and leave the walk to the base.
 */
#include "engine/render/geometry/Geometry0Renderer50.h"

#include <optional>
#include <vector>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/PreviewFill.h"
#include "engine/render/geometry/AcquisitionRayEngine.h"
#include "engine/render/geometry/GreyRayModes.h"

namespace quadrel {

Geometry0Renderer50::Geometry0Renderer50(FrameBlendState& frameBlend)
    : AcquisitionFamilyRenderer(frameBlend, PlaneInversion::Applied)
{
}

Geometry0Renderer50::~Geometry0Renderer50() = default;

// The mapping copies the sizes but keeps the two lookup pointers as they are, so build one for
// each pass and don't hold it after the tables change.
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
    // Low bits of 2 set the scale to 1.0 here and are refused in RenderGreyModes, so a refused
    // call still leaves its pass quality set.
    SetPassQuality(quality != 0 ? 1.0 : kPreviewScale, 0);
    if (!FindGreyRayMode(GetRenderMode())) {
        return ERR_BAD_INDEX;
    }
    return RenderGreyModes(flags);
}

uint32_t Geometry0Renderer50::RenderGreyModes(uint32_t flags)
{
    // The mode is looked up again because derived classes can call this method without going
    // through RenderView.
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
    // Both values become whole 1024ths: a weight of 0.25 gives 256. A weight that does not convert
    // falls back to the largest int32, a scale that does not convert to 1024, which stands for
    // 1.0.
    inputs.opacityThreshold = TruncToInt32(OpacityCurveWeight() * 1024.0).value_or(INT32_MAX);
    inputs.opacityLimit = TruncToInt32(RenderScale() * 1024.0).value_or(1024);
    inputs.preview = quality == 0;
    const Geometry0Mapping mapping = SamplingMapping();
    AcquisitionRayEngine<Geometry0Mapping> engine(mapping, inputs, Rows());
    const uint32_t result = engine.Run(*mode);
    // A failed run or a full pass returns as it is; only a completed preview goes on to fill the
    // pixels it skipped.
    if (result != ERR_OK || !inputs.preview) {
        return result;
    }
    return FillSkippedPixels(inputs.primary, inputs.companion, inputs.width, inputs.height, 0);
}

uint32_t Geometry0Renderer50::RenderCutPlane(int16_t planeId, const CutLineView& line)
{
    return RenderCutPlaneWith<GreyChannels>(planeId, line, CutSmoothing::WithinWidth);
}

// RenderCutPlane is virtual, so the three plane entries draw a derived class's channels through
// this one path.
uint32_t Geometry0Renderer50::RenderCutLine(int16_t planeId)
{
    // The named local keeps the points alive until the draw returns, longer than the view made
    // over them.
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

uint32_t Geometry0Renderer50::RenderSlabPlaneA(uint32_t, float depth)
{
    return RenderSlabWith(PLANE_A, depth, SlabFamily::Geometry0);
}

uint32_t Geometry0Renderer50::RenderSlabPlaneB(uint32_t, float depth)
{
    return RenderSlabWith(PLANE_B, depth, SlabFamily::Geometry0);
}

uint32_t Geometry0Renderer50::RenderSlabPlaneC(uint32_t, float depth)
{
    return RenderSlabWith(PLANE_C, depth, SlabFamily::Geometry0);
}

uint32_t Geometry0Renderer50::ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                                  int16_t first, int16_t count)
{
    return ExtractMaskedSlicesWith<GreyChannels>(mask, maskBytes, first, count);
}

}  // namespace quadrel
