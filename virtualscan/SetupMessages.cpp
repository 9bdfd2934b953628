#include "virtualscan/SetupMessages.h"

#include "virtualscan/EngineLink.h"

namespace sweepcast {

namespace {

int32_t Forward(uint32_t msg, uint32_t cmd, const Msg2DRequest& request)
{
    return EngineResult({.Msg = msg, .Cmd = cmd, .Ptr = request.Ptr});
}

// A header, voxels, angles or a file the engine took: the next set-up message
// prepares again. The first set-up was once per controller, so a header set
// after it was never held to the voxels before the views used it.
int32_t VolumePartTaken(VirtualScanController& controller, int32_t result)
{
    if (result == ERR_OK) {
        controller.FirstSetUp = true;
    }
    return result;
}

}  // namespace

int32_t CreateVirtualScan(VirtualScanController& controller, const Msg2DRequest&, Msg2DReply&)
{
    const int32_t created = EngineResult({.Msg = ECM_CREATE_ENGINE});
    if (created != ERR_OK) {
        return created;
    }
    return controller.EnsurePostProcessor();
}

int32_t InitVirtualScan(VirtualScanController& controller, const Msg2DRequest&, Msg2DReply&)
{
    return controller.EnsurePostProcessor();
}

int32_t ExitVirtualScan(VirtualScanController& controller, const Msg2DRequest&, Msg2DReply&)
{
    controller.ReleaseResources();
    return ERR_OK;
}

int32_t ReleaseVirtualScan(VirtualScanController& controller, const Msg2DRequest&, Msg2DReply&)
{
    controller.ReleaseResources();
    return EngineResult({.Msg = ECM_RELEASE_ENGINE});
}

int32_t SetVscanMode(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    controller.ScanMode = request.Param0;
    return ERR_OK;
}

int32_t SetScanInfo(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    return VolumePartTaken(controller, Forward(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, request));
}

int32_t SetUserInfo(VirtualScanController&, const Msg2DRequest& request, Msg2DReply&)
{
    return Forward(ECM_SET_USER_INFO, 0, request);
}

int32_t SetUser2Info(VirtualScanController&, const Msg2DRequest& request, Msg2DReply&)
{
    return Forward(ECM_SET_USER2_INFO, 0, request);
}

int32_t SetAngleTable(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    const uint32_t sub =
        request.Cmd == ICC_ANGLE_TABLE_FIRST ? ECC_ANGLE_TABLE_FIRST : ECC_ANGLE_TABLE_SECOND;
    return VolumePartTaken(controller, EngineResult({.Msg = ECM_SET_ANGLE_TABLE,
                                                     .Cmd = sub,
                                                     .Param0 = request.Param0,
                                                     .Ptr = request.Ptr}));
}

int32_t SetVolume(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    uint32_t sub = ECC_VOLUME_DATA;
    if (request.Cmd == ICC_VOLUME_DATA2) {
        sub = ECC_VOLUME_DATA2;
    } else if (request.Cmd == ICC_VOLUME_SLICES) {
        sub = ECC_VOLUME_SLICES;
    }
    return VolumePartTaken(controller, Forward(ECM_SET_VOLUME, sub, request));
}

int32_t GetInfo(VirtualScanController&, const Msg2DRequest& request, Msg2DReply& reply)
{
    if (request.Cmd == ICC_VOLUME_POINTER) {
        const Msg3DReply engine = SendToEngine({.Msg = ECM_GET_INFO, .Cmd = ECC_INFO_VOLUME_DATA});
        if (engine.Result == ERR_OK) {
            reply.Ptr = engine.Ptr;
        }
        return static_cast<int32_t>(engine.Result);
    }
    uint32_t sub = ECC_INFO_SCAN;
    if (request.Cmd == ICC_USER_INFO) {
        sub = ECC_INFO_USER;
    } else if (request.Cmd == ICC_USER2_INFO) {
        sub = ECC_INFO_USER2;
    }
    return EngineResult({.Msg = ECM_GET_INFO, .Cmd = sub, .ReplyPtr = reply.Ptr});
}

int32_t FileSave(VirtualScanController&, const Msg2DRequest& request, Msg2DReply&)
{
    // The engine saves only in a mode it is given, and this message carries
    // none: it asks for the mode that keeps everything the engine holds
    // (voxels, slices and pictures), so a save never drops what was loaded.
    return EngineResult({.Msg = ECM_FILE_SAVE, .Param0 = SAVE_MODE_ALL, .Ptr = request.Ptr});
}

int32_t FileLoad(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    return VolumePartTaken(controller, Forward(ECM_FILE_LOAD, 0, request));
}

int32_t CsiMode(VirtualScanController&, const Msg2DRequest& request, Msg2DReply&)
{
    return EngineResult({.Msg = ECM_CSI_MODE,
                         .Param0 = request.Param0,
                         .Param1 = request.Param1,
                         .Param2 = request.Param2});
}

}  // namespace sweepcast
