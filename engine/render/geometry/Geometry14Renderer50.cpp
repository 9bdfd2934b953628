/*
 * Describes the acquisition to a two-radius mapping and routes the grey cut planes, slabs and
 * masked slices to the base's shared walks. The three cut entries meet in RenderCutLine, which
 * takes the finished points and calls the virtual RenderCutPlane, so a derived class changes the
 * channels by overriding that one method. The slab entries differ only in the plane they pass.
 */
#include "engine/render/geometry/Geometry14Renderer50.h"

#include <vector>

namespace quadrel {

Geometry14Renderer50::Geometry14Renderer50(FrameBlendState& frameBlend)
    : AcquisitionViewRenderer(frameBlend, PlaneInversion::Applied)
{
}

Geometry14Renderer50::~Geometry14Renderer50() = default;

// Radius0 goes in as the frame radius and Radius1 as the line radius, and the two are not
// interchangeable. The constants carry raw pointers into the lookup tables, so the mapping is
// built on request from the current ones.
TwoRadiusMapping Geometry14Renderer50::SamplingMapping() const
{
    TwoRadiusConstants constants;
    constants.geometryCode = GeometryCode();
    constants.frameRadius = Radius0();
    constants.lineRadius = Radius1();
    constants.lineCount = LineCount();
    constants.sampleCount = SamplesPerLine();
    constants.frameCount = FrameCount();
    constants.frameStride = FrameStride();
    constants.lineLookup = LineIndexTable().data();
    constants.frameLookup = FrameIndexTable().data();
    return TwoRadiusMapping(constants);
}

uint32_t Geometry14Renderer50::RenderCutPlane(int16_t planeId, const CutLineView& line)
{
    // The grey class averages flagged rows of plane A's cut without the width bound.
    return RenderCutPlaneWith<GreyChannels>(
        planeId, line, planeId == PLANE_A ? CutSmoothing::Unbounded : CutSmoothing::WithinWidth);
}

uint32_t Geometry14Renderer50::RenderCutLine(int16_t planeId)
{
    // A line renders once finished; while it is drawn the images stay cleared.
    const std::vector<CutLinePoint> points = FinishedCutPoints();
    // The local vector must live until the draw returns, because the view is made over it.
    const CutLineView line = CutLineOver(points);
    return RenderCutPlane(planeId, line);
}

uint32_t Geometry14Renderer50::RenderCutPlaneC(uint32_t)
{
    return RenderCutLine(PLANE_C);
}

uint32_t Geometry14Renderer50::RenderCutPlaneB(uint32_t)
{
    return RenderCutLine(PLANE_B);
}

uint32_t Geometry14Renderer50::RenderCutPlaneA(uint32_t)
{
    return RenderCutLine(PLANE_A);
}

uint32_t Geometry14Renderer50::RenderSlabPlaneA(uint32_t, float depth)
{
    return RenderSlabWith(PLANE_A, depth, SlabFamily::Geometry14);
}

uint32_t Geometry14Renderer50::RenderSlabPlaneB(uint32_t, float depth)
{
    return RenderSlabWith(PLANE_B, depth, SlabFamily::Geometry14);
}

uint32_t Geometry14Renderer50::RenderSlabPlaneC(uint32_t, float depth)
{
    return RenderSlabWith(PLANE_C, depth, SlabFamily::Geometry14);
}

uint32_t Geometry14Renderer50::ExtractMaskedSlices(const uint8_t* mask, size_t maskBytes,
                                                   int16_t first, int16_t count)
{
    return ExtractMaskedSlicesWith<GreyChannels>(mask, maskBytes, first, count);
}

}  // namespace quadrel
