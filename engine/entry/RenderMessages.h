#pragma once
// Handlers of the render road: the renderer preparation, the render pass, the
// image read-back and the filter levels. Parameters that the messages take as
// 16-bit values are read from the low words of Param0 and Param1.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_PREPARE_RENDER: ECC_PREPARE_AFTER_LOAD writes the file-loaded flag into
// reply Param0, prepares without smoothing and answers ERR_OK whatever the
// preparation gave; any other sub-code reloads the volume with Param0 and
// answers the preparation's status.
[[nodiscard]] uint32_t PrepareRenderMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_EXECUTE: the engine's section planes, 3D view, mapped and cut renders.
// While the second engine exists the engine renders the planes with build
// flag 1 (ECC_EXECUTE_ALL stops at the first failing plane), a single
// plane's matrix is then built again by the second engine (its status
// answers), and the second engine renders the 3D view (ECC_EXECUTE_ALL,
// ECC_EXECUTE_SECOND_VIEW); ECC_EXECUTE_VIEW then renders nothing and
// answers ERR_OK. Without it ECC_EXECUTE_SECOND_VIEW renders nothing and
// answers ERR_OK. ECC_EXECUTE_MASKED_VIEW is the second engine's cut along
// plane w(P1) with selector w(P2) (ERR_NULL_OBJECT without a second engine).
// The GL scene and the orientation drawing answer ERR_NULL_OBJECT without
// their object. ECC_EXECUTE_SCENE_MODEL never arrives here: the catalogue
// hands it to the measurement scene.
[[nodiscard]] uint32_t ExecuteMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GET_IMAGE: renderer image by sub-code into reply Ptr; the 3D images
// come from the second engine while it exists. The GL scene's and the
// orientation's images (bottom row first, BGR, width x height x 3 bytes)
// answer ERR_NULL_OBJECT without their object; ECC_IMAGE_SCENE goes to the
// measurement scene (the catalogue's scene sub-code).
[[nodiscard]] uint32_t GetImageMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_FILTER_VOLUME: the filter level in Cmd.
[[nodiscard]] uint32_t FilterVolumeMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
