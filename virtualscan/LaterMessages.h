#pragma once
// The VCT and software-renderer messages, whose views this library
// does not draw yet: each checks its words and answers 1108 where it would
// need a view that does not exist.

#include "virtualscan/MessageHandler.h"

namespace sweepcast {

// 1108: the view this message needs does not exist.
int32_t MissingView(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
// 1: nothing to end.
int32_t NothingToEnd(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t VctSize(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t VctMagnification(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetVctPlaneDir(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetVctColorPalette(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);

}  // namespace sweepcast
