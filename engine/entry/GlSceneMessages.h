#pragma once
// Handlers of the engine's GL scene (the VCT views): attach, projection,
// resize, texture upload, rotate, scale and axis offset. Each forwards to the
// engine, which answers ERR_NULL_OBJECT while it holds no scene. Planes and
// axes come from the sub-code's index; angles and scales are d(Param0).

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_GL_CREATE_CONTEXT: ECC_GL_WINDOW with the window handle in Param0 (a
// handle of 0 answers ERR_BAD_PARAMETER; windows are not offered:
// ERR_CREATE_FAILED); ECC_GL_DIB with width Param0 and height Param1.
[[nodiscard]] uint32_t GlCreateContextMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GL_SET_PROJECTION: plane 70 + index, width Param0, height Param1.
[[nodiscard]] uint32_t GlSetProjectionMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GL_RESIZE_OFFSCREEN: width Param0, height Param1.
[[nodiscard]] uint32_t GlResizeOffscreenMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GL_UPLOAD_PLANE_TEXTURE: plane 70 + index, filter w(Param0), the
// plane's 24-bit image (its projection size, rows packed) at request Ptr.
[[nodiscard]] uint32_t GlUploadPlaneTextureMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GL_ROTATE: d(Param0) degrees about view axis index.
[[nodiscard]] uint32_t GlRotateMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GL_SCALE: d(Param0) percent.
[[nodiscard]] uint32_t GlScaleMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GL_SET_AXIS_OFFSET: Param0 along axis index.
[[nodiscard]] uint32_t GlSetAxisOffsetMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
