/*
 * Handlers with one common signature that pass requests on to the engine or change the controller,
 * and answer with a result code. Those that give the engine a scan header, angles, voxels or a
 * file set FirstSetUp again on success.
 */
#pragma once
// Set-up, information and file messages (family 0x11 but execute and image).

#include "virtualscan/MessageHandler.h"

namespace sweepcast {

int32_t CreateVirtualScan(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t InitVirtualScan(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
// Frees the controller's resources without a message to the engine, unlike ReleaseVirtualScan.
int32_t ExitVirtualScan(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t ReleaseVirtualScan(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetVscanMode(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetScanInfo(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetUserInfo(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetUser2Info(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetAngleTable(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t SetVolume(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
// For the volume pointer, reply.Ptr is an output, written only on success; otherwise it is the
// destination handed to the engine.
int32_t GetInfo(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t FileSave(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t FileLoad(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);
int32_t CsiMode(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);

}  // namespace sweepcast
