/*
 * Compiles contour meshes into display lists and replays them under the camera, light and model
 * turn. The lists keep the display mode, render kind and set state they were compiled with, so
 * BuildSurfaceLists has to run again after one of these changes. RenderScene either shows the
 * surface, with a second one blended over it where there is a pair, or runs a stencil sequence
 * that opens a box-shaped octant and puts slice textures on the cut. ApplyViewPreset chooses that
 * octant, and BuildBoxList must follow to give it geometry.
 */
#include "engine/glview/MeasureGlView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/glview/LookAt.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

constexpr int32_t kSetFirst = 161;
constexpr int32_t kSetSecond = 162;
constexpr int32_t kSetBoth = 163;
constexpr int32_t kRotateModelMode = 4;
constexpr int32_t kRotateViewMode = 5;
constexpr double kBoxEdge = 500.0;
constexpr int32_t kLastPreset = 8;
// Used for both the cut-away background and the box faces, so the painted box merges into the
// background.
constexpr float kCutAwayGrey = 0.3f;

// Preset angles a1 and a2 in degrees, presets 0 to 8.
constexpr std::array<std::array<double, 2>, 9> kPresetAngles{{{0, 0},
                                                               {40, 25},
                                                               {-40, 25},
                                                               {40, -25},
                                                               {-40, -25},
                                                               {130, 25},
                                                               {-130, 25},
                                                               {130, -25},
                                                               {-130, -25}}};
// The first box corner's offsets from the cut centre in U, V, W per preset.
constexpr std::array<std::array<int, 3>, 9> kFirstCorner{{{0, 0, 0},
                                                           {0, 0, 0},
                                                           {1, 0, 0},
                                                           {0, 0, -1},
                                                           {1, 0, -1},
                                                           {0, 1, 0},
                                                           {1, 1, 0},
                                                           {0, 1, -1},
                                                           {1, 1, -1}}};
// The six quads of the box list over corners P0 to P7.
constexpr std::array<std::array<size_t, 4>, 6> kBoxQuads{
    {{0, 1, 2, 3}, {0, 3, 5, 4}, {0, 4, 7, 1}, {6, 5, 3, 2}, {2, 1, 7, 6}, {7, 4, 5, 6}}};
// Per preset 1-8, the corner at the cut centre; per corner, its neighbours
// along the first, third and second saved axes.
constexpr std::array<size_t, 9> kCentreCorner{0, 0, 4, 3, 5, 1, 7, 2, 6};
constexpr std::array<std::array<size_t, 3>, 8> kCornerEnds{
    {{4, 3, 1}, {7, 2, 0}, {6, 1, 3}, {5, 0, 2}, {0, 5, 7}, {3, 4, 6}, {2, 7, 5}, {1, 6, 4}}};

Vec3 Add(const Vec3& a, const Vec3& b, double factor) { return {a[0] + factor * b[0], a[1] + factor * b[1], a[2] + factor * b[2]}; }

// A zero axis yields a zero vector: the factor falls back to length and multiplies zeros.
Vec3 ScaledUnit(const Vec3& axis, double length)
{
    const double norm = Vec3Length(axis);
    const double factor = norm == 0.0 ? length : length / norm;
    return {axis[0] * factor, axis[1] * factor, axis[2] * factor};
}

// Turns the vectors by -degrees about axis (a view axis seen from a model
// turned by degrees).
void TurnBack(double degrees, const Vec3& axis, std::initializer_list<Vec3*> vectors)
{
    Matrix4 back;
    back.SetIdentity();
    back.Rotate(-degrees, axis[0], axis[1], axis[2]);
    for (Vec3* vector : vectors) {
        back.TransformPoint(*vector);
    }
}

void Vertex(const GlApi& gl, const Vec3& point) { gl.Vertex3d(point[0], point[1], point[2]); }

void FloatVertex(const GlApi& gl, const Vec3& point)
{
    gl.Vertex3d(static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2]));
}

void Material(const GlApi& gl, GLenum parameter, std::array<float, 4> values)
{
    gl.Materialfv(GL_FRONT, parameter, values.data());
}

void Light(const GlApi& gl, GLenum parameter, std::array<float, 4> values)
{
    gl.Lightfv(GL_LIGHT0, parameter, values.data());
}

}  // namespace

