#pragma once
// Plane render and image messages with the post-processing settings and
// queries.

#include "virtualscan/MessageHandler.h"

namespace sweepcast {

int32_t Execute(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetImage(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetPostProcessing(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
// How an image the engine wrote is post-processed: the whole pipeline (and
// the speckle filter when it is on and speckleThisImage is set), or only the
// two flips.
enum class ImageTreatment { Grey, FlipsOnly };
// 1108 without a post-processor; else 1. Works on the display's width x
// height bytes of buffer; nothing while the display has no size.
int32_t PostProcessImage(VirtualScanController& controller, void* buffer, ImageTreatment treatment,
                         bool speckleThisImage);
int32_t PostProcQuery(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t PostProcSet(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);

}  // namespace sweepcast
