// The library's one exported entry. Everything else in the library is
// hidden (see quadrel.map).
#include "engine/core/EngineDispatcher.h"
#include "quadrel/msg3d.h"

extern "C" uint32_t Msg3DPool(Msg3DRequest* request, Msg3DReply* reply)
{
    if (request == nullptr || reply == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The request is read from a copy: presetting the reply cannot change it,
    // even when a caller hands the same record twice.
    const Msg3DRequest copy = *request;
    return quadrel::DispatchMessage(copy, *reply);
}
