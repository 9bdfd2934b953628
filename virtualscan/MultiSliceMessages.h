/*
 * Declares the handlers of the multi-slice view, which share one signature so that each fits the
 * Handler slot of a MessageRow and can be called by Dispatch. They work on the controller's View,
 * which carries the state from one request to the next.
 */
#pragma once
// Multi-slice view messages (family 0x12 but post-processing).

#include "virtualscan/MessageHandler.h"

namespace sweepcast {

int32_t InitMsv(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetDisplaySize(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetRefSizeMm(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
// Run this before GetPlaneSize, whose answer comes from the counts stored here.
int32_t SetRefSizeMm(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetPlaneSize(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetLayoutSize(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetSelectPlane(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
// Comes after the rotation and orientation requests, whose recorded values it sends to the engine.
int32_t SliceControl(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetCurPosition(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetCurPosition(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetMagnification(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SliceRotation(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SliceOrientation(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SliceTranslation(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t LoadGeometry(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t ExitMsv(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetMmPerPixel(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t CameraStateMessage(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);

}  // namespace sweepcast
