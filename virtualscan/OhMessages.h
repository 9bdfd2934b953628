#pragma once
// The OH view messages (family 0x15): the engine's orientation renderer.

#include "virtualscan/MessageHandler.h"

namespace sweepcast {

int32_t OhRenderInit(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t OhExecute(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetOhImage(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t OhExit(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);

}  // namespace sweepcast
