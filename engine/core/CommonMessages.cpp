#include "engine/core/CommonMessages.h"

#include "engine/core/EngineGlobals.h"

namespace quadrel {

uint32_t NoOperationMessage(const Msg3DRequest&, Msg3DReply&)
{
    return ERR_OK;
}

uint32_t MissingObjectMessage(const Msg3DRequest&, Msg3DReply&)
{
    return ERR_NULL_OBJECT;
}

uint32_t ExecuteMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // The 3D view is the second engine's while it exists, the engine's
    // otherwise; the other one's 3D render request does nothing.
    if (request.Cmd == ECC_EXECUTE_VIEW && gSecondVolumeEngineExists) {
        return ERR_OK;
    }
    if (request.Cmd == ECC_EXECUTE_SECOND_VIEW && !gSecondVolumeEngineExists) {
        return ERR_OK;
    }
    return ERR_NULL_OBJECT;
}

uint32_t SceneDestroyMessage(const Msg3DRequest&, Msg3DReply&)
{
    gScene3D.reset();
    return ERR_OK;
}

}  // namespace quadrel
