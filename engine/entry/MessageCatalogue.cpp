/*
 * Holds the table that ties each message number to its handler, its accepted sub-codes, the object
 * it needs and its answers when something is missing or fails, and finds a row by number. Small
 * builder functions compose the rows at compile time, and static assertions then check their
 * order. From the finished table the compiler also derives a hash multiplier and a slot array, so
 * FindCatalogueRow needs one multiplication and one comparison of numbers at run time. A new
 * message needs a row in its sorted place and a matching QUADREL_MESSAGE_COUNT; multiplier and
 * slots follow by themselves.
 */
#include "engine/entry/MessageCatalogue.h"

#include <algorithm>
#include <array>

#include "engine/entry/CommonMessages.h"
#include "engine/entry/CutMessages.h"
#include "engine/entry/DocumentMessages.h"
#include "engine/entry/EngineLifecycle.h"
#include "engine/entry/GlSceneMessages.h"
#include "engine/entry/HandOverMessages.h"
#include "engine/entry/RenderMessages.h"
#include "engine/entry/SceneMessages.h"
#include "engine/entry/SettingMessages.h"
#include "engine/entry/ViewMessages.h"

namespace quadrel {

namespace {

using enum Requirement;

// ---- Sub-code lists, each sorted ----
constexpr std::array<uint32_t, 1> kScanInfoSubCodes{ECC_SCAN_INFO};
// SetVolumeMessage is reached with one of these three buffers or not at all; another code gets
// ERR_UNKNOWN_MESSAGE from the dispatcher.
constexpr std::array<uint32_t, 3> kVolumeSubCodes{ECC_VOLUME_DATA, ECC_VOLUME_DATA2,
                                                  ECC_VOLUME_SLICES};
// ECC_EXECUTE_SCENE_MODEL belongs in this list although the scene's handler runs it: the
// dispatcher refuses unknown codes before it looks at the scene sub-code, so leaving it out would
// make it unreachable.
constexpr std::array<uint32_t, 20> kExecuteSubCodes{
    ECC_EXECUTE_ALL,         ECC_EXECUTE_A,           ECC_EXECUTE_B,        ECC_EXECUTE_C,
    ECC_EXECUTE_VIEW,        ECC_EXECUTE_SECOND_VIEW, ECC_EXECUTE_MAPPED_A, ECC_EXECUTE_MAPPED_B,
    ECC_EXECUTE_MAPPED_C,    ECC_EXECUTE_MAPPED_VIEW, ECC_EXECUTE_GL_SCENE, ECC_EXECUTE_SCENE_MODEL,
    ECC_EXECUTE_A_UPDATE,    ECC_EXECUTE_B_UPDATE,    ECC_EXECUTE_C_UPDATE, ECC_EXECUTE_MASKED_VIEW,
    ECC_EXECUTE_ORIENTATION, ECC_EXECUTE_CUT_A,       ECC_EXECUTE_CUT_B,    ECC_EXECUTE_CUT_C};
// ECC_IMAGE_SCENE is listed for the same reason as the scene code above.
constexpr std::array<uint32_t, 14> kImageSubCodes{
    ECC_IMAGE_A,       ECC_COLOR_IMAGE_A,  ECC_IMAGE_B,           ECC_COLOR_IMAGE_B,
    ECC_IMAGE_C,       ECC_COLOR_IMAGE_C,  ECC_IMAGE_3D,          ECC_IMAGE_3D_2,
    ECC_IMAGE_3D_3,    ECC_IMAGE_GL_SCENE, ECC_IMAGE_ORIENTATION, ECC_IMAGE_EXTRA_1,
    ECC_IMAGE_EXTRA_2, ECC_IMAGE_SCENE};
// Kept apart from kImageSubCodes because the dispatcher answers an idle code with ERR_OK at once;
// GetImageMessage does not see it.
constexpr std::array<uint32_t, 1> kImageIdleSubCodes{ECC_IMAGE_NONE};
// SecondEngineMessage compares with ECC_ENGINE2_CREATE and treats whatever else arrives as a
// destroy. This list is what keeps a stray sub-code from ending the second engine.
constexpr std::array<uint32_t, 2> kSecondEngineSubCodes{ECC_ENGINE2_DESTROY, ECC_ENGINE2_CREATE};
// Shared by the view size, visible rectangle and transform update rows, so a code added here
// reaches three handlers.
constexpr std::array<uint32_t, 4> kPlaneSubCodes{ECC_PLANE_A, ECC_PLANE_B, ECC_PLANE_C,
                                                 ECC_PLANE_3D};
// ECM_SET_VIEW_SIZE with this code succeeds without touching a size, and does so even before an
// engine exists.
constexpr std::array<uint32_t, 1> kViewSizeIdleSubCodes{ECC_VIEW_SIZE_NONE};
// Shared by many rows, from crop and view angle to the GL scene and plane moves. The rows differ
// in what they answer to other codes: most refuse them, while ECM_ORIENTATION_ROTATE_AXIS,
// ECM_GET_LAST_SLICE and ECM_MOVE_PLANE answer ERR_OK. A code added here must suit each of those
// handlers.
constexpr std::array<uint32_t, 3> kAxisSubCodes{ECC_AXIS_X, ECC_AXIS_Y, ECC_AXIS_Z};
// The axis codes plus three extents; reading the crop box takes both kinds, while setting its
// start or end takes kAxisSubCodes alone.
constexpr std::array<uint32_t, 6> kCropBoxSubCodes{ECC_AXIS_X,   ECC_AXIS_Y,   ECC_AXIS_Z,
                                                   ECC_EXTENT_X, ECC_EXTENT_Y, ECC_EXTENT_Z};
constexpr std::array<uint32_t, 9> kInfoSubCodes{
    ECC_INFO_SCAN,        ECC_INFO_USER,          ECC_INFO_USER2,
    ECC_INFO_VOLUME_DATA, ECC_INFO_VOLUME_DATA2,  ECC_INFO_VOLUME_SLICES,
    ECC_INFO_TABLE,       ECC_INFO_ANGLE_TABLE_1, ECC_INFO_ANGLE_TABLE_2};
constexpr std::array<uint32_t, 2> kAngleTableSubCodes{ECC_ANGLE_TABLE_FIRST,
                                                      ECC_ANGLE_TABLE_SECOND};
constexpr std::array<uint32_t, 3> kCutInputSubCodes{ECC_CUT_BEGIN, ECC_CUT_TRACK, ECC_CUT_END};
constexpr std::array<uint32_t, 3> kCutHistorySubCodes{ECC_CUT_UNDO, ECC_CUT_REDO,
                                                      ECC_CUT_SHOW_ORIGINAL};
constexpr std::array<uint32_t, 3> kCutModeSubCodes{ECC_CUT_MODE_DEFAULT, ECC_CUT_MODE_PERCENT,
                                                   ECC_CUT_MODE_APPLY};
// The plane codes appear here without ECC_PLANE_3D, so this row cannot share kPlaneSubCodes.
constexpr std::array<uint32_t, 7> kResampleSubCodes{
    ECC_PLANE_A,          ECC_PLANE_B,          ECC_PLANE_C,         ECC_RESAMPLE_VOLUME,
    ECC_RESAMPLE_BUILD_A, ECC_RESAMPLE_BUILD_B, ECC_RESAMPLE_BUILD_C};
constexpr std::array<uint32_t, 2> kVctSubCodes{ECC_VCT_CROSS, ECC_VCT_CUBE};
// GlCreateContextMessage tests for ECC_GL_WINDOW and takes the other case as off-screen, so a
// third code added here would be treated as ECC_GL_DIB until the handler learns it.
constexpr std::array<uint32_t, 2> kGlContextSubCodes{ECC_GL_WINDOW, ECC_GL_DIB};
// A code outside this list is answered with ERR_BAD_INDEX, not ERR_UNKNOWN_MESSAGE: the message is
// known, its index is not.
constexpr std::array<uint32_t, 6> kPresetSubCodes{ECC_PRESET_100, ECC_PRESET_101, ECC_PRESET_102,
                                                  ECC_PRESET_103, ECC_PRESET_104, ECC_PRESET_105};
constexpr std::array<uint32_t, 2> kViewStateSubCodes{ECC_VIEW_STATE_READ, ECC_VIEW_STATE_RESTORE};
constexpr std::array<uint32_t, 4> kImportSubCodes{ECC_IMPORT_OPEN, ECC_IMPORT_HEADER,
                                                  ECC_IMPORT_SLICE, ECC_IMPORT_RELEASE};
constexpr std::array<uint32_t, 5> kBlendSubCodes{ECC_BLEND_SETUP, ECC_BLEND_FRAME_INDEX,
                                                 ECC_BLEND_GREY, ECC_BLEND_COLOR, ECC_BLEND_RESET};
constexpr std::array<uint32_t, 8> kSelectPlaneSubCodes{
    ECC_PLANE_A,         ECC_PLANE_B,         ECC_PLANE_C,         ECC_PLANE_3D,
    ECC_SELECT_PLANE_82, ECC_SELECT_PLANE_83, ECC_SELECT_PLANE_84, ECC_SELECT_PLANE_85};
constexpr std::array<uint32_t, 3> kContourSubCodes{ECC_CONTOUR_START, ECC_CONTOUR_EXTEND,
                                                   ECC_CONTOUR_FINISH};
constexpr std::array<uint32_t, 2> kOffsetSubCodes{ECC_OFFSET_1, ECC_OFFSET_2};
constexpr std::array<uint32_t, 2> kContourLoadSubCodes{ECC_CONTOUR_NUMBER, ECC_CONTOUR_DATA};
// ECC_CAMERA_GET ends the scene and the second engine before it reads, so the two codes are far
// from equal in effect; a code outside the list does neither and answers ERR_OK.
constexpr std::array<uint32_t, 2> kCameraSubCodes{ECC_CAMERA_GET, ECC_CAMERA_CAPTURE};

// ---- Row builders ----

// A message that takes every sub-code.
constexpr CatalogueRow AnyCmd(uint32_t message, const char* name, Requirement needs,
                              MessageHandler handler)
{
    // The fields not set here keep the defaults of CatalogueRow; the other builders start from
    // such a row and override single fields.
    CatalogueRow row;
    row.Message = message;
    row.Name = name;
    row.Needs = needs;
    row.Handler = handler;
    return row;
}

// A message with a list of known sub-codes.
constexpr CatalogueRow ByCmd(uint32_t message, const char* name, std::span<const uint32_t> subCodes,
                             uint32_t unknownAnswer, Requirement needs, MessageHandler handler)
{
    // The span refers to the list and does not copy it, so the list must outlive the row; the
    // constants above do, having static storage. Their order is checked later by IsWellFormed, not
    // here.
    CatalogueRow row = AnyCmd(message, name, needs, handler);
    row.SubCodes = subCodes;
    row.UnknownSubCodeAnswer = unknownAnswer;
    return row;
}

// Like the other With builders, takes the row by value and returns the changed copy, so calls can
// be nested in a constant expression. For ECM_GET_IMAGE the row passes through ByCmd, WithIdle and
// WithSceneSubCode in turn, each adding its own fields.
constexpr CatalogueRow WithIdle(CatalogueRow row, std::span<const uint32_t> idleSubCodes)
{
    row.IdleSubCodes = idleSubCodes;
    return row;
}

// Sets the answer for an exception that escapes the handler. Running out of memory is not covered:
// the dispatcher catches std::bad_alloc first and answers ERR_NULL_OBJECT. The rows that save or
// export use ERR_IO, those that load or import ERR_LOAD_FAILED.
constexpr CatalogueRow WithFailureCode(CatalogueRow row, uint32_t failureCode)
{
    row.FailureCode = failureCode;
    return row;
}

// Sends one sub-code of an engine message to the scene instead. The row's own Needs then does not
// apply to that code, so it can run without an engine. The code must also stand in the row's
// SubCodes.
constexpr CatalogueRow WithSceneSubCode(CatalogueRow row, uint32_t subCode, MessageHandler handler)
{
    row.SceneSubCode = subCode;
    row.SceneHandler = handler;
    return row;
}

// Sets the answer for a missing object. The two rows that use it, ECM_SCENE_SET_MEASURE_KIND and
// ECM_SCENE_RECOMPUTE_RESULT, answer ERR_OK without a scene, so a caller cannot tell from the
// result that nothing was done.
constexpr CatalogueRow WithMissingAnswer(CatalogueRow row, uint32_t missingAnswer)
{
    row.MissingAnswer = missingAnswer;
    return row;
}

// The number and its ECM_ name, written once.
#define QUADREL_MESSAGE(number) number, #number

// These three names state, in the table, what a row answers to a sub-code it does not list. This
// one treats the sub-code as if the whole message were unknown.
constexpr uint32_t kUnknown = ERR_UNKNOWN_MESSAGE;
// For ECM_APPLY_PRESET and ECM_SET_SELECT_PLANE, whose sub-code chooses an entry by number.
constexpr uint32_t kBadIndex = ERR_BAD_INDEX;
// Reports success although the handler did not run. The reply then holds its presets, so a read
// such as ECM_GET_LAST_SLICE with an unlisted code gives ERR_OK and Param0 0.
constexpr uint32_t kNothingDone = ERR_OK;

// The orientation renderer is made by the preparation: before it, its rows
// answer ERR_NULL_OBJECT through their handlers' presence check.
constexpr std::array<CatalogueRow, QUADREL_MESSAGE_COUNT> kCatalogue{{
    // Set-up, render pass and images
    AnyCmd(QUADREL_MESSAGE(ECM_CREATE_ENGINE), Nothing, CreateEngineMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_SCAN_INFO), kScanInfoSubCodes, kUnknown, Engine,
          SetScanInfoMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_VOLUME), kVolumeSubCodes, kUnknown, Engine, SetVolumeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_PREPARE_RENDER), Engine, PrepareRenderMessage),
    WithSceneSubCode(
        ByCmd(QUADREL_MESSAGE(ECM_EXECUTE), kExecuteSubCodes, kUnknown, Engine, ExecuteMessage),
        ECC_EXECUTE_SCENE_MODEL, SceneRenderMessage),
    WithSceneSubCode(WithIdle(ByCmd(QUADREL_MESSAGE(ECM_GET_IMAGE), kImageSubCodes, kUnknown,
                                    Engine, GetImageMessage),
                              kImageIdleSubCodes),
                     ECC_IMAGE_SCENE, SceneImageMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_RELEASE_ENGINE), Nothing, ReleaseEngineMessage),
    // Second engine, view sizes and setters
    ByCmd(QUADREL_MESSAGE(ECM_SECOND_ENGINE), kSecondEngineSubCodes, kUnknown, Engine,
          SecondEngineMessage),
    WithIdle(ByCmd(QUADREL_MESSAGE(ECM_SET_VIEW_SIZE), kPlaneSubCodes, kUnknown, Engine,
                   SetViewSizeMessage),
             kViewSizeIdleSubCodes),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_RENDER_MODE), Engine, SetRenderModeMessage),
    ByCmd(QUADREL_MESSAGE(ECM_GET_CROP_BOX), kCropBoxSubCodes, kUnknown, Engine, GetCropBoxMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_CROP_START), kAxisSubCodes, kUnknown, Engine,
          SetCropStartMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_CROP_END), kAxisSubCodes, kUnknown, Engine, SetCropEndMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_VIEW_ANGLE), kAxisSubCodes, kUnknown, Engine,
          SetViewAngleMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_MAGNIFICATION), Engine, SetMagnificationMessage),
    ByCmd(QUADREL_MESSAGE(ECM_TRANSLATE_VIEW), kAxisSubCodes, kUnknown, Engine,
          TranslateViewMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_GRAY_WINDOW), Engine, SetGrayWindowMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_NO_OPERATION), Nothing, NoOperationMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_IMAGE_MIX), Engine, SetImageMixMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_GAMMA), Engine, SetGammaMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_THRESHOLDS), Engine, SetThresholdsMessage),
    // Volume files
    WithFailureCode(AnyCmd(QUADREL_MESSAGE(ECM_FILE_SAVE), Engine, FileSaveMessage), ERR_IO),
    AnyCmd(QUADREL_MESSAGE(ECM_FILE_RESERVED_1), Engine, ReservedFileMessage),
    WithFailureCode(AnyCmd(QUADREL_MESSAGE(ECM_FILE_LOAD), Engine, FileLoadMessage),
                    ERR_LOAD_FAILED),
    AnyCmd(QUADREL_MESSAGE(ECM_FILE_RESERVED_2), Engine, ReservedFileMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_FILE_CLEAR), Engine, ClearDocumentMessage),
    WithFailureCode(AnyCmd(QUADREL_MESSAGE(ECM_FILE_EXPORT), Engine, FileExportMessage), ERR_IO),
    // Information blocks
    ByCmd(QUADREL_MESSAGE(ECM_GET_INFO), kInfoSubCodes, kUnknown, Engine, GetInfoMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_USER2_INFO), Engine, SetUser2InfoMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_USER_INFO), Engine, SetUserInfoMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_SLICE_TABLE), Engine, SetSliceTableMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_ANGLE_TABLE), kAngleTableSubCodes, kUnknown, Engine,
          SetAngleTableMessage),
    // Cut mask of the second engine
    AnyCmd(QUADREL_MESSAGE(ECM_CUT_ATTACH), SecondEngine, CutAttachMessage),
    ByCmd(QUADREL_MESSAGE(ECM_CUT_INPUT), kCutInputSubCodes, kUnknown, SecondEngine,
          CutInputMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_CUT_SET_TOOL), SecondEngine, CutSetToolMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_CUT_GET_REDO_AVAILABLE), SecondEngine, CutRedoAvailableMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_CUT_GET_UNDO_AVAILABLE), SecondEngine, CutUndoAvailableMessage),
    ByCmd(QUADREL_MESSAGE(ECM_CUT_HISTORY), kCutHistorySubCodes, kUnknown, SecondEngine,
          CutHistoryMessage),
    ByCmd(QUADREL_MESSAGE(ECM_CUT_SET_MODE), kCutModeSubCodes, kUnknown, SecondEngine,
          CutSetModeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_CUT_FREE), SecondEngine, CutFreeMessage),
    // Resampling, filtering and the engine's OpenGL scene
    ByCmd(QUADREL_MESSAGE(ECM_COMPUTE_VISIBLE_RECT), kPlaneSubCodes, kUnknown, Engine,
          VisibleRectMessage),
    ByCmd(QUADREL_MESSAGE(ECM_RESAMPLE), kResampleSubCodes, kUnknown, Engine, ResampleMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_FILTER_VOLUME), Engine, FilterVolumeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_FREE_CARTESIAN_VOLUME), Engine, FreeCartesianVolumeMessage),
    ByCmd(QUADREL_MESSAGE(ECM_ROTATE_OBLIQUE), kAxisSubCodes, kUnknown, Engine,
          RotateObliqueMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_VCT_MODE), kVctSubCodes, kUnknown, Engine, SetVctModeMessage),
    // Measurement scene, 0x10000 to 0x20004
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_CREATE), Nothing, CreateScene3D),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SELECT_ALGORITHM), Scene, SceneSelectAlgorithmMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_RUN_ALGORITHM), Scene, SceneSetupMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_ALLOW_SOURCE_IMAGE), Scene, SceneEnableRunMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_SOURCE_IMAGE), Scene, SceneRunAtAngleMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_COMPUTE_CONTOURS), Scene, SceneBuildModelMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_START_EDITING), Scene, SceneStartEditingMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_CONTOUR_VALUE), Scene, SceneContourValueMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_APPLY_EDIT), Scene, SceneApplyEditMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_UPDATE_EDIT), Scene, SceneFinishEditMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_STOP_EDITING), Scene, SceneStopEditingMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_EXPORT_CONTOUR), Scene, SceneSectionMessage),
    WithMissingAnswer(
        AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_MEASURE_KIND), Scene, SceneMeasureSetMessage), ERR_OK),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_SURFACE_COLOUR), Scene, SceneSurfaceColourMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_DESTROY), Nothing, DestroyScene3D),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_ROTATE), Scene, SceneRotateMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_MOVE_MODEL), Scene, SceneMoveModelMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_ZOOM), Scene, SceneZoomMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_CREATE_OFFSCREEN_VIEW), Scene, SceneOffscreenViewMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_GET_MEASUREMENT), Nothing, SceneMeasurementMessage),
    WithMissingAnswer(
        AnyCmd(QUADREL_MESSAGE(ECM_SCENE_RECOMPUTE_RESULT), Scene, SceneUpdateResultsMessage),
        ERR_OK),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_RESET_ALL), Scene, SceneResetAllMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_DISPLAY_MODE), Scene, SceneDisplayModeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SHIFT_VIEW), Scene, SceneShiftViewMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_APPLY_VIEW_ROTATION), Scene, SceneViewPresetMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_REBUILD_LISTS), Scene, SceneRebuildListsMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_UPLOAD_SLICE_IMAGE), Scene, SceneUploadSliceMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_IMAGE_REGION), Scene, SceneImageRegionMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_NO_OPERATION), Scene, SceneNoOperationMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_GET_CONTOUR_POINTS), Scene, SceneProfileRangeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_EXPORT_MODEL), Scene, SceneBuildProfileMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_GET_CONTOUR_DATA), Scene, SceneReadProfileMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_RENDER_KIND), Scene, SceneRenderKindMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_SET_DISPLAY_OPTION), Scene, SceneBaseZoomMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_ADD_RESULT), Scene, SceneExportContourMessage),
    // The engine's OpenGL scene, box extraction, second-engine load, presets
    ByCmd(QUADREL_MESSAGE(ECM_GL_CREATE_CONTEXT), kGlContextSubCodes, kUnknown, Engine,
          GlCreateContextMessage),
    ByCmd(QUADREL_MESSAGE(ECM_GL_SET_PROJECTION), kAxisSubCodes, kUnknown, Engine,
          GlSetProjectionMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GL_RESIZE_OFFSCREEN), Engine, GlResizeOffscreenMessage),
    ByCmd(QUADREL_MESSAGE(ECM_GL_UPLOAD_PLANE_TEXTURE), kAxisSubCodes, kUnknown, Engine,
          GlUploadPlaneTextureMessage),
    ByCmd(QUADREL_MESSAGE(ECM_GL_ROTATE), kAxisSubCodes, kUnknown, Engine, GlRotateMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GL_SCALE), Engine, GlScaleMessage),
    ByCmd(QUADREL_MESSAGE(ECM_GL_SET_AXIS_OFFSET), kAxisSubCodes, kUnknown, Engine,
          GlSetAxisOffsetMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GL_RELEASE_SCENE), Engine, ReleaseGlSceneMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_EXTRACT_BOX_VOLUMES), Engine, ExtractBoxVolumesMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SECOND_ENGINE_LOAD), SecondEngine, SecondEngineLoadMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GET_VIEW_STATE), Engine, GetViewStateMessage),
    ByCmd(QUADREL_MESSAGE(ECM_APPLY_PRESET), kPresetSubCodes, kBadIndex, Engine,
          ApplyPresetMessage),
    ByCmd(QUADREL_MESSAGE(ECM_VIEW_STATE), kViewStateSubCodes, kNothingDone, Engine,
          ViewStateMessage),
    // View, orientation and oblique contour, 0x100000 to 0x300000
    WithFailureCode(ByCmd(QUADREL_MESSAGE(ECM_IMPORT_VOLUME), kImportSubCodes, kUnknown, Engine,
                          ImportVolumeMessage),
                    ERR_LOAD_FAILED),
    ByCmd(QUADREL_MESSAGE(ECM_FRAME_BLEND), kBlendSubCodes, kUnknown, Engine, FrameBlendMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GET_MM_PER_PIXEL), Engine, GetMmPerPixelMessage),
    ByCmd(QUADREL_MESSAGE(ECM_GET_VISIBLE_SLICE_RANGE), kAxisSubCodes, kUnknown, Engine,
          VisibleSliceRangeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SCENE_CONTOUR_SLICES), Nothing, SceneContourSlicesMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SECOND_ENGINE_LOAD_FULL), SecondEngine,
           SecondEngineLoadFullMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_RESET_VIEW), Engine, ResetViewMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_ORIENTATION_RENDER), Engine, OrientationRenderMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_SELECT_PLANE), kSelectPlaneSubCodes, kBadIndex, Engine,
          SelectPlaneMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_ORIENTATION_ROTATE), Engine, OrientationRotateMessage),
    ByCmd(QUADREL_MESSAGE(ECM_ORIENTATION_ROTATE_AXIS), kAxisSubCodes, kNothingDone, Engine,
          OrientationRotateAxisMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_OH_EXIT), Engine, OrientationExitMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_ORIENTATION_TRANSLATE), Engine, OrientationTranslateMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_ORIENTATION_SET_SIZE), Engine, OrientationSizeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GET_VOXEL_SIZE_MM), Engine, GetVoxelSizeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GET_REF_SIZE_MM), Engine, GetRefSizeMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_REF_SIZE_MM), Engine, SetRefSizeMessage),
    ByCmd(QUADREL_MESSAGE(ECM_GET_LAST_SLICE), kAxisSubCodes, kNothingDone, Engine,
          GetLastSliceMessage),
    ByCmd(QUADREL_MESSAGE(ECM_OBLIQUE_CONTOUR), kContourSubCodes, kNothingDone, Engine,
          ObliqueContourMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_OBLIQUE_CONTOUR_CLEAR), Engine, ClearContourMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GET_OBLIQUE_MARKER_POS), Engine, ContourRangeMessage),
    ByCmd(QUADREL_MESSAGE(ECM_SET_OBLIQUE_OFFSET), kOffsetSubCodes, kNothingDone, Engine,
          ContourOffsetMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_OBLIQUE_CONTOUR_4SAVE), Engine, SetContourRecordsMessage),
    ByCmd(QUADREL_MESSAGE(ECM_GET_OBLIQUE_CONTOUR_4LOAD), kContourLoadSubCodes, kNothingDone,
          Engine, GetContourRecordsMessage),
    ByCmd(QUADREL_MESSAGE(ECM_UPDATE_TRANSFORM), kPlaneSubCodes, kNothingDone, Engine,
          UpdateTransformMessage),
    ByCmd(QUADREL_MESSAGE(ECM_MOVE_PLANE), kAxisSubCodes, kNothingDone, Engine, MovePlaneMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GET_VIEW_VECTORS), Engine, GetViewVectorsMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_VIEW_VECTORS), Engine, SetViewVectorsMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_INVERT), Engine, SetInvertMessage),
    ByCmd(QUADREL_MESSAGE(ECM_CAMERA_STATE), kCameraSubCodes, kNothingDone, Engine,
          CameraStateMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_SET_PARAM_BLOCK), Engine, SetParamBlockMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_GET_PARAM_BLOCK), Engine, GetParamBlockMessage),
    AnyCmd(QUADREL_MESSAGE(ECM_CSI_MODE), Engine, SlabModeMessage),
}};

