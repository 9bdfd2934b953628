// VolumeEngine: the GL scene of the VCT views (cross planes or cube faces),
// made by the attach operations and driven through its forwarding ones.

#include <cstdint>
#include <memory>

#include "engine/core/VolumeEngine.h"
#include "engine/glview/CrossPlaneRenderer.h"
#include "engine/glview/CubeFaceRenderer.h"

namespace quadrel {

namespace {

// The scene of the VCT mode; null for another mode.
std::unique_ptr<GlSceneBase> MakeGlScene(int16_t vctMode)
{
    if (vctMode == VCT_MODE_CROSS) {
        return std::make_unique<CrossPlaneRenderer>();
    }
    if (vctMode == VCT_MODE_CUBE) {
        return std::make_unique<CubeFaceRenderer>();
    }
    return nullptr;
}

}  // namespace

// Only a mode with a scene is stored: another would leave every later attach without one.
uint32_t VolumeEngine::SetVctMode(int16_t mode)
{
    if (mode != VCT_MODE_CROSS && mode != VCT_MODE_CUBE) {
        return ERR_BAD_INDEX;
    }
    // An attached scene keeps its kind; the new mode takes effect at the next attach.
    vctMode_ = mode;
    return ERR_OK;
}

// Also succeeds when no scene exists.
uint32_t VolumeEngine::DeleteGlScene()
{
    glScene_.reset();
    return ERR_OK;
}

// The old scene is destroyed before the new one is made, so the two never exist together. A failed
// attach therefore leaves no scene, and the forwarding methods answer ERR_NULL_OBJECT until an
// attach succeeds.
uint32_t VolumeEngine::AttachGlWindow(void* window)
{
    glScene_.reset();
    std::unique_ptr<GlSceneBase> scene = MakeGlScene(vctMode_);
    if (!scene) {
        return ERR_BAD_INDEX;
    }
    // The scene receives the address of the engine's own header_, not a separate header.
    const uint32_t attached = scene->AttachWindow(&header_, window);
    if (attached == ERR_OK) {
        // Only an attached scene is kept; one that failed is destroyed on return.
        glScene_ = std::move(scene);
    }
    return attached;
}

// Replaces the scene in the same order as AttachGlWindow, with the same result on failure.
uint32_t VolumeEngine::AttachGlOffscreen(int32_t width, int32_t height)
{
    glScene_.reset();
    std::unique_ptr<GlSceneBase> scene = MakeGlScene(vctMode_);
    if (!scene) {
        return ERR_BAD_INDEX;
    }
    const uint32_t attached = scene->AttachOffscreen(&header_, width, height);
    if (attached == ERR_OK) {
        glScene_ = std::move(scene);
    }
    return attached;
}

uint32_t VolumeEngine::SetGlProjection(int16_t plane, int32_t width, int32_t height)
{
    return glScene_ ? glScene_->SetProjection(plane, width, height) : ERR_NULL_OBJECT;
}

// Picks the scene's upload method by plane. The image is 24 bits per pixel and comes without a
// length, so the caller must supply all the pixels the scene reads.
uint32_t VolumeEngine::UploadGlTexture(int16_t plane, int16_t filter, const uint8_t* image)
{
    if (!glScene_ || image == nullptr) {
        return ERR_NULL_OBJECT;
    }
    constexpr int32_t kBits = 24;
    switch (plane) {
        case PLANE_A:
            return glScene_->UploadPlaneTexture0(filter, image, kBits);
        case PLANE_B:
            return glScene_->UploadPlaneTexture1(filter, image, kBits);
        case PLANE_C:
            return glScene_->UploadPlaneTexture2(filter, image, kBits);
        default:
            return ERR_BAD_INDEX;
    }
}

uint32_t VolumeEngine::RenderGlScene() { return glScene_ ? glScene_->Render() : ERR_NULL_OBJECT; }

uint32_t VolumeEngine::RotateGlScene(int16_t axis, double degrees)
{
    return glScene_ ? glScene_->Rotate(axis, degrees) : ERR_NULL_OBJECT;
}

uint32_t VolumeEngine::SetGlScale(double percent)
{
    return glScene_ ? glScene_->SetScale(percent) : ERR_NULL_OBJECT;
}

uint32_t VolumeEngine::SetGlAxisOffset(int16_t axis, int32_t value)
{
    return glScene_ ? glScene_->SetAxisOffset(axis, value) : ERR_NULL_OBJECT;
}

// No size is passed along, so the destination must have room for the whole image.
uint32_t VolumeEngine::ReadGlImage(uint8_t* destination)
{
    return glScene_ ? glScene_->ReadImage(destination) : ERR_NULL_OBJECT;
}

// Works on the existing scene object, whereas AttachGlOffscreen would discard it and build
// another.
uint32_t VolumeEngine::ResizeGlOffscreen(int32_t width, int32_t height)
{
    return glScene_ ? glScene_->ResizeOffscreen(width, height) : ERR_NULL_OBJECT;
}

}  // namespace quadrel
