#include "engine/entry/CommonMessages.h"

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

uint32_t SceneDestroyMessage(const Msg3DRequest&, Msg3DReply&)
{
    gScene3D.reset();
    return ERR_OK;
}

}  // namespace quadrel
