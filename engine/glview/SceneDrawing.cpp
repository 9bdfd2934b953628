/*
 * Resets the drawing state and clears the buffers for a new frame, then draws four-cornered shapes
 * as textured quads or closed outlines through the given OpenGL function table.
 */
#include "engine/glview/SceneDrawing.h"

namespace quadrel {

namespace {

constexpr std::array<std::array<double, 2>, 4> kCornerTexCoords{{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}};

void Vertex(const GlApi& gl, const Vec3& point)
{
    gl.Vertex3d(static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2]));
}

}  // namespace

void BeginSceneFrame(const GlApi& gl)
{
    gl.ClearDepth(1.0);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    // Depth and colour writes must be on before the clear, because glClear obeys both masks; a
    // mask left off by an earlier pass would keep old contents.
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_LINE_SMOOTH);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void DrawTexturedQuad(const GlApi& gl, const SceneTexture& texture, const std::array<Vec3, 4>& corners)
{
    texture.Bind(gl);
    gl.Color3f(kImagelessGrey, kImagelessGrey, kImagelessGrey);
    gl.Begin(GL_QUADS);
    // Corners must run around the quad in order, from texture corner (0, 0) by way of (1, 0) and
    // (1, 1) to (0, 1).
    for (size_t i = 0; i < corners.size(); ++i) {
        gl.TexCoord3d(kCornerTexCoords[i][0], kCornerTexCoords[i][1], 0.0);
        Vertex(gl, corners[i]);
    }
    gl.End();
}

void DrawLineLoop(const GlApi& gl, const std::array<Vec3, 4>& corners)
{
    gl.Begin(GL_LINE_LOOP);
    for (const Vec3& corner : corners) {
        Vertex(gl, corner);
    }
    gl.End();
}

}  // namespace quadrel
