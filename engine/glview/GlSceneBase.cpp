/*
 * Keeps the scene state of the VCT views and mirrors it into an off-screen GL context. Attaching
 * creates the surface, three counted SetProjection calls then fix the axis scales, eye distance
 * and projection, and after that offsets, turns and scale adjust the scene. Rotate and SetScale
 * update model_ whether or not a context exists, and ResizeOffscreen loads the kept model into the
 * new context. Uploads need the plane's size from SetProjection first, and a context that is
 * replaced takes its textures with it.
 */
#include "engine/glview/GlSceneBase.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/maths/CheckedConversion.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

constexpr int32_t kClampedSide = 200;
constexpr int32_t kMaxClampedDepth = 600;
constexpr double kDegenerateRatio = 1e-11;
// The orthographic box reaches this share of the viewport on each side.
constexpr double kBoxShare = 0.75;

// Half the diagonal of a cube of the scene extent, plus one.
double SceneRadius(int32_t sceneExtent) { return std::sqrt(3.0) * sceneExtent * 0.5 + 1.0; }

}  // namespace

GlSceneBase::GlSceneBase() : GlSceneBase(0) {}

GlSceneBase::GlSceneBase(size_t textureCount) : textures_(textureCount) {}

GlSceneBase::~GlSceneBase()
{
    // Texture names can be deleted only in the context that holds them. context_ is still alive in
    // this body, since members are destroyed after it.
    if (MakeOwnContextCurrent() == ERR_OK) {
        for (SceneTexture& texture : textures_) {
            texture.Delete(Gl());
        }
    }
}

uint32_t GlSceneBase::Render() { return ERR_OK; }

uint32_t GlSceneBase::UploadPlaneTexture0(int16_t, const uint8_t*, int32_t) { return ERR_OK; }

uint32_t GlSceneBase::UploadPlaneTexture1(int16_t, const uint8_t*, int32_t) { return ERR_OK; }

uint32_t GlSceneBase::UploadPlaneTexture2(int16_t, const uint8_t*, int32_t) { return ERR_OK; }