MeasureGlView::MeasureGlView()
{
    surfaceColour_.SetRgb(255, 125, 57);
    sliceViewMatrix_.SetIdentity();
    ModelMatrix().SetIdentity();
    MutableViewAxes() = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
    savedAxes_ = MutableViewAxes();
}

MeasureGlView::~MeasureGlView() = default;

uint32_t MeasureGlView::CreateOffscreen(int32_t width, int32_t height)
{
    // The sides are checked first and the size members change only after CreateSurface succeeds,
    // so a refused request keeps the old size.
    if (!IsSurfaceSide(width) || !IsSurfaceSide(height)) {
        return ERR_OUT_OF_RANGE;
    }
    const int32_t surfaceWidth = std::max(width, int32_t{1});
    const int32_t surfaceHeight = std::max(height, int32_t{1});
    const uint32_t created = CreateSurface(surfaceWidth, surfaceHeight);
    if (created != ERR_OK) {
        return created;
    }
    width_ = surfaceWidth;
    height_ = surfaceHeight;
    const GlApi& gl = Gl();
    LoadProjection(gl);
    InitLighting(gl);
    // The new context holds no lists: the cut box is compiled again.
    BuildBoxList();
    return ERR_OK;
}

// The shorter side spans -100 to 100 and the longer grows in proportion, which keeps circles
// round: 400 x 200 gets x from -200 to 200. Leaves the model-view matrix selected.
void MeasureGlView::LoadProjection(const GlApi& gl) const
{
    gl.Viewport(0, 0, width_, height_);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    const double w = width_;
    const double h = height_;
    if (w > h) {
        gl.Ortho(-100.0 * w / h, 100.0 * w / h, -100.0, 100.0, -600.0, 600.0);
    } else {
        gl.Ortho(-100.0, 100.0, -100.0 * h / w, 100.0 * h / w, -600.0, 600.0);
    }
    gl.MatrixMode(GL_MODELVIEW);
}

// The depth test is switched on here and not in RenderScene, which sets its function and mask, so
// later frames rely on this call.
void MeasureGlView::InitLighting(const GlApi& gl) const
{
    const GlColor& c = surfaceColour_;
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.ShadeModel(GL_SMOOTH);
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    Material(gl, GL_SPECULAR, {0.5f * c.red, 0.5f * c.green, 0.5f * c.blue, 0.5f});
    gl.Materialf(GL_FRONT, GL_SHININESS, 50.0f);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_CULL_FACE);
    gl.FrontFace(GL_CCW);
}

// GL transforms a light position by the model-view matrix current at the call. RenderScene
// therefore calls this after LookAt and before the model turn, so the light stays with the camera
// while the model rotates.
void MeasureGlView::SetupLight(const GlApi& gl) const
{
    gl.Lightfv(GL_LIGHT0, GL_POSITION, lightPosition_.data());
    Light(gl, GL_AMBIENT, {0.4f, 0.4f, 0.4f, 1.0f});
    Light(gl, GL_DIFFUSE, {0.7f, 0.7f, 0.7f, 1.0f});
    Light(gl, GL_SPECULAR, {0.6f, 0.6f, 0.6f, 0.6f});
}

void MeasureGlView::SetupMaterial(const GlApi& gl) const
{
    const GlColor& c = surfaceColour_;
    // Under lighting a fragment's alpha comes from the diffuse material, so this 0.7 is what the
    // blended pass in DrawSurface uses.
    const float alpha = setState_ == kSetNone ? 1.0f : 0.7f;
    gl.Color4f(c.red, c.green, c.blue, alpha);
    Material(gl, GL_AMBIENT_AND_DIFFUSE, {c.red, c.green, c.blue, alpha});
    Material(gl, GL_SPECULAR, {0.4f * c.red, 0.4f * c.green, 0.4f * c.blue, alpha});
    gl.Materialf(GL_FRONT, GL_SHININESS, 25.0f);
}

