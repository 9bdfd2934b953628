#pragma once
// Handlers of the second engine's cut mask (ECM_CUT_*). The catalogue lets
// them run only while the second engine exists (else 1108).

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_CUT_ATTACH: the cut mask takes the second engine's volumes.
[[nodiscard]] uint32_t CutAttachMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_CUT_INPUT: ECC_CUT_BEGIN, ECC_CUT_TRACK or ECC_CUT_END at (P0, P1);
// the end takes an optional mask of the attached view's width x height
// cells from Ptr.
[[nodiscard]] uint32_t CutInputMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_CUT_SET_TOOL: tool w(P0), 60 to 65.
[[nodiscard]] uint32_t CutSetToolMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_CUT_GET_REDO_AVAILABLE, ECM_CUT_GET_UNDO_AVAILABLE: R.P0 1 or 0.
[[nodiscard]] uint32_t CutRedoAvailableMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t CutUndoAvailableMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_CUT_HISTORY: ECC_CUT_UNDO, ECC_CUT_REDO or ECC_CUT_SHOW_ORIGINAL.
[[nodiscard]] uint32_t CutHistoryMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_CUT_SET_MODE: ECC_CUT_MODE_DEFAULT (mode 66 at 100 percent, then
// apply; the apply's status), ECC_CUT_MODE_PERCENT (mode 67 at P0 percent)
// or ECC_CUT_MODE_APPLY.
[[nodiscard]] uint32_t CutSetModeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_CUT_FREE: the cut mask frees its buffers.
[[nodiscard]] uint32_t CutFreeMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
