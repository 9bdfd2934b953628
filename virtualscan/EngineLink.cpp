/*
 * Turns a request with named fields into one Msg3DPool exchange, returning the full reply or just
 * its Result read as signed.
 */
#include "virtualscan/EngineLink.h"

namespace sweepcast {

Msg3DReply SendToEngine(const EngineRequest& request)
{
    Msg3DRequest wire{request.Msg, request.Cmd, request.Param0, request.Param1, request.Param2,
                      request.Ptr};
    Msg3DReply reply{0, 0, 0, 0, 0, request.ReplyPtr};
    Msg3DPool(&wire, &reply);
    return reply;
}

int32_t EngineResult(const EngineRequest& request)
{
    return static_cast<int32_t>(SendToEngine(request).Result);
}

}  // namespace sweepcast