// The step s skips contours and points alike: 30 contours of 40 points give 1200 quads in the full
// kind and 15 x 20 = 300 in the half kind. Cut-away mode takes other positions but the same
// normals.
void MeasureGlView::DrawMesh(const GlApi& gl, const ContourMeshView& mesh) const
{
    const int32_t s = renderKind_ == kRenderKindFull ? 1 : 2;
    const int32_t n = mesh.n;
    const std::span<const Vec3> positions = displayMode_ == kDisplayCutAway ? mesh.second : mesh.current;
    gl.Begin(GL_QUADS);
    for (int32_t i = 0; i < ContourMeshView::kContours && n > 0; i += s) {
        for (int32_t j = 0; j < n; j += s) {
            for (const ContourMeshView::Corner& corner : ContourMeshView::Quad(n, s, i, j)) {
                const size_t index = mesh.Index(corner.contour, corner.point);
                const Vec3& normal = mesh.normal[index];
                gl.Normal3d(normal[0], normal[1], normal[2]);
                Vertex(gl, positions[index]);
            }
        }
    }
    gl.End();
}

void MeasureGlView::CompileMesh(const GlApi& gl, GLuint list, const ContourMeshView& mesh) const
{
    gl.NewList(list, GL_COMPILE);
    DrawMesh(gl, mesh);
    gl.EndList();
}

// The main list holds the surface drawn opaque, the second list the one blended over it, and the
// single list serves a set state without a pair. The branches must agree with those in
// DrawSurface, and both need the same flags, or a frame replays a list from an earlier state.
uint32_t MeasureGlView::BuildSurfaceLists(uint8_t firstValid, uint8_t secondValid, const ContourMeshView& general,
                                          const ContourMeshView& firstResult, const ContourMeshView& secondResult)
{
    if (!general.IsComplete() || !firstResult.IsComplete() || !secondResult.IsComplete()) {
        return ERR_BAD_COUNT;
    }
    if (MakeOwnContextCurrent() != ERR_OK) {
        return ERR_OK;
    }
    const GlApi& gl = Gl();
    const bool f1 = firstValid == 1;
    const bool f2 = secondValid == 1;
    const auto pair = [&](const ContourMeshView& main, const ContourMeshView& second) {
        CompileMesh(gl, kMainList, main);
        CompileMesh(gl, kSecondList, second);
    };
    switch (setState_) {
        case kSetNone:
            CompileMesh(gl, kMainList, general);
            break;
        case kSetFirst:
            if (!editDisplay_ && f1) {
                pair(firstResult, general);
            } else {
                CompileMesh(gl, kSingleList, general);
            }
            break;
        case kSetSecond:
            if (!editDisplay_ && f2) {
                pair(general, secondResult);
            } else {
                CompileMesh(gl, kSingleList, general);
            }
            break;
        case kSetBoth:
            if (editDisplay_ || (!f1 && !f2)) {
                CompileMesh(gl, kSingleList, general);
            } else {
                // A result that is not valid is replaced by the general mesh: flags 1 and 0 pair
                // firstResult with general.
                pair(f1 ? firstResult : general, f2 ? secondResult : general);
            }
            break;
        default:
            break;
    }
    return ERR_OK;
}

void MeasureGlView::DrawSurface(const GlApi& gl, uint8_t firstValid, uint8_t secondValid) const
{
    const GlColor& c = surfaceColour_;
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (setState_ == kSetNone) {
        gl.CallList(kMainList);
        return;
    }
    if (editDisplay_) {
        gl.Color4f(c.red, c.green, c.blue, 0.7f);
        gl.CallList(kSingleList);
        return;
    }
    const bool f1 = firstValid == 1;
    const bool f2 = secondValid == 1;
    // Repeats the pairing conditions of BuildSurfaceLists, because that method compiles the second
    // list for a pair only.
    const bool twoSurfaces = (setState_ == kSetFirst && f1) || (setState_ == kSetSecond && f2) ||
                             (setState_ == kSetBoth && (f1 || f2));
    if (!twoSurfaces) {
        gl.CallList(kSingleList);
        return;
    }
    // The opaque surface comes first, since the second is mixed with colours already in the
    // buffer.
    gl.Disable(GL_BLEND);
    gl.Color4f(c.red, c.green, c.blue, 1.0f);
    gl.CallList(kMainList);
    // The second surface: its back faces fill depth only, then its front
    // faces blend over the first.
    gl.Enable(GL_BLEND);
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.Enable(GL_CULL_FACE);
    gl.Color4f(c.red, c.green, c.blue, 0.7f);
    gl.CullFace(GL_FRONT);
    gl.CallList(kSecondList);
    // The result is 0.7 of the second surface plus 0.3 of what is there: 0.5 over 1.0 gives 0.65.
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.CullFace(GL_BACK);
    gl.CallList(kSecondList);
    gl.Disable(GL_BLEND);
}

