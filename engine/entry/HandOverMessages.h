#pragma once
// Handlers that hand a volume of the engine over to the second engine.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_SECOND_ENGINE_LOAD: the box volumes of the engine's last box
// extraction, with their header, go to the second engine, which prepares its
// renderer; the engine reloads the view it kept in snapshot slot 2; the
// remembered gray window, gamma, view sizes, render mode and image mix are
// replayed onto the second engine. Every check comes before the second
// engine changes: the header's and the volumes' failures (1108, 1114 when
// the engine holds no box extraction's volumes) leave it as it was. Answers
// the preparation's status.
[[nodiscard]] uint32_t SecondEngineLoadMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SECOND_ENGINE_LOAD_FULL: the same with the slice stack of the last
// contour-slice extraction (1114 without one), orientation 2, no view
// reload and no gamma in the replay.
[[nodiscard]] uint32_t SecondEngineLoadFullMessage(const Msg3DRequest& request,
                                                   Msg3DReply& reply);

}  // namespace quadrel
