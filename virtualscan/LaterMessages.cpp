#include "virtualscan/LaterMessages.h"

#include "virtualscan/SideCheck.h"

namespace sweepcast {

namespace {

constexpr int32_t kPaletteBytes = 768;

}  // namespace

int32_t MissingView(VirtualScanController&, const Msg2DRequest&, Msg2DReply&)
{
    return ERR_NULL_OBJECT;
}

int32_t NothingToEnd(VirtualScanController&, const Msg2DRequest&, Msg2DReply&)
{
    return ERR_OK;
}

// Any side the caller's buffers hold is taken (the program sends 576, not a power of
// two); the VCT view itself is not drawn yet.
int32_t VctSize(VirtualScanController&, const Msg2DRequest& request, Msg2DReply&)
{
    const int32_t checked = CheckSides(request.Param0, request.Param1);
    return checked != ERR_OK ? checked : static_cast<int32_t>(ERR_NULL_OBJECT);
}

int32_t VctMagnification(VirtualScanController&, const Msg2DRequest& request, Msg2DReply&)
{
    if (request.Param0 < 25 || request.Param0 > 400) {
        return ERR_OUT_OF_RANGE;
    }
    return ERR_NULL_OBJECT;
}

int32_t SetVctPlaneDir(VirtualScanController&, const Msg2DRequest&, Msg2DReply&)
{
    return ERR_ALREADY_EXISTS;
}

int32_t SetVctColorPalette(VirtualScanController& controller, const Msg2DRequest& request,
                           Msg2DReply&)
{
    if (request.Param0 != kPaletteBytes) {
        return ERR_OUT_OF_RANGE;
    }
    if (request.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    controller.VctPalette = request.Ptr;
    return ERR_OK;
}

}  // namespace sweepcast