// Outside cut-away mode the model matrix is applied and a pending view turn is dropped. In
// cut-away mode the slice view takes its place and the pending turn is folded into it once, which
// is why this drawing step changes members.
void MeasureGlView::ApplyModelRotation(const GlApi& gl)
{
    if (displayMode_ != kDisplayCutAway) {
        gl.MultMatrixd(Model().Values().data());
        pending_ = false;
        return;
    }
    gl.MultMatrixd(sliceViewMatrix_.Values().data());
    if (pending_ && pendingAxis_ >= 0 && pendingAxis_ <= 2) {
        const auto k = static_cast<size_t>(pendingAxis_);
        const double angle = pendingAngles_[k];
        const Vec3 axis = rotatedAxes_[k];
        // GL and sliceViewMatrix_ receive the same turn, so this frame shows it and the next one
        // starts from it.
        gl.Rotated(angle, axis[0], axis[1], axis[2]);
        sliceViewMatrix_.Rotate(angle, axis[0], axis[1], axis[2]);
        // A turn leaves its own axis in place, so just the other two are turned back; for k = 1
        // these are 2 and 0.
        TurnBack(angle, axis, {&rotatedAxes_[(k + 1) % 3], &rotatedAxes_[(k + 2) % 3]});
    }
    pending_ = false;
}

uint32_t MeasureGlView::RenderScene(uint8_t firstValid, uint8_t secondValid)
{
    const uint32_t current = MakeOwnContextCurrent();
    if (current != ERR_OK) {
        return current;
    }
    // Nothing is cleared either, so the surface keeps its previous picture.
    if (displayMode_ == kDisplayNothing) {
        return ERR_OK;
    }
    const GlApi& gl = Gl();
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // The camera looks along +y with z up, so x runs right on screen. The projection is
    // orthographic: the distance of 5 does not scale the picture but shifts the visible depth to y
    // from -605 to 595.
    LookAt(gl, {0.0, -5.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0});
    SetupLight(gl);
    SetupMaterial(gl);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_TRUE);
    // GL state survives between frames and the drawing paths leave some of it changed, so a frame
    // starts with these switched off.
    for (const GLenum capability :
         {GL_BLEND, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_LIGHTING, GL_LIGHT0, GL_CULL_FACE, GL_TEXTURE_2D}) {
        gl.Disable(capability);
    }
    const bool lines = renderKind_ == kRenderKindHalf && displayMode_ == kDisplaySurface && !editing_;
    gl.PolygonMode(GL_FRONT, lines ? GL_LINE : GL_FILL);
    const float background = displayMode_ == kDisplayCutAway ? kCutAwayGrey : 0.0f;
    gl.ClearColor(background, background, background, 1.0f);
    // glClear obeys the colour and depth masks, so both are opened before it.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Clear(GL_STENCIL_BUFFER_BIT);
    gl.PushMatrix();
    ApplyModelRotation(gl);
    gl.ShadeModel(GL_SMOOTH);
    gl.Enable(GL_LIGHTING);
    gl.Enable(GL_LIGHT0);
    if (displayMode_ == kDisplaySurface) {
        gl.Enable(GL_CULL_FACE);
        gl.FrontFace(GL_CCW);
        gl.CullFace(GL_BACK);
        gl.PolygonMode(GL_BACK, GL_FILL);
        DrawSurface(gl, firstValid, secondValid);
    } else {
        DrawCutAway(gl);
    }
    gl.PopMatrix();
    return ERR_OK;
}

// Without a set the main list is the cut surface itself, so nothing is drawn. Lighting is off
// again at the end because the slices and axes in DrawCutAway need plain colours.
void MeasureGlView::DrawResultSurface(const GlApi& gl) const
{
    if (setState_ == kSetNone) {
        return;
    }
    gl.ShadeModel(GL_SMOOTH);
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    gl.Enable(GL_LIGHTING);
    gl.Enable(GL_LIGHT0);
    gl.CallList(kMainList);
    gl.ShadeModel(GL_FLAT);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_LIGHT0);
}

