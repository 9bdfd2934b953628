#pragma once
// Handlers of the view messages: crop box, presets, view state, scales, the
// plane transforms and moves, invert, slab mode and the VCT mode. Each works
// on the engine only. A handler that writes into the caller's buffer answers
// ERR_NULL_OBJECT for a null reply Ptr before anything changes.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_GET_CROP_BOX: a first-corner coordinate (ECC_AXIS_X to _Z) or an
// extent, second corner - first + 1 (ECC_EXTENT_X to _Z), into reply Param0.
[[nodiscard]] uint32_t GetCropBoxMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_CROP_START and ECM_SET_CROP_END: Param0 along the sub-code's axis.
[[nodiscard]] uint32_t SetCropStartMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SetCropEndMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_ROTATE_OBLIQUE: d(Param0) degrees about the oblique frame's axis.
[[nodiscard]] uint32_t RotateObliqueMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_VCT_MODE: cross planes or cube faces for a later GL scene.
[[nodiscard]] uint32_t SetVctModeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GL_RELEASE_SCENE: deletes the engine's GL scene, if any.
[[nodiscard]] uint32_t ReleaseGlSceneMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GET_VIEW_STATE: the 56-byte view state record into reply Ptr.
[[nodiscard]] uint32_t GetViewStateMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_APPLY_PRESET: preset 100 + the sub-code's index.
[[nodiscard]] uint32_t ApplyPresetMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GET_MM_PER_PIXEL, ECM_GET_VOXEL_SIZE_MM, ECM_GET_REF_SIZE_MM: one
// double into reply Ptr.
[[nodiscard]] uint32_t GetMmPerPixelMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t GetVoxelSizeMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t GetRefSizeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_REF_SIZE_MM: the double at request Ptr, millimetres.
[[nodiscard]] uint32_t SetRefSizeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GET_LAST_SLICE: the last slice index of the plane, an int32 into reply Ptr.
[[nodiscard]] uint32_t GetLastSliceMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_UPDATE_TRANSFORM: planes A-C build their matrix with the flag
// Param0 != 0; ECC_PLANE_3D rebuilds the 3D view transform.
[[nodiscard]] uint32_t UpdateTransformMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_MOVE_PLANE: Param0, Param1 hundredths of a pixel, Param2 no-record flag.
[[nodiscard]] uint32_t MovePlaneMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_INVERT: Param0 0 or 1.
[[nodiscard]] uint32_t SetInvertMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_CSI_MODE: slab flag Param0, spacing Param1 tenths, sub-mode Param2.
[[nodiscard]] uint32_t SlabModeMessage(const Msg3DRequest& request, Msg3DReply& reply);

// ECM_VIEW_STATE: ECC_VIEW_STATE_READ saves the view into slot w(Param0),
// ECC_VIEW_STATE_RESTORE restores slot w(Param0) (0 or 1).
[[nodiscard]] uint32_t ViewStateMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_PARAM_BLOCK and ECM_GET_PARAM_BLOCK: eight 32-bit words at request
// Ptr or into reply Ptr.
[[nodiscard]] uint32_t SetParamBlockMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t GetParamBlockMessage(const Msg3DRequest& request, Msg3DReply& reply);

// ECM_OBLIQUE_CONTOUR: press (w(Param2) mode), move and release at
// (Param0, Param1).
[[nodiscard]] uint32_t ObliqueContourMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_OBLIQUE_CONTOUR_CLEAR.
[[nodiscard]] uint32_t ClearContourMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GET_OBLIQUE_MARKER_POS: first and last row into reply Param0, Param1.
[[nodiscard]] uint32_t ContourRangeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_OBLIQUE_OFFSET: Param0 added to the x (ECC_OFFSET_1) or y offset.
[[nodiscard]] uint32_t ContourOffsetMessage(const Msg3DRequest& request, Msg3DReply& reply);

// ECM_COMPUTE_VISIBLE_RECT: x0, x1, y0, y1 (int32) of view 70-73 into reply Ptr.
[[nodiscard]] uint32_t VisibleRectMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_RESET_VIEW: the 3D mode in Param0.
[[nodiscard]] uint32_t ResetViewMessage(const Msg3DRequest& request, Msg3DReply& reply);

// ECM_ORIENTATION_SET_SIZE: Param0 x Param1 pixels for the orientation image.
[[nodiscard]] uint32_t OrientationSizeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_GET_VISIBLE_SLICE_RANGE: first and last slice of plane A, B or C into
// reply Param0 and Param1.
[[nodiscard]] uint32_t VisibleSliceRangeMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_ORIENTATION_RENDER: a new orientation image.
[[nodiscard]] uint32_t OrientationRenderMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_SELECT_PLANE: plane code 70-73 or 82-85 of the orientation image.
[[nodiscard]] uint32_t SelectPlaneMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_ORIENTATION_ROTATE: moves the orientation's section plane by Param0.
[[nodiscard]] uint32_t OrientationRotateMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_ORIENTATION_ROTATE_AXIS: turns the orientation by Param0 degrees.
[[nodiscard]] uint32_t OrientationRotateAxisMessage(const Msg3DRequest& request,
                                                    Msg3DReply& reply);
// ECM_OH_EXIT: frees the orientation image's context.
[[nodiscard]] uint32_t OrientationExitMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_ORIENTATION_TRANSLATE: moves the section plane by Param0, Param1.
[[nodiscard]] uint32_t OrientationTranslateMessage(const Msg3DRequest& request,
                                                   Msg3DReply& reply);
// ECM_GET_VIEW_VECTORS: the view orientation, four doubles into reply Ptr.
[[nodiscard]] uint32_t GetViewVectorsMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SET_VIEW_VECTORS: the view orientation, four doubles from Ptr.
[[nodiscard]] uint32_t SetViewVectorsMessage(const Msg3DRequest& request, Msg3DReply& reply);

// ECM_FRAME_BLEND: set-up (Param0 count, Param1 kind, Param2 turn), frame
// index, grey or colour replay (Param0 index, Param1 percent) into reply Ptr,
// and the weight reset.
[[nodiscard]] uint32_t FrameBlendMessage(const Msg3DRequest& request, Msg3DReply& reply);

// ECM_RESAMPLE: plane sample maps with flag 0 (ECC_PLANE_A to _C) or 1
// (ECC_RESAMPLE_BUILD_A to _C), the volume sample map (ECC_RESAMPLE_VOLUME).
[[nodiscard]] uint32_t ResampleMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_FREE_CARTESIAN_VOLUME: the renderer's sample maps.
[[nodiscard]] uint32_t FreeCartesianVolumeMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
