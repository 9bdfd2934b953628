/*
 * Draws a small picture of a shell with the section plane visible where it cuts through the solid.
 * BuildGeometry comes first and gives the outline and the camera's home; SetOutputSize then
 * derives the unit factor from the outline's extents. RenderToImage prepares the offscreen
 * context, projection and model list, Draw rebuilds the plane list and runs the stencil passes,
 * and CopyImage reads the pixels. The camera calls only change the stored state, so they show at
 * the next Draw, while a new unit factor reaches the mesh only through another RenderToImage.
 */
#include "engine/glview/OrientationRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "engine/glview/LookAt.h"
#include "engine/glview/OrientationLists.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

Vec3 Scaled(const Vec3& v, double factor) { return {v[0] * factor, v[1] * factor, v[2] * factor}; }

}  // namespace

OrientationRenderer::OrientationRenderer() = default;

OrientationRenderer::~OrientationRenderer() = default;

uint32_t OrientationRenderer::BuildGeometry(const uint8_t* header, const double* lineAngles,
                                            const double* frameAngles)
{
    // The outline is built in a local first, so a failure leaves the previous outline and camera
    // untouched.
    ShellOutline outline;
    const uint32_t result = BuildShellOutline(header, lineAngles, frameAngles, outline);
    if (result != ERR_OK) {
        return result;
    }
    outline_ = outline;
    CameraFrame initialFrame = kInitialFrame;
    if (outline_.record.kind == ShellKind::Geometry1) {
        // The turn is what the centre line lacks to 90 degrees: an angle of 60 degrees turns the
        // frame by 30, and one of 90 leaves it as it is.
        RotateVectorPair(initialFrame[0], initialFrame[2], std::numbers::pi / 2.0 - outline_.centreLineAngle);
    }
    AimCamera(initialFrame);
    camera_.SetHome(initialFrame, outline_.position);
    // SetHome only stores what a reset returns to, so the current frame and position are set as
    // well.
    camera_.SetFrame(initialFrame);
    camera_.SetPosition(outline_.position);
    return ERR_OK;
}

// The viewpoint depends on the initial frame alone, so later turns of the camera frame move the
// section plane and not the eye.
void OrientationRenderer::AimCamera(const CameraFrame& initialFrame)
{
    upVector_ = Scaled(initialFrame[2], kAxisSign[3]);
    viewDirection_ = Scaled(initialFrame[1], kAxisSign[1]);
    Vec3 right{};
    Vec3Cross(right, viewDirection_, upVector_);
    // Look at the model obliquely: 30 degrees sideways, then 15 degrees down.
    RotateVectorPair(right, viewDirection_, std::numbers::pi / 6.0);
    // Both vectors turn together and stay perpendicular. From kInitialFrame, up is (0, 0, -1) and
    // the view gains z = sin 15 = 0.26, against up, so it looks down.
    RotateVectorPair(upVector_, viewDirection_, std::numbers::pi / 12.0);
}

uint32_t OrientationRenderer::GetVectorC(Vector& centre) const
{
    centre = outline_.volumeCentre;
    return ERR_OK;
}

uint32_t OrientationRenderer::GetRanges(std::array<int32_t, 3>& minima, std::array<int32_t, 3>& maxima) const
{
    minima = outline_.ranges.minima;
    maxima = outline_.ranges.maxima;
    return ERR_OK;
}

uint32_t OrientationRenderer::SetOutputSize(int32_t width, int32_t height)
{
    // The image is copied into the caller's 576 x 576 x 3 buffer: a larger side would overrun it.
    if (width < 0 || height < 0 || width > ORIENTATION_IMAGE_SIDE || height > ORIENTATION_IMAGE_SIDE) {
        return ERR_OUT_OF_RANGE;
    }
    // An unchanged size must not reach ChangeUnitFactor: for frames that were given it divides the
    // position by the old factor without multiplying again, so a repeat at factor 2 would halve
    // it.
    if (width == outputWidth_ && height == outputHeight_) {
        return ERR_OK;
    }
    outputWidth_ = width;
    outputHeight_ = height;
    const auto& extents = outline_.extents;
    const double largest = std::max({extents[0], extents[1], extents[2]});
    // Written as a negated test so that a NaN is refused along with 0 and negative values.
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        return ERR_ZERO_DIVISOR;
    }
    // An empty image still counts as one pixel, so the factor never becomes 0.
    const int32_t side = std::max({width, height, int32_t{1}});
    // The longest extent maps to the longer image side: 576 x 400 pixels and an extent of 288 give
    // a factor of 2.
    camera_.ChangeUnitFactor(side / largest);
    return ERR_OK;
}

