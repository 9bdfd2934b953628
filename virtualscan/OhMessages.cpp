/*
 * Runs the engine's orientation view, one engine message per step, and hands the engine's result
 * code back. Set-up sends exit, size and render in that order and raises OhReady on the controller
 * only once all three succeed; the exit handler lowers it again.
 */
#include "virtualscan/OhMessages.h"

#include "virtualscan/EngineLink.h"
#include "virtualscan/SideCheck.h"

namespace sweepcast {

int32_t OhRenderInit(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    // Width is checked first, so 600 by 0 answers 1111 for the width and the height is not looked
    // at.
    if (const int32_t checked = CheckSides(request.Param0, request.Param1); checked != ERR_OK) {
        return checked;
    }
    int32_t result = EngineResult({.Msg = ECM_OH_EXIT});
    if (result != ERR_OK) {
        return result;
    }
    result = EngineResult(
        {.Msg = ECM_ORIENTATION_SET_SIZE, .Param0 = request.Param0, .Param1 = request.Param1});
    if (result != ERR_OK) {
        return result;
    }
    result = EngineResult({.Msg = ECM_ORIENTATION_RENDER});
    if (result != ERR_OK) {
        return result;
    }
    controller.OhReady = 1;
    return ERR_OK;
}

int32_t OhExecute(VirtualScanController&, const Msg2DRequest&, Msg2DReply&)
{
    return EngineResult({.Msg = ECM_EXECUTE, .Cmd = ECC_EXECUTE_ORIENTATION});
}

int32_t GetOhImage(VirtualScanController&, const Msg2DRequest&, Msg2DReply& reply)
{
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    return EngineResult({.Msg = ECM_GET_IMAGE, .Cmd = ECC_IMAGE_ORIENTATION, .ReplyPtr = reply.Ptr});
}

int32_t OhExit(VirtualScanController& controller, const Msg2DRequest&, Msg2DReply&)
{
    // Cleared before the engine is asked, so the flag is 0 even if the engine's exit fails.
    controller.OhReady = 0;
    return EngineResult({.Msg = ECM_OH_EXIT});
}

}  // namespace sweepcast