// The stencil ends at 1 where the surface lies inside the box in depth, and at 2 where more of the
// surface lies beyond the box's far side. At a pixel with 2 the far side runs through the solid
// and needs a slice. The passes cannot be reordered, as they test the depth and stencil left by
// earlier ones.
void MeasureGlView::DrawCutAway(const GlApi& gl) const
{
    // With a set active the second list is cut open, while DrawResultSurface draws the main list
    // without the stencil test.
    const GLuint surface = setState_ == kSetNone ? kMainList : kSecondList;
    // The surface fills depth and colour.
    gl.Disable(GL_BLEND);
    gl.CallList(surface);
    gl.PolygonMode(GL_FRONT, GL_FILL);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_LIGHT0);
    // Stencil 1 where a box face lies behind the surface.
    gl.StencilFunc(GL_ALWAYS, 1, 1);
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    gl.Enable(GL_STENCIL_TEST);
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.DepthFunc(GL_GREATER);
    gl.DepthMask(GL_FALSE);
    gl.CallList(kBoxList);
    // With right-handed axes the box quads have their GL front towards the inside, so culling
    // front faces leaves the sides nearest the viewer. Where such a side is behind the surface,
    // the surface is in front of the box and not in it, and the stencil returns to 0.
    gl.FrontFace(GL_CCW);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_FRONT);
    gl.StencilFunc(GL_EQUAL, 1, 1);
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    gl.CallList(kBoxList);
    // Grey box faces.
    gl.Disable(GL_CULL_FACE);
    // The depth test is still GREATER, so the far box faces paint over the surface being removed
    // and move the stored depth back to themselves.
    gl.DepthMask(GL_TRUE);
    gl.Color3f(kCutAwayGrey, kCutAwayGrey, kCutAwayGrey);
    gl.StencilFunc(GL_EQUAL, 1, 1);
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.CallList(kBoxList);
    // A surface fragment beyond that new depth raises 1 to 2. The test reads the lowest bit, which
    // is clear in 2, so a pixel is raised once however many fragments follow.
    gl.StencilFunc(GL_EQUAL, 1, 1);
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl.DepthMask(GL_FALSE);
    gl.CallList(surface);
    gl.DepthMask(GL_TRUE);
    gl.DepthFunc(GL_LESS);
    gl.Disable(GL_STENCIL_TEST);
    DrawResultSurface(gl);
    // The cut faces: the slices where the stencil counts 2.
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    // Depth is rebuilt from the surface alone, so slices pass GEQUAL where they lie at or behind
    // its nearest point.
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.CallList(surface);
    gl.Enable(GL_STENCIL_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Mask 3 compares both low bits, which tells 2 from 0 and 1.
    gl.StencilFunc(GL_EQUAL, 2, 3);
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl.DepthFunc(GL_GEQUAL);
    gl.Color3f(1.0f, 1.0f, 1.0f);
    DrawSlices(gl);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawCornerAxes(gl);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.Disable(GL_STENCIL_TEST);
    gl.DepthFunc(GL_LESS);
    // Drawn again because slices may have covered the result surface; LESS lets through the parts
    // in front of them.
    DrawResultSurface(gl);
}