uint32_t OrientationRenderer::RenderToImage()
{
    // Both flags drop first, so after any failure below Draw and CopyImage answer ERR_NULL_OBJECT
    // instead of using a half-built image.
    rendered_ = false;
    hasModel_ = false;
    if (!context_) {
        context_ = std::unique_ptr<GlContext>(new (std::nothrow) GlContext);
        if (!context_) {
            return ERR_NULL_OBJECT;
        }
    }
    const int32_t width = std::max(outputWidth_, int32_t{1});
    const int32_t height = std::max(outputHeight_, int32_t{1});
    const uint32_t created = context_->CreateOffscreen(width, height);
    if (created != ERR_OK) {
        return created;
    }
    const GlApi& gl = context_->Api();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    gl.Viewport(0, 0, width, height);
    // The mesh takes the camera's unit factor so that shell and section plane share one scale.
    const std::vector<Vec3> vertices = BuildShellMesh(outline_.record, camera_.UnitFactor());
    fit_ = FitShell(vertices);
    rendered_ = true;
    if (!(fit_.radius > 0.0) || !std::isfinite(fit_.radius)) {
        // Nothing to draw: the image stays the cleared background.
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return ERR_OK;
    }
    SetProjection(gl, width, height);
    BuildModelList(gl, vertices, outline_.record.columns, outline_.record.rows);
    hasModel_ = true;
    return ERR_OK;
}

void OrientationRenderer::SetProjection(const GlApi& gl, int32_t width, int32_t height) const
{
    // Dividing by the shorter side keeps pixels square: at 576 x 288 the half-width is 2.4 r and
    // the half-height 1.2 r. Depth runs from 1.5 r to 4 r, which is 1.5 r either side of the
    // centroid when the eye stands 2.5 r away, as Draw places it.
    const double k = 1.0 / std::min(width, height);
    const double r = fit_.radius;
    const double nearPlane = 1.5 * r;
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(-1.2 * r * width * k, 1.2 * r * width * k, -1.2 * r * height * k, 1.2 * r * height * k, nearPlane,
             2.5 * r + nearPlane);
    gl.MatrixMode(GL_MODELVIEW);
}

uint32_t OrientationRenderer::Draw()
{
    if (!rendered_) {
        return ERR_NULL_OBJECT;
    }
    if (!hasModel_) {
        return ERR_OK;
    }
    // GL calls act on the thread's current context, so this must succeed before the first of them.
    const uint32_t current = context_->MakeCurrent(true);
    if (current != ERR_OK) {
        return current;
    }
    const GlApi& gl = context_->Api();
    const double eyeOffset = -2.5 * fit_.radius;
    const Vec3& centre = fit_.centroid;
    const Vec3 eye = {centre[0] + eyeOffset * viewDirection_[0], centre[1] + eyeOffset * viewDirection_[1],
                      centre[2] + eyeOffset * viewDirection_[2]};
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    LookAt(gl, eye, centre, upVector_);
    // The plane is compiled anew for each picture because the camera may have moved; the model
    // list is reused.
    BuildPlaneList(gl, camera_.BuildSectionPlane(outputWidth_, outputHeight_), fit_.radius);
    DrawPasses(gl);
    return ERR_OK;
}

void OrientationRenderer::DrawPasses(const GlApi& gl) const
{
    // Known state, cleared colour and depth.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    // glClear obeys the write masks, so depth and colour writing are both switched on before the
    // clear below.
    gl.DepthMask(GL_TRUE);
    for (const GLenum capability :
         {GL_BLEND, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_LIGHTING, GL_LIGHT0, GL_CULL_FACE, GL_TEXTURE_2D}) {
        gl.Disable(capability);
    }
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.StencilMask(255);
    // The plane fills the depth buffer only.
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.CallList(kPlaneList);
    // Shell surfaces behind the plane mark 1.
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_STENCIL_TEST);
    gl.Clear(GL_STENCIL_BUFFER_BIT);
    gl.DepthFunc(GL_GREATER);
    gl.StencilFunc(GL_ALWAYS, 1, 255);
    // Only the third operation writes, so a pixel gets 1 where a surface passes the depth test.
    // Without a plane the depth stays at its cleared value, nothing lies behind it and no pixel is
    // marked.
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    gl.CallList(kModelList);
    // Surfaces in front of it count up where marked.
    gl.DepthFunc(GL_LEQUAL);
    gl.StencilFunc(GL_LEQUAL, 1, 255);
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl.CallList(kModelList);
    // The plane shows where it lies inside the shell.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl.DepthMask(GL_TRUE);
    // The plane's own depth must go first: drawn again at equal depth it would fail GL_LESS.
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    // Even values mean an odd number of surfaces in front, so the plane is inside the solid there.
    // One surface in front gives 1 + 1 = 2 and is drawn; two give 3, meaning the plane has left
    // the wall again, and are skipped.
    for (const GLint reference : {2, 4, 6}) {
        gl.StencilFunc(GL_EQUAL, reference, 255);
        gl.CallList(kPlaneList);
    }
    // The translucent shell over it.
    gl.Disable(GL_STENCIL_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ShadeModel(GL_SMOOTH);
    // Without depth writes no shell face hides another, while the visible part of the plane still
    // hides the faces behind it.
    gl.DepthMask(GL_FALSE);
    gl.CallList(kModelList);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_LIGHT0);
    gl.Disable(GL_LIGHTING);
}

