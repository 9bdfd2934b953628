#include "engine/render/geometry/Geometry14Renderer50.h"

namespace quadrel {

Geometry14Renderer50::Geometry14Renderer50(FrameBlendState& frameBlend)
    : AcquisitionFamilyRenderer(frameBlend, PlaneInversion::Applied)
{
}

Geometry14Renderer50::~Geometry14Renderer50() = default;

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

}  // namespace quadrel