#undef QUADREL_MESSAGE

// Looks for a neighbouring pair that does not rise. Equal neighbours count as a fault too: 3, 5, 5
// fails at the second pair. A list with no entry or one entry has no pair and passes, which rows
// built by AnyCmd without sub-codes rely on.
constexpr bool IsSortedList(std::span<const uint32_t> codes)
{
    return std::adjacent_find(codes.begin(), codes.end(),
                              [](uint32_t a, uint32_t b) { return a >= b; }) == codes.end();
}

// Rows stand in strictly rising number order (the order callers list them
// in), and sub-code lists likewise for their binary search.
constexpr bool IsWellFormed(const std::array<CatalogueRow, QUADREL_MESSAGE_COUNT>& rows)
{
    for (size_t index = 0; index < rows.size(); ++index) {
        const CatalogueRow& row = rows[index];
        // Equal numbers are refused as well as falling ones. Two rows with one number would share
        // a slot under any multiplier, so the search below could not succeed.
        if (index > 0 && rows[index - 1].Message >= row.Message) {
            return false;
        }
        if (!IsSortedList(row.SubCodes) || !IsSortedList(row.IdleSubCodes)) {
            return false;
        }
    }
    return true;
}

// Stops the build when a row or sub-code is out of place, so no check is needed at run time. It
// also catches two or more rows missing against QUADREL_MESSAGE_COUNT, as the array then ends in
// default rows with equal numbers.
static_assert(IsWellFormed(kCatalogue), "catalogue rows and sub-codes must be sorted");

