#pragma once
// The handler many catalogue rows share: the no-operation.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_NO_OPERATION: nothing, ERR_OK.
[[nodiscard]] uint32_t NoOperationMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
