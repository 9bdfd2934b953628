#pragma once
// Plane render and image messages with the post-processing settings and
// queries.

#include "virtualscan/MessageHandler.h"

namespace sweepcast {

int32_t Execute(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetImage(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetPostProcessing(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t PostProcQuery(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t PostProcSet(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);

}  // namespace sweepcast
