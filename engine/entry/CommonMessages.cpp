/*
 * Reports success without reading the request or touching the reply.
 */
#include "engine/entry/CommonMessages.h"

namespace quadrel {

uint32_t NoOperationMessage(const Msg3DRequest&, Msg3DReply&)
{
    return ERR_OK;
}

}  // namespace quadrel