uint32_t OrientationRenderer::CopyImage(uint8_t* destination)
{
    // rendered_ implies a live context: it is set only after the context is created, and
    // ReleaseContext clears it.
    if (destination == nullptr || !rendered_) {
        return ERR_NULL_OBJECT;
    }
    return context_->ReadPixels(destination);
}

uint32_t OrientationRenderer::ReleaseContext()
{
    // The display lists go with the context, hence the cleared flags; outline and camera stay, so
    // RenderToImage can start again.
    context_.reset();
    rendered_ = false;
    hasModel_ = false;
    return ERR_OK;
}

uint32_t OrientationRenderer::SetPlaneCode(int16_t planeCode) { return camera_.SetPlaneCode(planeCode); }

uint32_t OrientationRenderer::SetPreset(int16_t preset)
{
    camera_.SetPreset(preset);
    return ERR_OK;
}

uint32_t OrientationRenderer::ResetCamera()
{
    camera_.Reset();
    return ERR_OK;
}

// Puts the camera back to its home frame and position, exactly as ResetCamera does.
uint32_t OrientationRenderer::SaveFrames() { return ResetCamera(); }

// Position comes before move amounts here, and both have the same type, so swapped arguments would
// still compile.
uint32_t OrientationRenderer::SetFrames(const FrameVectors& frames, const Vector& vectorB, const Vector& vectorA)
{
    camera_.SetFrames(frames, vectorB, vectorA);
    return ERR_OK;
}

// Unless it is a scanner file, the translations add to the current position, so a second call
// shifts it again.
uint32_t OrientationRenderer::SetVectorsFromRecord(const ViewMatrix& firstMatrix, bool scannerFile)
{
    camera_.SetVectorsFromRecord(firstMatrix, scannerFile);
    return ERR_OK;
}

uint32_t OrientationRenderer::SetVectors(const FrameVectors& vectors)
{
    camera_.SetFrame(vectors);
    return ERR_OK;
}

uint32_t OrientationRenderer::GetVectors(FrameVectors& vectors) const
{
    vectors = camera_.Frame();
    return ERR_OK;
}

uint32_t OrientationRenderer::SetVectorA(const Vector& amounts)
{
    camera_.SetMoveAmounts(amounts);
    return ERR_OK;
}

uint32_t OrientationRenderer::GetVectorA(Vector& amounts) const
{
    amounts = camera_.MoveAmounts();
    return ERR_OK;
}

// Unlike SetFrames, this does not mark the frames as given. When the factor goes from 2 to 4, a
// position of 10 set here becomes 20, but 5 if SetFrames was called since the last reset.
uint32_t OrientationRenderer::SetVectorB(const Vector& position)
{
    camera_.SetPosition(position);
    return ERR_OK;
}

uint32_t OrientationRenderer::GetVectorB(Vector& position) const
{
    position = camera_.Position();
    return ERR_OK;
}

// With plane code 70, spacing 2, unit factor 1.5 and amount 4, the position moves 4 x 2 x 1.5 = 12
// along frame axis 1 and that axis's move amount grows by 4.
uint32_t OrientationRenderer::MoveSlice(double sliceSpacing, double amount)
{
    return camera_.MoveSlice(sliceSpacing, amount);
}

// The unit factor plays no part here: with plane code 70, first = 10 and pixel scale 2 move the
// position by -5 along frame axis 0 and its move amount by -10.
uint32_t OrientationRenderer::Translate(int32_t first, int32_t second, double pixelScale)
{
    return camera_.Translate(first, second, pixelScale);
}

uint32_t OrientationRenderer::RotateAxis(int16_t axis, double degrees) { return camera_.RotateAxis(axis, degrees); }

}  // namespace quadrel
