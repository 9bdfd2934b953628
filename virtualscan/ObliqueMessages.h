#pragma once
// Oblique slicing messages (family 0x14): the line or contour drawn on the
// section image, its offsets and rotation, the oblique section render with
// its two images, and the stored contour.

#include "virtualscan/MessageHandler.h"

namespace sweepcast {

int32_t ObliqueInit(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t ObliqueMouseDown(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t ObliqueMouseMove(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t ObliqueMouseUp(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t ObliqueExecute(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetObliqueImage(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t ObliqueExit(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetObliqueMarkerPos(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetObliqueOffset(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetObliqueLineControlXY(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t ObliqueLineRotation(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetObliqueContour4Save(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t GetObliqueContour4Load(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);

}  // namespace sweepcast
