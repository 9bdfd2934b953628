/*
 * Draws three mutually perpendicular section planes as textured rectangles and frames each with
 * two coloured line loops. Render takes the geometry of both from PlaneCorners, so an outline
 * follows its plane when an axis offset or plane size changes. The images have to be uploaded
 * beforehand through the texture methods, which pass them to the base class by plane index.
 */
#include "engine/glview/CrossPlaneRenderer.h"

#include "engine/glview/SceneDrawing.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// Outline colours of planes 70, 71, 72: acquisition volumes, then the rest.
constexpr std::array<Vec3, 3> kAcquisitionOutline{Vec3{0.5, 1.0, 1.0}, Vec3{1.0, 0.5, 0.5}, Vec3{1.0, 1.0, 0.5}};
constexpr std::array<Vec3, 3> kCartesianOutline{Vec3{1.0, 1.0, 0.5}, Vec3{1.0, 0.5, 0.5}, Vec3{0.5, 1.0, 1.0}};
// Each outline is drawn twice, this far before and behind its plane.
constexpr double kOutlineShift = 0.1;

}  // namespace

CrossPlaneRenderer::CrossPlaneRenderer() : GlSceneBase(3) {}

uint32_t CrossPlaneRenderer::UploadPlaneTexture0(int16_t filter, const uint8_t* image, int32_t bits)
{
    return UploadPlane(0, {0}, filter, image, bits);
}

uint32_t CrossPlaneRenderer::UploadPlaneTexture1(int16_t filter, const uint8_t* image, int32_t bits)
{
    return UploadPlane(1, {1}, filter, image, bits);
}

uint32_t CrossPlaneRenderer::UploadPlaneTexture2(int16_t filter, const uint8_t* image, int32_t bits)
{
    return UploadPlane(2, {2}, filter, image, bits);
}

// The corners go round the rectangle, so the same list serves as a quad and as a closed line loop.
std::array<Vec3, 4> CrossPlaneRenderer::PlaneCorners(size_t planeIndex, double shift) const
{
    const PlaneSize& size = PlaneSizeOf(planeIndex);
    // Half the distance between the first and last pixel: a width of 256 gives 127.5, so the
    // rectangle is centred on the origin.
    const double a = (size.width - 1) / 2.0;
    const double b = (size.height - 1) / 2.0;
    switch (planeIndex) {
        case 0: {
            const double z = -AxisOffset(2) + shift;
            return {Vec3{-a, -b, z}, Vec3{a, -b, z}, Vec3{a, b, z}, Vec3{-a, b, z}};
        }
        case 1: {
            const double x = AxisOffset(0) + shift;
            return {Vec3{x, -b, a}, Vec3{x, -b, -a}, Vec3{x, b, -a}, Vec3{x, b, a}};
        }
        default: {
            const double y = -AxisOffset(1) + shift;
            return {Vec3{-a, y, b}, Vec3{a, y, b}, Vec3{a, y, -b}, Vec3{-a, y, -b}};
        }
    }
}

uint32_t CrossPlaneRenderer::Render()
{
    // The GL calls below act on the current context, so a failure here returns before any of them.
    const uint32_t current = MakeOwnContextCurrent();
    if (current != ERR_OK) {
        return current;
    }
    const GlApi& gl = Gl();
    BeginSceneFrame(gl);
    gl.Enable(GL_TEXTURE_2D);
    for (size_t plane = 0; plane < 3; ++plane) {
        DrawTexturedQuad(gl, Texture(plane), PlaneCorners(plane, 0.0));
    }
    // With texturing left on, the outline colours would be mixed with the bound image.
    gl.Disable(GL_TEXTURE_2D);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    gl.Enable(GL_LINE_SMOOTH);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    const std::array<Vec3, 3>& colours = IsAcquisitionGrid() ? kAcquisitionOutline : kCartesianOutline;
    for (size_t plane = 0; plane < 3; ++plane) {
        gl.Color3f(static_cast<float>(colours[plane][0]), static_cast<float>(colours[plane][1]),
                   static_cast<float>(colours[plane][2]));
        // One loop lies on either side of the plane, so from both viewing sides one is in front of
        // the rectangle and does not compete with it at equal depth.
        DrawLineLoop(gl, PlaneCorners(plane, -kOutlineShift));
        DrawLineLoop(gl, PlaneCorners(plane, kOutlineShift));
    }
    return ERR_OK;
}

}  // namespace quadrel
