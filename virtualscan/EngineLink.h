#pragma once
// Sends one message to the engine with fresh, zeroed records, as every
// engine call of this library does.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace sweepcast {

struct EngineRequest {
    uint32_t Msg = 0;
    uint32_t Cmd = 0;
    int32_t Param0 = 0;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    void* Ptr = nullptr;       // the request's Ptr
    void* ReplyPtr = nullptr;  // the reply's Ptr: the buffer the engine writes
};

// The engine's whole reply; Result is the engine's code.
Msg3DReply SendToEngine(const EngineRequest& request);

// The engine's code only.
int32_t EngineResult(const EngineRequest& request);

}  // namespace sweepcast