// A message number finds its row in one step: a multiplicative hash of the
// number picks a slot of kSlots, which holds the row's index. The multiplier
// is searched for at compile time so that no two known numbers share a slot;
// an unknown number lands on an empty slot or on a row with another number.
constexpr int kSlotBits = 11;
// 2 to the power 11 gives 2048 slots of one byte each. Many more slots than rows makes a
// multiplier without collisions easier to find; fewer bits would save memory but lengthen the
// search or make it fail.
constexpr size_t kSlotCount = size_t{1} << kSlotBits;
// Marks a slot without a row. The assertion below allows at most 254 rows, so the highest index is
// 253 and cannot be mistaken for this mark.
constexpr uint8_t kEmptySlot = 0xFF;
static_assert(QUADREL_MESSAGE_COUNT < kEmptySlot, "row indexes must fit a slot byte");

// The product wraps at 32 bits, which unsigned arithmetic defines, and its top 11 bits become the
// slot, so the result lies between 0 and 2047 and needs no range check. With the multiplier
// 0x9E3779B9, message 1 goes to slot 1265; message 2 wraps to 0x3C6EF372 and goes to slot 483.
constexpr uint32_t SlotOf(uint32_t message, uint32_t multiplier)
{
    return (message * multiplier) >> (32 - kSlotBits);
}

