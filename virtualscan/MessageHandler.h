#pragma once
// The shape of every message handler: the controller, the caller's request
// and the reply (already preset). Returns the message's result code.

#include <cstdint>

#include "sweepcast/msg2d.h"
#include "virtualscan/VirtualScanController.h"

namespace sweepcast {

using MessageHandler = int32_t (*)(VirtualScanController&, const Msg2DRequest&, Msg2DReply&);

// The engine sub-code of plane 0, 1 or 2 (ECC_PLANE_A.._C).
[[nodiscard]] constexpr uint32_t PlaneSubCode(int32_t plane)
{
    return static_cast<uint32_t>(plane) * 0x10u;
}

}  // namespace sweepcast
