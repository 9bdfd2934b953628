// The view-matrix contract as the renderers rely on it: on a fresh geometry
// with square views, the image centre ((w - 1) / 2, (h - 1) / 2) at the
// depth GetSliceCentre gives maps to the view offset, and one pixel step
// along a plane's in-plane axes is scale / zoom model units along the same
// model axes.

#include <array>

#include <gtest/gtest.h>

#include "engine/glview/ViewGeometry.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/ViewGeometryTestSupport.h"

namespace {

using quadrel::ViewMatrix;
using namespace quadrel::test;

struct Case {
    double gridFlag;
    int16_t plane;
    int32_t side;
    double zoom;
    double step;  // scale / zoom
};

// Extents 256 x 200 x 128: a 512-pixel view has a scale of 0.5 voxels per pixel, a
// 128-pixel view 2.0.
const Case kCases[] = {
    {kCartesian, quadrel::kPlaneA, 512, 1.0, 0.5},
    {kCartesian, quadrel::kPlaneB, 512, 1.0, 0.5},
    {kCartesian, quadrel::kPlaneC, 512, 1.0, 0.5},
    {kAcquisition, quadrel::kPlaneA, 512, 1.0, 0.5},
    {kAcquisition, quadrel::kPlaneB, 512, 1.0, 0.5},
    {kAcquisition, quadrel::kPlaneC, 512, 1.0, 0.5},
    {kCartesian, quadrel::kPlaneA, 128, 2.0, 1.0},
    {kCartesian, quadrel::kPlaneB, 128, 4.0, 0.5},
    {kCartesian, quadrel::kPlaneC, 128, 0.5, 4.0},
    {kAcquisition, quadrel::kPlaneA, 128, 2.0, 1.0},
    {kAcquisition, quadrel::kPlaneB, 128, 4.0, 0.5},
    {kAcquisition, quadrel::kPlaneC, 128, 0.5, 4.0},
};

TEST(ViewGeometryContractTest, ImageCentreMapsToTheViewOffsetAndPixelsStepAlongThePlaneAxes)
{
    const std::array<double, 3> viewOffset = {10.5, -3.25, 7.0};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.gridFlag << " plane " << c.plane << " side "
                                        << c.side << " zoom " << c.zoom);
        Prepared prepared = Prepare(c.gridFlag, {256, 200, 128});
        quadrel::ViewGeometry& geometry = *prepared.geometry;
        ASSERT_EQ(geometry.SetViewSize(c.plane, c.side, c.side), ERR_OK);
        geometry.SetViewOffset(viewOffset[0], viewOffset[1], viewOffset[2]);
        ASSERT_EQ(geometry.SetZoom(c.zoom), ERR_OK);
        const ViewMatrix matrix = Build(geometry, 0, c.plane);

        const auto axes = quadrel::AxesOfPlane(c.plane, c.gridFlag != kCartesian);
        ASSERT_TRUE(axes.has_value());
        double depth = 0.0;
        ASSERT_EQ(geometry.GetSliceCentre(c.plane, depth), ERR_OK);
        const double centrePixel = (c.side - 1) * 0.5;
        std::array<double, 3> view{};
        view[static_cast<size_t>(axes->slice)] = depth;
        view[static_cast<size_t>(axes->first)] = centrePixel;
        view[static_cast<size_t>(axes->second)] = centrePixel;
        EXPECT_EQ(Apply(matrix, view), viewOffset);

        for (const int32_t axis : {axes->first, axes->second}) {
            std::array<double, 3> next = view;
            next[static_cast<size_t>(axis)] += 1.0;
            std::array<double, 3> expected = viewOffset;
            expected[static_cast<size_t>(axis)] += c.step;
            EXPECT_EQ(Apply(matrix, next), expected) << "in-plane axis " << axis;
        }
    }
}

}  // namespace
