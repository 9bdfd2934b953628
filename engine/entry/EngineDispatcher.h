#pragma once
// The dispatch of one call of the entry: the reply's presets, the catalogue
// row of the message number, the row's sub-code rule, the object the message
// needs, and the handler under an exception guard.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// Presets the reply (Result 1, Aux 1, Param0..Param2 0; Ptr as the caller
// set it), then answers:
// - ERR_UNKNOWN_MESSAGE for a number the catalogue does not know;
// - ERR_OK for a known sub-code that does nothing;
// - the row's unknown-sub-code answer for a sub-code the row does not know;
// - the row's missing answer while the object it needs does not exist;
// - otherwise the handler's result: ERR_NULL_OBJECT when it runs out of
//   memory, the row's failure code for any other exception.
// Stores the answer in reply.Result and returns it. Never throws.
[[nodiscard]] uint32_t DispatchMessage(const Msg3DRequest& request, Msg3DReply& reply) noexcept;

}  // namespace quadrel