void MeasureGlView::DrawSlices(const GlApi& gl) const
{
    if (displayMode_ != kDisplayCutAway || viewPreset_ < 1 || viewPreset_ > kLastPreset) {
        return;
    }
    // The signs choose the octant and must match kFirstCorner: preset 1 runs towards -x, -y and
    // +z, preset 6 towards +x, +y and +z.
    const double sx = viewPreset_ % 2 == 0 ? 1.0 : -1.0;
    const double sy = viewPreset_ >= 5 ? 1.0 : -1.0;
    const double sz = viewPreset_ == 3 || viewPreset_ == 4 || viewPreset_ == 7 || viewPreset_ == 8 ? -1.0 : 1.0;
    const double far = 128.0;
    const Vec3& o = cutCentre_;
    const Vec3 f{far * sx, far * sy, far * sz};
    // This is 1 / 256, one texel per model unit: a coordinate of 128 gives s = 1 and 0 gives the
    // middle, 0.5. t runs the other way, so 128 gives t = 0.
    constexpr double kTexel = 0.00390625;
    // Per face: the texture, its four corners, and which coordinates give s and t.
    struct Face {
        size_t texture;
        std::array<Vec3, 4> corners;
        size_t sAxis;
        size_t tAxis;
    };
    // The faces lie in the planes of constant y, x and z through the cut centre, in that order;
    // sAxis and tAxis name the two coordinates that vary.
    const std::array<Face, 3> faces{{
        {0, {Vec3{o[0], o[1], o[2]}, Vec3{f[0], o[1], o[2]}, Vec3{f[0], o[1], f[2]}, Vec3{o[0], o[1], f[2]}}, 0, 2},
        {1, {Vec3{o[0], o[1], o[2]}, Vec3{o[0], f[1], o[2]}, Vec3{o[0], f[1], f[2]}, Vec3{o[0], o[1], f[2]}}, 1, 2},
        {2, {Vec3{o[0], o[1], o[2]}, Vec3{f[0], o[1], o[2]}, Vec3{f[0], f[1], o[2]}, Vec3{o[0], f[1], o[2]}}, 0, 1},
    }};
    gl.Enable(GL_TEXTURE_2D);
    for (const Face& face : faces) {
        Texture(face.texture).Bind(gl);
        gl.Begin(GL_QUADS);
        for (const Vec3& corner : face.corners) {
            gl.TexCoord3d(0.5 + corner[face.sAxis] * kTexel, 0.5 - corner[face.tAxis] * kTexel, 0.0);
            Vertex(gl, corner);
        }
        gl.End();
    }
    gl.Disable(GL_TEXTURE_2D);
}