// Tries one multiplier on the whole table and gives up at the first slot claimed twice. The lookup
// compares a single row and has no second place to look, so one collision is enough to reject the
// multiplier.
constexpr bool SpreadsApart(uint32_t multiplier)
{
    std::array<bool, kSlotCount> taken{};
    for (const CatalogueRow& row : kCatalogue) {
        const uint32_t slot = SlotOf(row.Message, multiplier);
        if (taken[slot]) {
            return false;
        }
        taken[slot] = true;
    }
    return true;
}

// Odd candidates from a linear congruential sequence, the first that spreads
// every number apart.
constexpr uint32_t FindMultiplier()
{
    // Limits the work the compiler does when no multiplier fits; the build then ends with the
    // assertion's message instead of an endless search.
    constexpr int kTries = 100000;
    uint32_t candidate = 0x9E3779B9u;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // Setting the lowest bit makes the multiplier odd. Multiplying by an odd number modulo 2
        // to the power 32 maps different inputs to different products, so a collision can arise
        // just from dropping the lower 21 bits. An even multiplier could merge two numbers before
        // the shift.
        if (SpreadsApart(candidate | 1u)) {
            return candidate | 1u;
        }
        // Advances the raw candidate, not its odd form, to keep the sequence intact. The factor
        // less one is divisible by four and the increment is odd, which gives the full period of 2
        // to the power 32, so no raw candidate returns within the tries.
        candidate = candidate * 1664525u + 1013904223u;
    }
    // Zero can stand for failure because a multiplier that was found is odd.
    return 0;
}