uint32_t GlSceneBase::AttachWindow(const ScanInfoBlock* header, void* window)
{
    if (header == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The header is kept as a plain pointer and read again by later calls, so it must outlive its
    // use by the scene. It is stored even when the window is then refused.
    header_ = header;
    if (window == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    return GlContext().AttachWindow(window);
}

uint32_t GlSceneBase::AttachOffscreen(const ScanInfoBlock* header, int32_t width, int32_t height)
{
    if (header == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (!IsSurfaceSide(width) || !IsSurfaceSide(height)) {
        return ERR_OUT_OF_RANGE;
    }
    header_ = header;
    // A side of 0 is raised to 1 because CreateOffscreen refuses sides below 1.
    const int32_t surfaceWidth = std::max(width, int32_t{1});
    const int32_t surfaceHeight = std::max(height, int32_t{1});
    const uint32_t created = CreateSurface(surfaceWidth, surfaceHeight);
    if (created != ERR_OK) {
        return created;
    }
    // Model, axes and viewport are reset only once the new surface exists; after a failed creation
    // they keep their values, although header_ has already been replaced.
    model_.SetIdentity();
    viewAxis_ = {Vec3{1.0, 0.0, 0.0}, Vec3{0.0, 1.0, 0.0}, Vec3{0.0, 0.0, 1.0}};
    // CreateOffscreen left the new context current, so GL can be called directly.
    const GlApi& gl = Gl();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    gl.Viewport(0, 0, surfaceWidth, surfaceHeight);
    viewportWidth_ = surfaceWidth;
    viewportHeight_ = surfaceHeight;
    return ERR_OK;
}

uint32_t GlSceneBase::CreateSurface(int32_t width, int32_t height)
{
    const GlApi* api = ActiveGlApi();
    // Tested before anything is dropped, so a table without the scene entries leaves the existing
    // context and texture names as they were.
    if (api == nullptr || !api->sceneEntries) {
        return ERR_CREATE_FAILED;
    }
    if (!context_) {
        context_ = std::unique_ptr<GlContext>(new (std::nothrow) GlContext);
        if (!context_) {
            return ERR_NULL_OBJECT;
        }
    }
    // The old context, and every texture in it, ends here.
    for (SceneTexture& texture : textures_) {
        texture.Forget();
    }
    return context_->CreateOffscreen(width, height);
}

uint32_t GlSceneBase::SetProjection(int16_t plane, int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > kMaxPlaneSide || height > kMaxPlaneSide) {
        return ERR_OUT_OF_RANGE;
    }
    // The extent only grows: a smaller plane given later does not shrink the scene radius or the
    // depth range.
    sceneExtent_ = std::max({sceneExtent_, width, height});
    if (plane < PLANE_A || plane > PLANE_C) {
        return ERR_BAD_INDEX;
    }
    planes_[static_cast<size_t>(plane - PLANE_A)] = {width, height, true};
    if (plane == PLANE_A && !StorePlaneA(width, height)) {
        return ERR_OUT_OF_RANGE;
    }
    // Calls are counted, not planes, so naming one plane three times also completes a round.
    if (++projectionCalls_ < 3) {
        return ERR_OK;
    }
    projectionCalls_ = 0;
    SetAxisScales();
    // For an extent of 200, s is about 174.2, the near plane 348.4, the far plane 1045.2 and the
    // eye distance 696.8. The eye distance lies midway, which places the scene's origin in the
    // middle of the depth range.
    const double s = SceneRadius(sceneExtent_);
    const double nearPlane = 2.0 * s;
    const double farPlane = nearPlane + 4.0 * s;
    eyeDistance_ = (nearPlane + farPlane) / 2.0;
    if (MakeOwnContextCurrent() == ERR_OK) {
        LoadProjection(Gl(), nearPlane, farPlane, false);
    }
    return ERR_OK;
}

bool GlSceneBase::StorePlaneA(int32_t width, int32_t height)
{
    planeAClampedWidth_ = std::min(width, kClampedSide);
    planeAClampedHeight_ = std::min(height, kClampedSide);
    const double nx = header_ == nullptr ? 0.0 : header_->ReadDouble(INFO_EXTENT_X);
    const double ny = header_ == nullptr ? 0.0 : header_->ReadDouble(INFO_EXTENT_Y);
    const double nz = header_ == nullptr ? 0.0 : header_->ReadDouble(INFO_EXTENT_Z);
    // Written as a negated test so that a NaN extent is refused as well. A missing header reads as
    // depth 0 and fails here too.
    if (!(nx >= 0.0 && ny >= 0.0 && nz > 0.0)) {
        return false;
    }
    // Volume units per view pixel, taken from the side that needs more of them. With a 400 x 400
    // plane and extents 100, 100 and 50, ratio is 0.25 and the depth 200 pixels; clamped to 200 x
    // 200, the ratio is 0.5 and the depth 100.
    const double ratio = std::max(nx / width, ny / height);
    const double clampedRatio = std::max(nx / planeAClampedWidth_, ny / planeAClampedHeight_);
    // Passing this test also means that ratio is above zero, since both share the same numerators,
    // so neither division below is by zero.
    if (!(clampedRatio > kDegenerateRatio)) {
        return false;
    }
    const std::optional<int32_t> depth = TruncToInt32(nz / ratio);
    const std::optional<int32_t> clampedDepth = TruncToInt32(nz / clampedRatio);
    if (!depth || !clampedDepth || *clampedDepth < 1) {
        return false;
    }
    planeADepth_ = *depth;
    planeAClampedDepth_ = std::min(*clampedDepth, kMaxClampedDepth);
    return true;
}

void GlSceneBase::SetAxisScales()
{
    // Plane 70 is stored (its call would have failed otherwise) unless the
    // three calls named other planes; the scales then stay as they are.
    if (planeAClampedWidth_ < 1 || planeAClampedHeight_ < 1 || planeAClampedDepth_ < 1) {
        return;
    }
    const PlaneSize& planeA = planes_[0];
    // View pixels per clamped pixel: a width of 400 against 200 gives 2.0, while a side of 200 or
    // less gives 1.0.
    axisScale_[0] = static_cast<double>(planeA.width) / planeAClampedWidth_;
    const double heightRatio = static_cast<double>(planeA.height) / planeAClampedHeight_;
    const double depthRatio = static_cast<double>(planeADepth_) / planeAClampedDepth_;
    // Acquisition volumes exchange the depth and height axes.
    const bool cartesian = header_ != nullptr && header_->ReadDouble(INFO_GRID_FLAG) == 0.0;
    // A missing header or a flag other than 0 takes the exchanged order.
    axisScale_[2] = cartesian ? depthRatio : heightRatio;
    axisScale_[1] = cartesian ? heightRatio : depthRatio;
}

void GlSceneBase::LoadProjection(const GlApi& gl, double nearPlane, double farPlane, bool withModel) const
{
    // The box spans 1.5 times the viewport, so a 200 pixel width shows -150 to 150 and one scene
    // unit covers two thirds of a pixel before the model's scale.
    const double halfWidth = kBoxShare * viewportWidth_;
    const double halfHeight = kBoxShare * viewportHeight_;
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
    LoadEye(gl, withModel);
}

void GlSceneBase::LoadEye(const GlApi& gl, bool withModel) const
{
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // The box is orthographic, so this distance does not change the size of the picture; it only
    // moves the scene between the near and far planes. It comes before the model so that the model
    // turns about the scene's origin, not about the eye.
    gl.Translated(0.0, 0.0, static_cast<float>(-eyeDistance_));
    if (withModel) {
        gl.MultMatrixd(model_.Values().data());
    }
}

uint32_t GlSceneBase::ResizeOffscreen(int32_t width, int32_t height)
{
    // Only the object's existence is tested, not its surface, so a resize may follow a creation
    // that failed.
    if (!context_) {
        return ERR_ALREADY_EXISTS;
    }
    if (!IsSurfaceSide(width) || !IsSurfaceSide(height)) {
        return ERR_OUT_OF_RANGE;
    }
    const int32_t surfaceWidth = std::max(width, int32_t{1});
    const int32_t surfaceHeight = std::max(height, int32_t{1});
    const uint32_t created = CreateSurface(surfaceWidth, surfaceHeight);
    if (created != ERR_OK) {
        return created;
    }
    const GlApi& gl = Gl();
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    gl.Viewport(0, 0, surfaceWidth, surfaceHeight);
    // The old viewport is at least 1 x 1 once a surface existed.
    const double growth = std::max(static_cast<double>(surfaceWidth) / std::max(viewportWidth_, int32_t{1}),
                                   static_cast<double>(surfaceHeight) / std::max(viewportHeight_, int32_t{1}));
    // Stored after growth has used the old size and before LoadProjection, which builds its box
    // from these members.
    viewportWidth_ = surfaceWidth;
    viewportHeight_ = surfaceHeight;
    const double s = SceneRadius(sceneExtent_);
    const double nearPlane = 2.0 * s * growth;
    const double farPlane = (4.0 * s + nearPlane) * growth;
    eyeDistance_ = (nearPlane + farPlane) / 2.0;
    LoadProjection(gl, nearPlane, farPlane, true);
    return ERR_OK;
}

uint32_t GlSceneBase::SetAxisOffset(int16_t axis, int32_t value)
{
    if (axis < 0 || axis > 2) {
        return ERR_BAD_INDEX;
    }
    const auto index = static_cast<size_t>(axis);
    // The scale is applied now, not when drawing: with a scale of 2.0 the value 10 is stored as
    // 20, and a later change of the axis scales leaves it so.
    axisOffset_[index] = value * axisScale_[index];
    return ERR_OK;
}

uint32_t GlSceneBase::Rotate(int16_t axis, double degrees)
{
    if (axis < 0 || axis > 2) {
        return ERR_BAD_INDEX;
    }
    double wrapped = degrees;
    // One turn is taken off at most: 450 becomes 90, while 800 becomes 440, which is still the
    // same rotation.
    if (wrapped >= 360.0) {
        wrapped -= 360.0;
    } else if (wrapped <= -360.0) {
        wrapped += 360.0;
    }
    const double angle = -wrapped;
    const auto k = static_cast<size_t>(axis);
    const Vec3 about = viewAxis_[k];
    if (MakeOwnContextCurrent() == ERR_OK) {
        const GlApi& gl = Gl();
        // GL gets the model as it was before this turn and then the turn itself. Updating model_
        // first would turn the GL matrix twice.
        LoadEye(gl, true);
        gl.Rotated(angle, about[0], about[1], about[2]);
    }
    model_.Rotate(angle, about[0], about[1], about[2]);
    // The view's other axes, seen from the turned model, turn the other way.
    Matrix4 back;
    back.SetIdentity();
    back.Rotate(-angle, about[0], about[1], about[2]);
    for (size_t other = 0; other < 3; ++other) {
        // The axis turned about is left out because the rotation does not move it.
        if (other != k) {
            back.TransformPoint(viewAxis_[other]);
        }
    }
    return ERR_OK;
}

uint32_t GlSceneBase::SetScale(double percent)
{
    // The negated comparison also refuses NaN, and a scale of zero would make the next call divide
    // by zero.
    if (!(percent > 0.0)) {
        return ERR_OUT_OF_RANGE;
    }
    const double newScale = percent * 0.01;
    // Takes the previous scale out first, so percentages replace each other: 200 followed by 50
    // ends at 0.5, not 1.0.
    model_.Scale(1.0 / scale_, 1.0 / scale_, 1.0 / scale_);
    if (MakeOwnContextCurrent() == ERR_OK) {
        const GlApi& gl = Gl();
        // Has to run between the two model_ scalings, while model_ carries no scale; GL then
        // receives the new scale once.
        LoadEye(gl, true);
        gl.Scaled(newScale, newScale, newScale);
    }
    model_.Scale(newScale, newScale, newScale);
    scale_ = newScale;
    return ERR_OK;
}

uint32_t GlSceneBase::ReadImage(uint8_t* destination)
{
    if (!HasContext()) {
        return ERR_NULL_OBJECT;
    }
    return context_->ReadPixels(destination);
}

uint32_t GlSceneBase::MakeOwnContextCurrent() const
{
    if (!HasContext()) {
        return ERR_NULL_OBJECT;
    }
    return context_->MakeCurrent(true);
}

uint32_t GlSceneBase::UploadPlane(size_t planeIndex, std::initializer_list<size_t> textureIndexes, int16_t filter,
                                  const uint8_t* image, int32_t bits)
{
    if (!HasContext() || image == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const PlaneSize& size = planes_[planeIndex];
    if (!size.set) {
        return ERR_ALREADY_EXISTS;
    }
    // Uploads go to whichever context is current, so another scene's context must not be left
    // bound here.
    const uint32_t current = MakeOwnContextCurrent();
    if (current != ERR_OK) {
        return current;
    }
    for (const size_t index : textureIndexes) {
        // The same image goes into each listed texture. Its dimensions come from the plane's
        // stored size, so the caller's image must have been made for that size.
        textures_[index].Upload(Gl(), filter, image, bits, size.width, size.height);
    }
    return ERR_OK;
}

bool GlSceneBase::IsAcquisitionGrid() const
{
    // An exact comparison: a flag that is neither 0.0 nor 1.0 is not an acquisition grid here, yet
    // takes the exchanged axes in SetAxisScales.
    return header_ != nullptr && header_->ReadDouble(INFO_GRID_FLAG) == 1.0;
}

}  // namespace quadrel
