#pragma once
// Handlers that create and end the engine and the second engine.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_CREATE_ENGINE: releases whatever exists, then makes and initialises a
// fresh engine. An allocation failure leaves no engine.
[[nodiscard]] uint32_t CreateEngineMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_RELEASE_ENGINE: the scratch buffer, the second engine, then the engine,
// each through its Exit; the scene is not touched.
[[nodiscard]] uint32_t ReleaseEngineMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SECOND_ENGINE: ECC_ENGINE2_CREATE or ECC_ENGINE2_DESTROY. A destroy
// without a second engine changes nothing and answers 1; one on an engine
// without a renderer ends the second engine and answers 1.
[[nodiscard]] uint32_t SecondEngineMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_CAMERA_STATE: ECC_CAMERA_GET first ends the scene and the second
// engine; then the engine's camera operation runs.
[[nodiscard]] uint32_t CameraStateMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