// Depends on the message numbers alone. Adding or changing one may pick another multiplier, so
// slot positions must not be stored or relied on elsewhere.
constexpr uint32_t kMultiplier = FindMultiplier();
static_assert(kMultiplier != 0, "no multiplier spreads the message numbers apart");

// Inverts the table: from row index to number becomes from slot to row index.
constexpr std::array<uint8_t, kSlotCount> MakeSlots()
{
    std::array<uint8_t, kSlotCount> slots{};
    for (uint8_t& slot : slots) {
        // The fill is needed because a zeroed slot would name row 0, and unused slots would then
        // point at ECM_CREATE_ENGINE.
        slot = kEmptySlot;
    }
    for (size_t index = 0; index < kCatalogue.size(); ++index) {
        // No entry is overwritten, since kMultiplier gives each row its own slot, and the index
        // fits a byte by the assertion on the row count.
        slots[SlotOf(kCatalogue[index].Message, kMultiplier)] = static_cast<uint8_t>(index);
    }
    return slots;
}

// Computed by the compiler, so lookups work before main and need no lock or start-up order.
constexpr std::array<uint8_t, kSlotCount> kSlots = MakeSlots();

}  // namespace

// The view covers a constant with static storage: it stays valid for the whole run, and its rows
// come in rising message order.
std::span<const CatalogueRow> CatalogueRows()
{
    return kCatalogue;
}

// Returns a pointer into the constant table, which the caller must not free, or null for an
// unknown number. The cost is the same for a known and an unknown number, however many rows there
// are.
const CatalogueRow* FindCatalogueRow(uint32_t message)
{
    const uint8_t index = kSlots[SlotOf(message, kMultiplier)];
    // The empty mark must be tested first: 255 as an index would read past the end of kCatalogue.
    // The number must be compared too, because the slot keeps just 11 bits of the product, so an
    // unknown number can land on a slot that belongs to another message.
    if (index == kEmptySlot || kCatalogue[index].Message != message) {
        return nullptr;
    }
    return &kCatalogue[index];
}

}  // namespace quadrel
