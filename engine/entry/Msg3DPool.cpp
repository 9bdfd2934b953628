// The library's one exported entry. Everything else in the library is
// hidden (see quadrel.map).
#include <cstdint>

#include "engine/entry/EngineDispatcher.h"
#include "quadrel/msg3d.h"

extern "C" uint32_t Msg3DPool(Msg3DRequest* request, Msg3DReply* reply)
{
    if (request == nullptr || reply == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Presetting the reply must not change the request: a request that shares
    // bytes with the reply is read from a copy. Apart records are read in
    // place, word by word as the caller wrote them.
    const auto requestAddress = reinterpret_cast<std::uintptr_t>(request);
    const auto replyAddress = reinterpret_cast<std::uintptr_t>(reply);
    const bool shared = requestAddress < replyAddress + sizeof(Msg3DReply) &&
                        replyAddress < requestAddress + sizeof(Msg3DRequest);
    if (shared) {
        const Msg3DRequest copy = *request;
        return quadrel::DispatchMessage(copy, *reply);
    }
    return quadrel::DispatchMessage(*request, *reply);
}
