/*
 * Copies the volume's current extents, radius, spans and strides into the constants of a new
 * geometry-2/3 mapping on each call.
 */
#include "engine/render/geometry/Geometry23Renderer50.h"

namespace quadrel {

Geometry23Renderer50::Geometry23Renderer50(FrameBlendState& frameBlend)
    : AcquisitionViewRenderer(frameBlend, PlaneInversion::Ignored)
{
}

Geometry23Renderer50::~Geometry23Renderer50() = default;

Geometry23Mapping Geometry23Renderer50::SamplingMapping() const
{
    Geometry23Constants constants;
    constants.geometryCode = GeometryCode();
    constants.lineRadius = Radius1();
    // Converted before halving so that odd counts keep their half: 5 gives 2.5.
    constants.halfExtentY = static_cast<float>(Ny()) * 0.5f;
    constants.halfLineSpan = HalfLineSpan();
    constants.largestExtent = LargestDimension();
    constants.lineCount = LineCount();
    constants.sampleCount = SamplesPerLine();
    constants.frameCount = FrameCount();
    constants.frameStride = FrameStride();
    // Hands over a pointer into the table, which must stay in place while it is read.
    constants.lineLookup = LineIndexTable().data();
    return Geometry23Mapping(constants);
}

}  // namespace quadrel
