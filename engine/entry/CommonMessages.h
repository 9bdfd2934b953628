#pragma once
// Handlers shared by many catalogue rows: the no-operation and the answer of
// a message whose object the engine cannot make yet.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_NO_OPERATION: nothing, ERR_OK.
[[nodiscard]] uint32_t NoOperationMessage(const Msg3DRequest& request, Msg3DReply& reply);
// A message whose operation needs an object nothing can create yet (the
// renderer, view geometry, orientation renderer, GL scene, cut mask or the
// file code): ERR_NULL_OBJECT, nothing changed.
[[nodiscard]] uint32_t MissingObjectMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
