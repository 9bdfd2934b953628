/*
 * Unpacks GL requests into typed calls on gEngine and returns the engine's status as it comes; the
 * other reply words keep the dispatcher's presets. The handlers rely on their catalogue rows,
 * which demand an engine and limit the sub-codes before a handler runs.
 */
#include "engine/entry/GlSceneMessages.h"

#include <cstdint>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/entry/RequestWords.h"

namespace quadrel {

namespace {

// The index selects the view axis for rotation and offset; the same sub-codes select a plane in
// PlaneOf.
int16_t AxisOf(uint32_t subCode) { return static_cast<int16_t>(SubCodeIndex(subCode)); }

int16_t PlaneOf(uint32_t subCode) { return static_cast<int16_t>(PlaneCode(subCode)); }

}  // namespace

uint32_t GlCreateContextMessage(const Msg3DRequest& request, Msg3DReply&)
{
    if (request.Cmd == ECC_GL_WINDOW) {
        // The handle travels in the 32-bit word.
        auto* window = reinterpret_cast<void*>(static_cast<intptr_t>(request.Param0));
        return gEngine->AttachGlWindow(window);
    }
    // This must be ECC_GL_DIB, as the catalogue row admits just these two sub-codes.
    return gEngine->AttachGlOffscreen(request.Param0, request.Param1);
}

uint32_t GlSetProjectionMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetGlProjection(PlaneOf(request.Cmd), request.Param0, request.Param1);
}

uint32_t GlResizeOffscreenMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->ResizeGlOffscreen(request.Param0, request.Param1);
}

uint32_t GlUploadPlaneTextureMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->UploadGlTexture(PlaneOf(request.Cmd), LowWord(request.Param0),
                                    static_cast<const uint8_t*>(request.Ptr));
}

uint32_t GlRotateMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Param0 holds whole degrees, converted by value: 90 becomes 90.0.
    return gEngine->RotateGlScene(AxisOf(request.Cmd), static_cast<double>(request.Param0));
}

uint32_t GlScaleMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Whole percent here too: 150 becomes 150.0, not 1.5.
    return gEngine->SetGlScale(static_cast<double>(request.Param0));
}

uint32_t GlSetAxisOffsetMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetGlAxisOffset(AxisOf(request.Cmd), request.Param0);
}

}  // namespace quadrel
