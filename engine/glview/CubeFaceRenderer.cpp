/*
 * Draws a cube as six textured squares whose opposite sides can slide along their axis, then
 * traces coloured outlines round them. Uploads go through the base's UploadPlane, which puts one
 * plane image into both textures of a pair. The pair numbers given there, the axis chosen in
 * FaceCorners and the colour picked in Render follow one face order and must change together.
 * Offsets are read while drawing, so a new one shows at the next Render.
 */
#include "engine/glview/CubeFaceRenderer.h"

#include "engine/glview/SceneDrawing.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

constexpr double kHalfSize = 1.5;
constexpr size_t kFaceCount = 6;
// Outline colours of the faces of axis 2 (green), axis 0 (red), axis 1 (blue).
constexpr std::array<Vec3, 3> kOutline{Vec3{0.0, 1.0, 0.0}, Vec3{1.0, 0.0, 0.0}, Vec3{0.0, 0.0, 1.0}};

}  // namespace

CubeFaceRenderer::CubeFaceRenderer() : GlSceneBase(kFaceCount) {}

uint32_t CubeFaceRenderer::UploadPlaneTexture0(int16_t filter, const uint8_t* image, int32_t bits)
{
    return UploadPlane(0, {0, 1}, filter, image, bits);
}

uint32_t CubeFaceRenderer::UploadPlaneTexture1(int16_t filter, const uint8_t* image, int32_t bits)
{
    return UploadPlane(1, {2, 3}, filter, image, bits);
}

uint32_t CubeFaceRenderer::UploadPlaneTexture2(int16_t filter, const uint8_t* image, int32_t bits)
{
    return UploadPlane(2, {4, 5}, filter, image, bits);
}

std::array<Vec3, 4> CubeFaceRenderer::FaceCorners(size_t face) const
{
    constexpr double h = kHalfSize;
    // Faces 0 and 1 belong to axis 2, 2 and 3 to axis 0, 4 and 5 to axis 1.
    const size_t axis = face < 2 ? 2 : face < 4 ? 0 : 1;
    const bool positive = face % 2 == 0;
    const double offset = AxisOffset(axis);
    // A positive offset moves both faces towards the centre: 0.5 puts them at 1.0 and -1.0, 1.5
    // joins them at 0, and a larger one makes them cross.
    const double position = positive ? h - offset : offset - h;
    switch (axis) {
        case 2:
            return {Vec3{-h, -h, position}, Vec3{h, -h, position}, Vec3{h, h, position}, Vec3{-h, h, position}};
        case 0:
            return {Vec3{position, -h, h}, Vec3{position, -h, -h}, Vec3{position, h, -h}, Vec3{position, h, h}};
        default:
            return {Vec3{-h, position, h}, Vec3{h, position, h}, Vec3{h, position, -h}, Vec3{-h, position, -h}};
    }
}

uint32_t CubeFaceRenderer::Render()
{
    const uint32_t current = MakeOwnContextCurrent();
    if (current != ERR_OK) {
        return current;
    }
    const GlApi& gl = Gl();
    // With the depth test: without it the faces drawn last would cover the
    // near ones.
    BeginSceneFrame(gl);
    gl.Enable(GL_TEXTURE_2D);
    for (size_t face = 0; face < kFaceCount; ++face) {
        DrawTexturedQuad(gl, Texture(face), FaceCorners(face));
    }
    // Lines drawn with texturing still on could take colour from the bound texture as well as from
    // Color3f.
    gl.Disable(GL_TEXTURE_2D);
    for (size_t face = 0; face < kFaceCount; ++face) {
        const Vec3& colour = kOutline[face / 2];
        gl.Color3f(static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2]));
        DrawLineLoop(gl, FaceCorners(face));
    }
    return ERR_OK;
}

}  // namespace quadrel
