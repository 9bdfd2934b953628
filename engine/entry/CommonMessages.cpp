#include "engine/entry/CommonMessages.h"

namespace quadrel {

uint32_t NoOperationMessage(const Msg3DRequest&, Msg3DReply&)
{
    return ERR_OK;
}

uint32_t MissingObjectMessage(const Msg3DRequest&, Msg3DReply&)
{
    return ERR_NULL_OBJECT;
}

}  // namespace quadrel
