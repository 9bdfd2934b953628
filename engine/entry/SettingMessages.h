#pragma once
// Handlers of the view and render setters. While a second engine exists some
// settings go to it instead of the engine, some to both; settings sent while
// none exists are remembered in DispatchMemo for a later second engine.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_SET_VIEW_SIZE, ECC_PLANE_A to ECC_PLANE_3D: the engine only; the memo
// takes the size only when the engine took it.
[[nodiscard]] uint32_t SetViewSizeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_RENDER_MODE: w(P0) to the second engine while it exists, else to
// the engine and the memo.
[[nodiscard]] uint32_t SetRenderModeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_VIEW_ANGLE: the engine; with a second engine, the second engine
// and then the engine through the axis remapping.
[[nodiscard]] uint32_t SetViewAngleMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_MAGNIFICATION: the engine; with a second engine, the second
// engine gets the zoom relative to the remembered one, then the engine.
[[nodiscard]] uint32_t SetMagnificationMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_TRANSLATE_VIEW: the engine only.
[[nodiscard]] uint32_t TranslateViewMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_GRAY_WINDOW: the gray window, then the gray tables, on the second
// engine while it exists, else on the engine (remembered when accepted).
[[nodiscard]] uint32_t SetGrayWindowMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_IMAGE_MIX: like the render mode.
[[nodiscard]] uint32_t SetImageMixMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_GAMMA: remembered first, always; then gamma and gray tables on the
// second engine while it exists, else on the engine.
[[nodiscard]] uint32_t SetGammaMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_THRESHOLDS: the engine, then the second engine while it exists.
[[nodiscard]] uint32_t SetThresholdsMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
