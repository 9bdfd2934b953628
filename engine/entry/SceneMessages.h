#pragma once
// The measurement scene's messages: creation and destruction of the scene
// holder gScene3D, and one handler per scene message that hands the request's
// words to one Scene3D operation. The catalogue has checked that a scene
// exists for every handler but the creation and the destruction.

#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// ECM_SCENE_CREATE: replaces any scene with a new one and its three parts; 1. Out of
// memory leaves no scene (the dispatcher answers 1108).
[[nodiscard]] uint32_t CreateScene3D(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SCENE_DESTROY: ends the scene if there is one; 1.
[[nodiscard]] uint32_t DestroyScene3D(const Msg3DRequest& request, Msg3DReply& reply);

[[nodiscard]] uint32_t SceneSelectAlgorithmMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneSetupMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneEnableRunMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneRunAtAngleMessage(const Msg3DRequest& request, Msg3DReply& reply);
// BuildModel, then with an engine its millimetres per pixel become the scene's scale.
[[nodiscard]] uint32_t SceneBuildModelMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneStartEditingMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneContourValueMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneApplyEditMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneFinishEditMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneStopEditingMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneSectionMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneMeasureSetMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneSurfaceColourMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneRotateMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneMoveModelMessage(const Msg3DRequest& request, Msg3DReply& reply);
// P0 20..400, else 1115 without a call.
[[nodiscard]] uint32_t SceneZoomMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneOffscreenViewMessage(const Msg3DRequest& request, Msg3DReply& reply);
// Needs the engine, then the scene: 1108 without either; the engine's millimetres per
// pixel must be finite and above 0 (else 1111); then the volume record into reply.Ptr.
[[nodiscard]] uint32_t SceneMeasurementMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneUpdateResultsMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneResetAllMessage(const Msg3DRequest& request, Msg3DReply& reply);
// The three rotations into reply P0..P2.
[[nodiscard]] uint32_t SceneDisplayModeMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneShiftViewMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneViewPresetMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneRebuildListsMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneUploadSliceMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneImageRegionMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneNoOperationMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneProfileRangeMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneBuildProfileMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneReadProfileMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneRenderKindMessage(const Msg3DRequest& request, Msg3DReply& reply);
// P0 20..400, else 1115 without a call.
[[nodiscard]] uint32_t SceneBaseZoomMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneExportContourMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_SCENE_CONTOUR_SLICES: needs the engine, then the scene (1108 without either). The
// model's transform (its status ends the message unless 1), its slice range (count 1 to
// 32,767 and a first slice shifted by half plane A's view height within 16 bits, else 1111),
// the engine's refusals of VolumeEngine::CheckContourSlices (a stack above
// SCENE_SLICE_STACK_MAX_BYTES, plane A other than 200 x 200, a family without slices), all
// before anything is drawn; then a zeroed local buffer of count x SCENE_SLICE_BYTES, the
// model's slices rasterised into it and the engine's masked slices of plane A from it. The
// slice count is kept only on success.
[[nodiscard]] uint32_t SceneContourSlicesMessage(const Msg3DRequest& request, Msg3DReply& reply);
// ECM_EXECUTE ECC_EXECUTE_SCENE_MODEL and ECM_GET_IMAGE ECC_IMAGE_SCENE.
[[nodiscard]] uint32_t SceneRenderMessage(const Msg3DRequest& request, Msg3DReply& reply);
[[nodiscard]] uint32_t SceneImageMessage(const Msg3DRequest& request, Msg3DReply& reply);

}  // namespace quadrel