void MeasureGlView::DrawCornerAxes(const GlApi& gl) const
{
    if (viewPreset_ < 1 || viewPreset_ > kLastPreset) {
        return;
    }
    const size_t centre = kCentreCorner[static_cast<size_t>(viewPreset_)];
    const std::array<size_t, 3>& ends = kCornerEnds[centre];
    // Red follows the first saved axis, green the third and yellow the second, in the order of
    // kCornerEnds. DrawCutAway still has its stencil test on, so the lines show on the cut faces
    // only.
    constexpr std::array<std::array<float, 3>, 3> kColours{{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
    gl.PointSize(7.0f);
    gl.Begin(GL_LINES);
    for (size_t line = 0; line < 3; ++line) {
        gl.Color3f(kColours[line][0], kColours[line][1], kColours[line][2]);
        for (int repeat = 0; repeat < 3; ++repeat) {
            Vertex(gl, boxCorners_[centre]);
            Vertex(gl, boxCorners_[ends[line]]);
        }
    }
    gl.End();
}

void MeasureGlView::SetRenderKind(int32_t kind)
{
    if (kind != kRenderKindFull && kind != kRenderKindHalf) {
        throw qex::qexException();
    }
    renderKind_ = kind;
}

void MeasureGlView::SetSurfaceColour(int32_t red, int32_t green, int32_t blue)
{
    for (const int32_t component : {red, green, blue}) {
        if (component < 0 || component > 255) {
            throw qex::qexInvalidArgument();
        }
    }
    // The lists hold no colour, so the next frame shows the new one without compiling.
    surfaceColour_.SetRgb(red, green, blue);
}

void MeasureGlView::SetMeasureSet(int32_t state) { setState_ = state; }

void MeasureGlView::SetEditing(bool editing) { editing_ = editing; }

void MeasureGlView::SetEditDisplay(bool editDisplay) { editDisplay_ = editDisplay; }

void MeasureGlView::SetDisplayMode(int32_t mode)
{
    displayMode_ = mode;
    if (mode == kDisplayCutAway) {
        cutCentre_ = {};
    }
}

// The preset, saved axes and slice view stay as they were until ApplyViewPreset takes over the
// reset model. pending_ may stay set, but then stands for a turn of 0 degrees.
void MeasureGlView::ResetView()
{
    ModelMatrix().SetIdentity();
    MutableViewAxes() = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
    pendingAxis_ = 0;
    pendingAngles_ = {};
    cutCentre_ = {};
    BuildBoxList();
}

void MeasureGlView::Rotate(int32_t axis, int32_t degrees, int32_t mode)
{
    // Widened so that negating the lowest int32_t cannot overflow.
    const int64_t angle = degrees;
    if (mode == kRotateViewMode) {
        if (axis >= 1 && axis <= 3) {
            pendingAxis_ = axis - 1;
            // Whole turns drop out: 370 stores 10 for axis 1 and -10 for axis 2. RenderScene
            // applies the turn later, and a second call before that frame replaces the pending
            // axis, so the earlier turn is lost if the axes differ.
            pendingAngles_[static_cast<size_t>(axis - 1)] = static_cast<float>(axis == 2 ? (-angle) % 360 : angle % 360);
        }
        pending_ = true;
        return;
    }
    if (mode != kRotateModelMode) {
        return;
    }
    // An axis outside 1 to 3 leaves the identity, so the centre stays put and the box is merely
    // compiled again.
    Matrix4 turn;
    turn.SetIdentity();
    if (axis == 1) {
        turn.Rotate(static_cast<double>(angle % 360), 1.0, 0.0, 0.0);
    } else if (axis == 2) {
        turn.Rotate(static_cast<double>((-angle) % 360), 0.0, 1.0, 0.0);
    } else if (axis == 3) {
        turn.Rotate(static_cast<double>(angle % 360), 0.0, 0.0, 1.0);
    }
    turn.TransformPoint(cutCentre_);
    BuildBoxList();
}

void MeasureGlView::SetZoom(int32_t percent)
{
    if (percent < 1) {
        return;
    }
    // The ratio is to the last zoom, not to 100: going from 100 to 150 moves a coordinate of 10 to
    // 15, and going back returns it to about 10. zoom_ never falls below 1, so the division is
    // defined.
    const auto ratio = static_cast<float>(static_cast<double>(percent) / zoom_);
    zoom_ = percent;
    for (double& coordinate : cutCentre_) {
        coordinate *= ratio;
    }
    BuildBoxList();
}

void MeasureGlView::Shift(int32_t axis, double amount)
{
    if (axis == 1) {
        cutCentre_[0] += amount;
    } else if (axis == 2) {
        cutCentre_[1] -= amount;
    } else if (axis == 3) {
        cutCentre_[2] += amount;
    }
    BuildBoxList();
}

// Starts from the current model, so presets do not add up and view turns folded in earlier are
// dropped.
uint32_t MeasureGlView::ApplyViewPreset(int32_t preset)
{
    if (preset < 0 || preset > kLastPreset) {
        return ERR_BAD_INDEX;
    }
    savedAxes_ = ViewAxes();
    viewPreset_ = preset;
    sliceViewMatrix_.Assign(Model());
    const auto [a1, a2] = kPresetAngles[static_cast<size_t>(preset)];
    Vec3 x = savedAxes_[0];
    Vec3 y = savedAxes_[1];
    Vec3 z = savedAxes_[2];
    sliceViewMatrix_.Rotate(a1, z[0], z[1], z[2]);
    // x must be turned back by a1 before a2 runs about it. With unit axes, preset 1 turns 40
    // degrees about z, which takes x to about (0.77, -0.64, 0), then 25 degrees about that x.
    TurnBack(a1, z, {&x, &y});
    sliceViewMatrix_.Rotate(a2, x[0], x[1], x[2]);
    TurnBack(a2, x, {&z, &y});
    rotatedAxes_ = {x, y, z};
    return ERR_OK;
}

void MeasureGlView::BuildBoxList()
{
    if (displayMode_ != kDisplayCutAway) {
        return;
    }
    const Vec3 u = ScaledUnit(savedAxes_[0], kBoxEdge);
    const Vec3 v = ScaledUnit(savedAxes_[1], kBoxEdge);
    const Vec3 w = ScaledUnit(savedAxes_[2], kBoxEdge);
    const bool known = viewPreset_ >= 1 && viewPreset_ <= kLastPreset;
    const std::array<int, 3>& first = kFirstCorner[known ? static_cast<size_t>(viewPreset_) : 0];
    // From p0 the box runs along -u, -v and +w. With unit axes and the centre at the origin,
    // preset 2 gives p0 = (500, 0, 0), and p4 = p0 - u is the centre, as kCentreCorner has it.
    Vec3 p0 = Add(Add(Add(cutCentre_, u, first[0]), v, first[1]), w, first[2]);
    std::array<Vec3, 8>& p = boxCorners_;
    p[0] = p0;
    p[1] = Add(p[0], v, -1.0);
    p[2] = Add(p[1], w, 1.0);
    p[3] = Add(p[0], w, 1.0);
    p[4] = Add(p[0], u, -1.0);
    p[5] = Add(p[4], w, 1.0);
    p[6] = Add(p[5], v, -1.0);
    p[7] = Add(p[4], v, -1.0);
    // The corners are already stored, so BoxCorners is up to date even without a context.
    if (MakeOwnContextCurrent() != ERR_OK) {
        return;
    }
    const GlApi& gl = Gl();
    gl.NewList(kBoxList, GL_COMPILE);
    gl.Begin(GL_QUADS);
    // The corner order sets the winding on which the culling pass in DrawCutAway depends.
    for (const std::array<size_t, 4>& quad : kBoxQuads) {
        for (const size_t corner : quad) {
            FloatVertex(gl, p[corner]);
        }
    }
    gl.End();
    gl.EndList();
}

void MeasureGlView::Idle(int32_t, int32_t) {}

uint32_t MeasureGlView::SetImageRegion(int32_t region, int32_t width, int32_t height)
{
    if (region < 1 || region > 3) {
        return ERR_OK;
    }
    // The upper limit keeps the margins in UploadSliceImage from going negative.
    if (width < 1 || height < 1 || width > kSliceTextureSide || height > kSliceTextureSide) {
        return ERR_OUT_OF_RANGE;
    }
    regions_[static_cast<size_t>(region - 1)] = {width, height};
    return ERR_OK;
}

uint32_t MeasureGlView::UploadSliceImage(int32_t region, const uint8_t* image, int32_t flag)
{
    if (region < 1 || region > 3) {
        return ERR_OK;
    }
    if (!HasContext() || image == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const Region& size = regions_[static_cast<size_t>(region - 1)];
    if (size.width < 1 || size.height < 1) {
        return ERR_ALREADY_EXISTS;
    }
    constexpr size_t kRowBytes = size_t{kSliceTextureSide} * 3;
    std::vector<uint8_t> texture(kRowBytes * kSliceTextureSide, 0);
    // Margins round down: a 201 x 100 image gets x0 = 27 and y0 = 78, with the spare column on the
    // right.
    const int32_t x0 = (kSliceTextureSide - size.width) / 2;
    const int32_t y0 = (kSliceTextureSide - size.height) / 2;
    const size_t sourceRow = static_cast<size_t>(size.width) * 3;
    for (int32_t r = 0; r < size.height; ++r) {
        std::copy_n(image + static_cast<size_t>(r) * sourceRow, sourceRow,
                    texture.data() + static_cast<size_t>(y0 + r) * kRowBytes + static_cast<size_t>(x0) * 3);
    }
    // The upload methods are virtual, so a derived class can receive the padded image. The buffer
    // is freed on return, so an override must not keep the pointer.
    switch (region) {
        case 1:
            return UploadRgbTexture0(texture.data(), flag);
        case 2:
            return UploadRgbTexture1(texture.data(), flag);
        default:
            return UploadRgbTexture2(texture.data(), flag);
    }
}

uint32_t MeasureGlView::UploadRgb(size_t texture, const uint8_t* image)
{
    if (!HasContext() || image == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t current = MakeOwnContextCurrent();
    if (current != ERR_OK) {
        return current;
    }
    TextureAt(texture).UploadSquareRgb(Gl(), image, kSliceTextureSide);
    return ERR_OK;
}

// Texture 0 goes on the constant-y face in DrawSlices, texture 1 on constant x and texture 2 on
// constant z.
uint32_t MeasureGlView::UploadRgbTexture0(const uint8_t* image, int32_t) { return UploadRgb(0, image); }

uint32_t MeasureGlView::UploadRgbTexture1(const uint8_t* image, int32_t) { return UploadRgb(1, image); }

uint32_t MeasureGlView::UploadRgbTexture2(const uint8_t* image, int32_t) { return UploadRgb(2, image); }

}  // namespace quadrel
