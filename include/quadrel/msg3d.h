/*
 * Quadrel, the 3D engine library: its one exported entry, Msg3DPool, with the
 * request and reply records, every message number (ECM_), sub-code (ECC_) and
 * result code (ERR_), and the layouts of the blocks that cross the entry.
 *
 * Plain C (C11 or C++), LP64; usable from ctypes.
 *
 * Ownership: the caller owns both records and every buffer they point to. The
 * engine copies what a message hands it before the call returns (blocks,
 * angle tables, contour records, and the images of ECM_SET_SLICE_TABLE), so
 * the caller may free them at once, with one exception: the voxels of
 * ECM_SET_VOLUME, which the engine reads in place (ECM_GET_INFO
 * ECC_INFO_VOLUME_DATA.. hands the same address back). The caller keeps those
 * alive, at the header's size, until the engine lets them go: ECM_SET_VOLUME
 * of the same sub-code with other voxels, a successful ECM_FILE_LOAD or
 * ECM_FILE_CLEAR, ECM_IMPORT_VOLUME ECC_IMPORT_RELEASE, ECM_RELEASE_ENGINE, or
 * ECM_CREATE_ENGINE again. A null request or reply answers ERR_NULL_OBJECT and
 * touches nothing.
 *
 * Presets: before a handler runs the reply holds Result = 1, Aux = 1,
 * Param0..Param2 = 0; reply.Ptr keeps the caller's value (the address of the
 * caller's output buffer for messages that return data). A few messages write
 * a pointer into reply.Ptr itself: ECM_GET_INFO ECC_INFO_VOLUME_DATA..
 * ECC_INFO_TABLE and ECM_CAMERA_STATE ECC_CAMERA_GET.
 *
 * Sub-codes are whole 32-bit values: 0x10 and 0x110 are different sub-codes.
 * Names marked "(ours)" are this header's own names for sub-codes that
 * callers otherwise know only by their number.
 */
#ifndef QUADREL_MSG3D_H
#define QUADREL_MSG3D_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records ------------------------------------------------------------ */

typedef struct Msg3DRequest {
    uint32_t Msg;    /* message number (ECM_) */
    uint32_t Cmd;    /* sub-code (ECC_); some messages pass it on as a value */
    int32_t Param0;  /* messages taking a 16-bit value read its low 16 bits, signed */
    int32_t Param1;
    int32_t Param2;
    void* Ptr;       /* caller data: path, block to copy in, double, record */
} Msg3DRequest;

typedef struct Msg3DReply {
    uint32_t Result; /* result code (ERR_); also the entry's return value */
    uint32_t Aux;    /* always 1 */
    int32_t Param0;  /* output words of some messages; preset 0 */
    int32_t Param1;
    int32_t Param2;
    void* Ptr;       /* caller's output buffer; a few messages replace the word */
} Msg3DReply;

/* One entry of the slice table and of the four picture tables. In the slice
 * table, StoredLength != UnpackedLength means Data is an LZO1X stream that
 * unpacks to UnpackedLength bytes. Lengths are whole numbers held as doubles. */
typedef struct PackedBlock {
    double StoredLength;
    double UnpackedLength;
    uint8_t* Data;
} PackedBlock;

#ifdef __cplusplus
static_assert(sizeof(Msg3DRequest) == 32, "Msg3DRequest is 32 bytes");
static_assert(sizeof(Msg3DReply) == 32, "Msg3DReply is 32 bytes");
static_assert(sizeof(PackedBlock) == 24, "PackedBlock is 24 bytes");
static_assert(offsetof(Msg3DRequest, Ptr) == 24, "request Ptr at offset 24");
static_assert(offsetof(Msg3DReply, Ptr) == 24, "reply Ptr at offset 24");
#else
_Static_assert(sizeof(Msg3DRequest) == 32, "Msg3DRequest is 32 bytes");
_Static_assert(sizeof(Msg3DReply) == 32, "Msg3DReply is 32 bytes");
_Static_assert(sizeof(PackedBlock) == 24, "PackedBlock is 24 bytes");
_Static_assert(offsetof(Msg3DRequest, Ptr) == 24, "request Ptr at offset 24");
_Static_assert(offsetof(Msg3DReply, Ptr) == 24, "reply Ptr at offset 24");
#endif

/* The library's only export. Returns reply->Result (ERR_NULL_OBJECT for a null
 * record). Never throws; not re-entrant: one call at a time, one thread. */
__attribute__((visibility("default"))) uint32_t Msg3DPool(Msg3DRequest* request,
                                                          Msg3DReply* reply);

/* ---- Result codes -------------------------------------------------------- */

#define ERR_OK 1u
#define ERR_UNKNOWN_MESSAGE 1101u    /* unknown message number or sub-code */
#define ERR_CANNOT_OPEN_FILE 1102u   /* a volume file cannot be opened */
#define ERR_LOAD_FAILED 1103u        /* a volume file failed to load */
#define ERR_WRITE_FAILED 1104u       /* writing the engine's volume file failed */
#define ERR_BAD_GEOMETRY_KIND 1105u  /* unknown grid flag in the information block */
#define ERR_UNKNOWN_GEOMETRY 1106u   /* the renderer factory meets an unknown geometry */
#define ERR_TOO_FEW_CONTOURS 1107u   /* too few key contours to build a measurement model */
#define ERR_NULL_OBJECT 1108u        /* missing object, buffer or pointer; out of memory */
#define ERR_BAD_INDEX 1109u          /* plane, kind, index, preset or mode out of range */
#define ERR_BAD_SIZE 1110u           /* a size below 1 */
#define ERR_OUT_OF_RANGE 1111u       /* a value out of range */
#define ERR_VECTOR_TOO_SHORT 1112u   /* a vector too short to normalise */
#define ERR_CREATE_FAILED 1113u      /* creating an object or a pixel format failed */
#define ERR_ALREADY_EXISTS 1114u     /* wrong state (e.g. the second engine exists) */
#define ERR_BAD_PARAMETER 1115u      /* a zero count, a value outside 20..400, an unknown kind */
#define ERR_SCENE_EXCEPTION 1118u    /* an exception was caught in a measurement-scene operation */
#define ERR_ZERO_DIVISOR 1119u       /* a zero divisor */
#define ERR_NO_SLICE_DATA 1120u      /* no slice data */
#define ERR_BAD_RENDER_MODE 1121u    /* unknown render mode or data code */
#define ERR_BAD_COLOR_SELECTOR 1122u /* unknown colour-render selector */
#define ERR_BAD_SCAN_MODE 1123u      /* unknown scan mode in a scanner file */
#define ERR_IO 1124u                 /* read, write or unpacking failure */
#define ERR_BAD_COUNT 1125u          /* bad point or record count */

/* ---- Message numbers and sub-codes -------------------------------------- */

/* Sub-codes shared by many messages: axis 0, 1, 2 and planes 70..73. */
#define ECC_AXIS_X 0x00u
#define ECC_AXIS_Y 0x10u
#define ECC_AXIS_Z 0x20u
#define ECC_PLANE_A 0x00u
#define ECC_PLANE_B 0x10u
#define ECC_PLANE_C 0x20u
#define ECC_PLANE_3D 0x30u

/* Set-up, render pass and images */
#define ECM_CREATE_ENGINE 0x0u
#define ECM_SET_SCAN_INFO 0x10u        /* Ptr: 16,384-byte ScanInfoBlock; one a load would
                                        * refuse is refused with the load's code and changes
                                        * nothing */
#define ECC_SCAN_INFO 0x00u            /* (ours) */
#define ECM_SET_VOLUME 0x30u           /* Ptr: voxels, read in place until let go (see
                                        * Ownership); the caller guarantees the voxel count
                                        * (offset 11144) of the header in place, or of the next
                                        * one set when none is; a later header of another count
                                        * is refused at the preparation (1110) */
#define ECC_VOLUME_DATA 0x00u
#define ECC_VOLUME_DATA2 0x10u
#define ECC_VOLUME_SLICES 0x20u
#define ECM_PREPARE_RENDER 0x40u
#define ECC_PREPARE_AFTER_LOAD 0x10u   /* (ours) reply P0: 1 after a file load; Result 1. Any other
                                        * sub-code reloads the volume and answers its status */
#define ECC_PREPARE_RELOAD 0x00u       /* (ours) one of the other sub-codes: P0 flags; answers the
                                        * preparation's status. Every preparation checks the
                                        * header's extents, stride and voxel count against the
                                        * voxels (1110: no renderer); a call that needs the
                                        * renderer then answers that code, not 1108 */
#define ECM_EXECUTE 0x50u
#define ECC_EXECUTE_ALL 0x00u
#define ECC_EXECUTE_A 0x10u
#define ECC_EXECUTE_B 0x20u
#define ECC_EXECUTE_C 0x30u
#define ECC_EXECUTE_VIEW 0x38u         /* (ours) engine 3D render without a second engine */
#define ECC_EXECUTE_SECOND_VIEW 0x40u  /* (ours) second engine's 3D render */
/* Sample-map renders (sampling kind 41, Param0 = 1; another Param0 renders the
   plain plane or the grey 3D view): ERR_ALREADY_EXISTS (1114) when the map was
   built for another plane size or render box (build it again with ECM_RESAMPLE);
   nothing is written then. */
#define ECC_EXECUTE_MAPPED_A 0x60u     /* (ours) */
#define ECC_EXECUTE_MAPPED_B 0x70u     /* (ours) */
#define ECC_EXECUTE_MAPPED_C 0x80u     /* (ours) */
#define ECC_EXECUTE_MAPPED_VIEW 0x90u  /* (ours) */
#define ECC_EXECUTE_GL_SCENE 0x100u    /* (ours) */
#define ECC_EXECUTE_SCENE_MODEL 0x101u /* (ours) */
#define ECC_EXECUTE_A_UPDATE 0x110u    /* (ours) plane A with flag 1, then the view transform */
#define ECC_EXECUTE_B_UPDATE 0x120u    /* (ours) */
#define ECC_EXECUTE_C_UPDATE 0x130u    /* (ours) */
#define ECC_EXECUTE_MASKED_VIEW 0x140u /* (ours) */
#define ECC_EXECUTE_ORIENTATION 0x150u
#define ECC_EXECUTE_CUT_A 0x160u
#define ECC_EXECUTE_CUT_B 0x170u
#define ECC_EXECUTE_CUT_C 0x180u
#define ECM_GET_IMAGE 0x60u            /* image into reply.Ptr, width x height bytes of the clamped size */
#define ECC_IMAGE_A 0x00u              /* image 70, at most 600 x 600 bytes */
#define ECC_COLOR_IMAGE_A 0x01u        /* image 76, at most 600 x 600 bytes */
#define ECC_IMAGE_B 0x10u              /* image 71, at most 600 x 600 bytes */
#define ECC_COLOR_IMAGE_B 0x11u        /* image 77, at most 600 x 600 bytes */
#define ECC_IMAGE_C 0x20u              /* image 72, at most 600 x 600 bytes */
#define ECC_COLOR_IMAGE_C 0x21u        /* image 78, at most 600 x 600 bytes */
#define ECC_IMAGE_3D 0x30u             /* image 73, at most 200 x 200 bytes */
#define ECC_IMAGE_3D_2 0x31u           /* image 79, at most 200 x 200 bytes */
#define ECC_IMAGE_3D_3 0x32u           /* image 80, at most 200 x 200 bytes */
#define ECC_IMAGE_NONE 0x40u           /* (ours) known, does nothing */
#define ECC_IMAGE_GL_SCENE 0x50u       /* 24-bit image of the GL scene */
#define ECC_IMAGE_ORIENTATION 0x60u    /* 576 x 576 x 3 bytes, BGR, bottom-up */
#define ECC_IMAGE_EXTRA_1 0x70u        /* image 75, at most 600 x 600 bytes */
#define ECC_IMAGE_EXTRA_2 0x80u        /* image 81, at most 600 x 600 bytes */
#define ECC_IMAGE_SCENE 0x10070u       /* (ours) measurement scene's 24-bit image */
#define ECM_RELEASE_ENGINE 0x70u

/* Second engine, view sizes and setters */
#define ECM_SECOND_ENGINE 0x1000u
#define ECC_ENGINE2_DESTROY 0x00u      /* without a second engine: 1, nothing changes */
#define ECC_ENGINE2_CREATE 0x10u
#define ECM_SET_VIEW_SIZE 0x1010u      /* ECC_PLANE_A..ECC_PLANE_3D; P0 width, P1 height */
#define ECC_VIEW_SIZE_NONE 0x40u       /* (ours) known, does nothing */
#define ECM_SET_RENDER_MODE 0x2010u
#define ECM_GET_CROP_BOX 0x2030u       /* ECC_AXIS_X..Z: first corner; ECC_EXTENT_X..Z: extent */
#define ECC_EXTENT_X 0x30u             /* (ours) */
#define ECC_EXTENT_Y 0x40u             /* (ours) */
#define ECC_EXTENT_Z 0x50u             /* (ours) */
#define ECM_SET_CROP_START 0x2040u
#define ECM_SET_CROP_END 0x2050u
#define ECM_SET_VIEW_ANGLE 0x2060u
#define ECM_SET_MAGNIFICATION 0x2070u
#define ECM_TRANSLATE_VIEW 0x2080u
#define ECM_SET_GRAY_WINDOW 0x2090u
#define ECM_NO_OPERATION 0x2100u
#define ECM_SET_IMAGE_MIX 0x2110u
#define ECM_SET_GAMMA 0x2120u
#define ECM_SET_THRESHOLDS 0x2130u

/* Volume files (Ptr: zero-terminated 8-bit path) */
#define ECM_FILE_SAVE 0x3000u
#define ECM_FILE_RESERVED_1 0x3010u
#define ECM_FILE_LOAD 0x3020u
#define ECM_FILE_RESERVED_2 0x3030u
#define ECM_FILE_CLEAR 0x3040u
#define ECM_FILE_EXPORT 0x3050u

/* Information blocks */
#define ECM_GET_INFO 0x4010u
#define ECC_INFO_SCAN 0x00u            /* 16,384 bytes into reply.Ptr */
#define ECC_INFO_USER 0x20u            /* 8,192 bytes into reply.Ptr */
#define ECC_INFO_USER2 0x21u           /* 8,192 bytes into reply.Ptr */
#define ECC_INFO_VOLUME_DATA 0x30u     /* reply.Ptr := voxel buffer 1 */
#define ECC_INFO_VOLUME_DATA2 0x31u    /* reply.Ptr := voxel buffer 2 */
#define ECC_INFO_VOLUME_SLICES 0x32u   /* reply.Ptr := voxel buffer 3 */
#define ECC_INFO_TABLE 0x40u           /* reply.Ptr := the document's PackedBlock[256] */
#define ECC_INFO_ANGLE_TABLE_1 0x50u   /* line-angle table (count at offset 472) */
#define ECC_INFO_ANGLE_TABLE_2 0x60u   /* frame-angle table (count at offset 464) */
#define ECM_SET_USER2_INFO 0x4014u
#define ECM_SET_USER_INFO 0x4015u
#define ECM_SET_SLICE_TABLE 0x4016u    /* Ptr: caller's PackedBlock entries (slice count of them);
                                        * each entry's StoredLength bytes are copied */
#define ECM_SET_ANGLE_TABLE 0x4017u    /* P0 count, Ptr: P0 doubles */
#define ECC_ANGLE_TABLE_FIRST 0x00u    /* line-angle table */
#define ECC_ANGLE_TABLE_SECOND 0x10u   /* frame-angle table */

/* Cut mask of the second engine */
#define ECM_CUT_ATTACH 0x4020u
#define ECM_CUT_INPUT 0x4030u
#define ECC_CUT_BEGIN 0x00u            /* (ours) */
#define ECC_CUT_TRACK 0x10u            /* (ours) */
#define ECC_CUT_END 0x20u              /* (ours) Ptr: null, or width x height uint16_t cells of the
                                          3D view at ECM_CUT_ATTACH that replace the mask */
#define ECM_CUT_SET_TOOL 0x4040u
#define ECM_CUT_GET_REDO_AVAILABLE 0x4050u
#define ECM_CUT_GET_UNDO_AVAILABLE 0x4060u
#define ECM_CUT_HISTORY 0x4070u
#define ECC_CUT_UNDO 0x00u             /* (ours) */
#define ECC_CUT_REDO 0x10u             /* (ours) */
#define ECC_CUT_SHOW_ORIGINAL 0x20u    /* (ours) */
#define ECM_CUT_SET_MODE 0x4080u
#define ECC_CUT_MODE_DEFAULT 0x00u     /* (ours) */
#define ECC_CUT_MODE_PERCENT 0x10u     /* (ours) */
#define ECC_CUT_MODE_APPLY 0x20u       /* (ours) */
#define ECM_CUT_FREE 0x4090u

/* Resampling, filtering and the engine's OpenGL scene */
#define ECM_COMPUTE_VISIBLE_RECT 0x5000u /* ECC_PLANE_A..ECC_PLANE_3D */
#define ECM_RESAMPLE 0x6000u           /* ECC_PLANE_A..C: flag 0 */
#define ECC_RESAMPLE_VOLUME 0x30u      /* (ours) */
#define ECC_RESAMPLE_BUILD_A 0x40u     /* (ours) flag 1 */
#define ECC_RESAMPLE_BUILD_B 0x50u     /* (ours) */
#define ECC_RESAMPLE_BUILD_C 0x60u     /* (ours) */
#define ECM_FILTER_VOLUME 0x6500u      /* Cmd: filter selector */
#define ECM_FREE_CARTESIAN_VOLUME 0x7000u
#define ECM_ROTATE_OBLIQUE 0x8000u
#define ECM_SET_VCT_MODE 0x9000u
#define ECC_VCT_CROSS 0x00u            /* (ours) mode 90 */
#define ECC_VCT_CUBE 0x10u             /* (ours) mode 91 */
#define ECM_GL_CREATE_CONTEXT 0x40000u
#define ECC_GL_WINDOW 0x00u
#define ECC_GL_DIB 0x10u
#define ECM_GL_SET_PROJECTION 0x41000u
#define ECM_GL_RESIZE_OFFSCREEN 0x41200u
#define ECM_GL_UPLOAD_PLANE_TEXTURE 0x42000u
#define ECM_GL_ROTATE 0x43000u
#define ECM_GL_SCALE 0x44000u
#define ECM_GL_SET_AXIS_OFFSET 0x45000u
#define ECM_GL_RELEASE_SCENE 0x46000u
#define ECM_EXTRACT_BOX_VOLUMES 0x47000u
#define ECM_SECOND_ENGINE_LOAD 0x48000u
#define ECM_GET_VIEW_STATE 0x49000u
#define ECM_APPLY_PRESET 0x50000u
#define ECC_PRESET_100 0x00u           /* (ours) presets 100..105 */
#define ECC_PRESET_101 0x10u           /* (ours) */
#define ECC_PRESET_102 0x20u           /* (ours) */
#define ECC_PRESET_103 0x30u           /* (ours) */
#define ECC_PRESET_104 0x40u           /* (ours) */
#define ECC_PRESET_105 0x50u           /* (ours) */
#define ECM_VIEW_STATE 0x60000u
#define ECC_VIEW_STATE_READ 0x00u
#define ECC_VIEW_STATE_RESTORE 0x10u

/* Measurement scene (every sub-code accepted) */
#define ECM_SCENE_CREATE 0x10000u
#define ECM_SCENE_SELECT_ALGORITHM 0x10010u
#define ECM_SCENE_RUN_ALGORITHM 0x10020u
#define ECM_SCENE_ALLOW_SOURCE_IMAGE 0x10030u
#define ECM_SCENE_SET_SOURCE_IMAGE 0x10040u
#define ECM_SCENE_COMPUTE_CONTOURS 0x10050u
#define ECM_SCENE_START_EDITING 0x10080u
#define ECM_SCENE_SET_CONTOUR_VALUE 0x10081u
#define ECM_SCENE_APPLY_EDIT 0x10082u
#define ECM_SCENE_UPDATE_EDIT 0x10083u
#define ECM_SCENE_STOP_EDITING 0x10084u
#define ECM_SCENE_EXPORT_CONTOUR 0x10090u
#define ECM_SCENE_SET_MEASURE_KIND 0x100a0u
#define ECM_SCENE_SET_SURFACE_COLOUR 0x100b0u
#define ECM_SCENE_DESTROY 0x100c0u
#define ECM_SCENE_ROTATE 0x100d0u
#define ECM_SCENE_MOVE_MODEL 0x100e0u
#define ECM_SCENE_SET_ZOOM 0x100f0u
#define ECM_SCENE_CREATE_OFFSCREEN_VIEW 0x10100u
#define ECM_SCENE_GET_MEASUREMENT 0x10200u
#define ECM_SCENE_RECOMPUTE_RESULT 0x10400u
#define ECM_SCENE_RESET_ALL 0x10500u
#define ECM_SCENE_SET_DISPLAY_MODE 0x10600u
#define ECM_SCENE_SHIFT_VIEW 0x10700u
#define ECM_SCENE_APPLY_VIEW_ROTATION 0x10800u
#define ECM_SCENE_REBUILD_LISTS 0x10900u
#define ECM_SCENE_UPLOAD_SLICE_IMAGE 0x10a00u
#define ECM_SCENE_SET_IMAGE_REGION 0x10b00u
#define ECM_SCENE_NO_OPERATION 0x10c00u
#define ECM_SCENE_GET_CONTOUR_POINTS 0x10d00u
#define ECM_SCENE_EXPORT_MODEL 0x10e00u
#define ECM_SCENE_GET_CONTOUR_DATA 0x10f00u
#define ECM_SCENE_SET_RENDER_KIND 0x11000u
#define ECM_SCENE_SET_DISPLAY_OPTION 0x1a000u
#define ECM_SCENE_ADD_RESULT 0x20004u
#define ECM_SCENE_CONTOUR_SLICES 0x113000u /* plane A 200 x 200 (else 1110); at most SCENE_SLICE_STACK_MAX_BYTES of slices (else 1111) */

/* View, orientation and oblique contour */
#define ECM_IMPORT_VOLUME 0x100000u
#define ECC_IMPORT_OPEN 0x00u          /* (ours) Ptr path */
#define ECC_IMPORT_HEADER 0x10u        /* (ours) five int32 into reply.Ptr */
#define ECC_IMPORT_SLICE 0x20u         /* (ours) P0 slice index, image into reply.Ptr */
#define ECC_IMPORT_RELEASE 0x30u       /* (ours) */
#define ECM_FRAME_BLEND 0x110000u
#define ECC_BLEND_SETUP 0x00u          /* (ours) */
#define ECC_BLEND_FRAME_INDEX 0x10u    /* (ours) */
#define ECC_BLEND_GREY 0x20u           /* (ours) */
#define ECC_BLEND_COLOR 0x21u          /* (ours) */
#define ECC_BLEND_RESET 0x30u          /* (ours) */
#define ECM_GET_MM_PER_PIXEL 0x111000u  /* double into reply.Ptr */
#define ECM_GET_VISIBLE_SLICE_RANGE 0x112000u
#define ECM_SECOND_ENGINE_LOAD_FULL 0x114000u
#define ECM_RESET_VIEW 0x115000u
#define ECM_ORIENTATION_RENDER 0x116000u
#define ECM_SET_SELECT_PLANE 0x117000u /* ECC_PLANE_A..ECC_PLANE_3D: 70..73 */
#define ECC_SELECT_PLANE_82 0x50u      /* (ours) plane code 82 */
#define ECC_SELECT_PLANE_83 0x51u      /* (ours) */
#define ECC_SELECT_PLANE_84 0x52u      /* (ours) */
#define ECC_SELECT_PLANE_85 0x53u      /* (ours) */
#define ECM_ORIENTATION_ROTATE 0x118000u
#define ECM_ORIENTATION_ROTATE_AXIS 0x119000u
#define ECM_OH_EXIT 0x120000u
#define ECM_ORIENTATION_TRANSLATE 0x121000u
#define ECM_ORIENTATION_SET_SIZE 0x122000u
#define ECM_GET_VOXEL_SIZE_MM 0x130000u
#define ECM_GET_REF_SIZE_MM 0x131000u
#define ECM_SET_REF_SIZE_MM 0x132000u
#define ECM_GET_LAST_SLICE 0x133000u
#define ECM_OBLIQUE_CONTOUR 0x140000u
#define ECC_CONTOUR_START 0x00u /* P0 x, P1 y, w(P2) CUT_LINE_STRAIGHT or CUT_LINE_FREEHAND */
#define ECC_CONTOUR_EXTEND 0x10u
#define ECC_CONTOUR_FINISH 0x20u
#define CUT_LINE_STRAIGHT 110
#define CUT_LINE_FREEHAND 111
#define ECM_OBLIQUE_CONTOUR_CLEAR 0x141000u
#define ECM_GET_OBLIQUE_MARKER_POS 0x142000u
#define ECM_SET_OBLIQUE_OFFSET 0x143000u
#define ECC_OFFSET_1 0x00u
#define ECC_OFFSET_2 0x10u
#define ECM_SET_OBLIQUE_CONTOUR_4SAVE 0x144000u /* P0 count, Ptr: P0 records of 16 bytes */
#define ECM_GET_OBLIQUE_CONTOUR_4LOAD 0x145000u
#define ECC_CONTOUR_NUMBER 0x00u
/* ECC_CONTOUR_DATA: P0 the buffer's capacity in records (below 1: no limit),
   Ptr the buffer; reply P0 the number of records copied. */
#define ECC_CONTOUR_DATA 0x10u
#define ECM_UPDATE_TRANSFORM 0x150000u
#define ECM_MOVE_PLANE 0x160000u
#define ECM_GET_VIEW_VECTORS 0x170000u
#define ECM_SET_VIEW_VECTORS 0x180000u
#define ECM_SET_INVERT 0x190000u
/* ECC_CAMERA_GET: reply P0 camera zoom percent, P1 and P2 the two camera
 * offsets (centre move x 100), reply.Ptr := the engine's camera record, valid
 * until the next engine message. ECC_CAMERA_CAPTURE: reply P0 zoom percent. */
#define ECM_CAMERA_STATE 0x200000u
#define ECC_CAMERA_GET 0x00u
#define ECC_CAMERA_CAPTURE 0x10u
#define ECM_SET_PARAM_BLOCK 0x210000u /* Ptr: PARAM_BLOCK_WORDS int32 (the engine rotation) */
#define ECM_GET_PARAM_BLOCK 0x220000u /* reply.Ptr: PARAM_BLOCK_WORDS int32 */
#define ECM_CSI_MODE 0x300000u

#define QUADREL_MESSAGE_COUNT 127

/* ---- Codes carried in parameters ---------------------------------------- */

#define PLANE_A 70
#define PLANE_B 71
#define PLANE_C 72
#define PLANE_3D 73
#define PLANE_VIEW_MAX_SIDE 600    /* planes 70..72: at most 600 x 600 pixels */
#define VIEW_3D_MAX_SIDE 200       /* view 73: at most 200 x 200 pixels */
#define IMAGE_FIRST 70             /* renderer image ids 70..81 */
#define IMAGE_LAST 81
#define ORIENTATION_IMAGE_SIDE 576 /* ECC_IMAGE_ORIENTATION: 576 x 576 x 3 bytes */
#define GL_SCENE_IMAGE_MAX_SIDE 576 /* ECC_IMAGE_GL_SCENE: at most 576 x 576 x 3 bytes */
#define PRESET_FIRST 100           /* orientation presets 100..105 */
#define PRESET_LAST 105
#define DATA_CODE_GREY 50
#define DATA_CODE_GREY_COLOR 51
#define DATA_CODE_GREY_SIGNED 52
#define SAMPLING_MAPPED_EACH 40
#define SAMPLING_PRECOMPUTED 41
#define VCT_MODE_CROSS 90
#define VCT_MODE_CUBE 91
#define SNAPSHOT_MODE_ALONE 80
#define SNAPSHOT_MODE_SECOND 81
#define VIEW3D_MODE_CAMERA_PENDING 112
#define VIEW3D_MODE_CAMERA_READ 113
#define VIEW3D_MODE_NORMAL 114
#define COLOR_SELECT_GREY 60
#define COLOR_SELECT_BOTH_1 61
#define COLOR_SELECT_BOTH_2 62
#define SAVE_MODE_VOLUME 30
#define SAVE_MODE_PICTURES 31
#define SAVE_MODE_SLICES 32
#define SAVE_MODE_ALL 33

/* ---- Blocks -------------------------------------------------------------- */

#define SCAN_INFO_BLOCK_BYTES 16384
#define USER_INFO_BLOCK_BYTES 8192
#define SLICE_TABLE_ENTRIES 256
#define PICTURE_TABLE_ENTRIES 361
#define CONTOUR_RECORD_BYTES 16
#define PARAM_BLOCK_WORDS 8

/* ScanInfoBlock: byte offsets of little-endian IEEE doubles. Counts and codes
 * are whole numbers held as doubles, truncated toward zero when read. */
#define INFO_FORMAT_MARKER 0
#define INFO_GRID_FLAG 8             /* 0.0 Cartesian, 1.0 acquisition grid */
#define INFO_GEOMETRY_CODE 16        /* 0..4 */
#define INFO_SAMPLING_KIND 24        /* 40 or 41 */
#define INFO_DATA_CODE 32            /* 50, 51, 52 */
#define INFO_SAVE_MODE 40            /* 30..33 */
#define INFO_SLICE_COUNT 48          /* 0..256 */
#define INFO_SLICE_VALUE 56
#define INFO_SLICE_ROWS 64
#define INFO_SLICE_ROW_BYTES 72
#define INFO_PICTURE_COUNT 80        /* 0..361 */
#define INFO_PICTURE_SET_KIND 88     /* 2: grey and colour pictures */
#define INFO_PICTURE_WIDTH 96
#define INFO_PICTURE_HEIGHT 104
#define INFO_PICTURE_VALUES 112      /* 5 doubles */
#define INFO_EXTENT_X 248            /* Cartesian extent in voxels */
#define INFO_EXTENT_Y 256
#define INFO_EXTENT_Z 264
#define INFO_FRAME_COUNT 464         /* entries of the frame-angle table */
#define INFO_LINE_COUNT 472          /* entries of the line-angle table */
#define INFO_SAMPLES_PER_LINE 480
#define INFO_VOXEL_SIZE 744          /* spacing value, millimetres */
#define INFO_SLICE_AREA_1 808        /* 2048 bytes */
#define INFO_SLICE_AREA_2 2856       /* 2048 bytes */
#define INFO_SLICE_BYTES 11104       /* voxel stride between slices */
#define INFO_VOXEL_COUNT 11144

/* UserInfoBlock: byte offsets of doubles */
#define USER_VALUE_LOW 160           /* value window, 0..255 */
#define USER_VALUE_HIGH 168
#define USER_CHECKED_VALUE 192       /* valid 20..250, else reset to 100 with 200 */
#define USER_CHECKED_VALUE_2 200
#define USER_SAVE_EXTRAS 312         /* 1.0: user2 block and contour records are saved */

/* The view saved into the user block (a save writes it, a scanner import
 * builds it) and restored at the first preparation after a load. A view is
 * stored when the marker is USER_SAVED_VIEW_FIRST_MARKER or more and the
 * record is usable: finite matrices, a finite non-zero quaternion and, for
 * markers USER_SAVED_FRAMES_FIRST_MARKER to USER_SAVED_FRAMES_LAST_MARKER,
 * finite frame vectors whose first three are not zero. */
#define USER_SAVED_ZOOM_PERCENT 240  /* not finite or not above 0: 100; else 25..400 */
#define USER_SAVED_PRESET_INDEX 256  /* 0..5: presets 103, 104, 100, 102, 105, 101 */
#define USER_SAVED_RESET_FLAG 272    /* non-zero: reset the view instead of restoring it */
#define USER_SAVED_VIEW_MARKER 368
#define USER_SAVED_MATRICES 472      /* four 4 x 4 row-major matrices, 128 bytes apart: A, B, C, 3D */
#define USER_SAVED_MATRIX_BYTES 128
#define USER_SAVED_QUATERNION 984    /* four doubles */
#define USER_SAVED_FRAMES 7024       /* five vectors of three doubles */
#define USER_SAVED_VIEW_FIRST_MARKER 130.0
#define USER_SAVED_FRAMES_FIRST_MARKER 170.0
#define USER_SAVED_FRAMES_LAST_MARKER 180.0
/* User2InfoBlock: the engine rotation record w, x, y, z (four doubles). */
#define USER2_ENGINE_ROTATION 2224

/* ---- Measurement scene blocks (ours) --------------------------------------
 * Positions are pixels of the source images; the model's contours lie about
 * the centre of the set-up block's reference box. Image buffers are 24-bit
 * BGR, bottom row first, at most SCENE_IMAGE_MAX_SIDE on a side. */

#define SCENE_IMAGE_MAX_SIDE 576     /* ECC_IMAGE_SCENE: at most 576 x 576 x 3 bytes */
#define SCENE_SOURCE_MAX_SIDE 4096   /* angle block: width and height 1..4096 */
#define SCENE_BOX_MAX 4096.0         /* reference box corners 0..4096 */
#define SCENE_CONTOURS 30            /* contour k lies at k x 6 degrees */
#define SCENE_POINTS_MAX 1000        /* points per contour: a multiple of 8, 8..1000 */
#define SCENE_DEFAULT_POINTS 40
#define SCENE_ZOOM_MIN 20            /* ECM_SCENE_SET_ZOOM percent 20..400, else 1115 */
#define SCENE_ZOOM_MAX 400
#define SCENE_SLICE_SIDE 200         /* ECM_SCENE_CONTOUR_SLICES: 200 x 200 byte slices */
#define SCENE_SLICE_BYTES 40000
/* ECM_SCENE_CONTOUR_SLICES draws at most this many bytes of slices, count x
 * SCENE_SLICE_BYTES: 200 slices, a model 200 pixels tall at zoom 100, about a
 * second of drawing and sampling at 1000 points per contour. A longer stack
 * answers 1111 before anything is drawn. */
#define SCENE_SLICE_STACK_MAX_BYTES (200u * SCENE_SLICE_BYTES)
#define SCENE_STATE_FIRST 161        /* measurement set states */
#define SCENE_STATE_SECOND 162
#define SCENE_STATE_BOTH 163
#define SCENE_STATE_NONE 164
#define SCENE_UPDATE_RESULTS 1025    /* ECM_SCENE_RECOMPUTE_RESULT Cmd that does work */
#define SCENE_PLANE_Z 145            /* ECM_SCENE_EXPORT_CONTOUR Cmd: section planes */
#define SCENE_PLANE_X 146            /*   through the centre, normal to z, x and y */
#define SCENE_PLANE_Y 147
#define SCENE_RENDER_ALL 4097        /* ECM_SCENE_SET_RENDER_KIND */
#define SCENE_RENDER_HALF 4098

/* ECM_SCENE_RUN_ALGORITHM Ptr. Counts are whole numbers held as doubles. */
typedef struct SceneSetupBlock {
    double KeyStep;      /* degrees between key contours: a multiple of 6 dividing 180 */
    double Points;       /* points per contour */
    double BoxX0;        /* reference box corners, image pixels */
    double BoxY0;
    double BoxX1;
    double BoxY1;
    int32_t Orientation1; /* orientation code pair, word 12 */
    int32_t Orientation2; /* word 13 */
} SceneSetupBlock;

/* ECM_SCENE_SET_SOURCE_IMAGE Ptr: the image is flipped upside down in place. */
typedef struct SceneAngleBlock {
    double Angle;        /* degrees; contour round(Angle / 6) */
    double Width;        /* 1..SCENE_SOURCE_MAX_SIDE */
    double Height;
    uint8_t* Image;      /* Width x Height bytes, or null (the algorithm runs without) */
} SceneAngleBlock;

/* ECM_SCENE_APPLY_EDIT Ptr: the edited key contour, in the layout the export
 * writes (x, y pairs of image pixels at the current zoom). */
typedef struct SceneEditRecord {
    double KeyIndex;     /* key contour 0..(180 / key step - 1) */
    double PointCount;   /* must equal the contour's points */
    double Points[2 * SCENE_POINTS_MAX];
} SceneEditRecord;

/* ECM_SCENE_UPDATE_EDIT Ptr. */
typedef struct SceneFinishRecord {
    double KeyIndex;
} SceneFinishRecord;

/* ECM_SCENE_SET_MEASURE_KIND Ptr. */
typedef struct SceneMeasureSet {
    int32_t State;       /* 161..164, else 1115 */
    int32_t Spare;       /* kept, never read */
    int32_t ValueA;      /* pixels the first set lies inside the contour */
    int32_t ValueB;      /* pixels the second set lies outside it */
} SceneMeasureSet;

/* ECM_SCENE_APPLY_EDIT and ECM_SCENE_ADD_RESULT reply.Ptr: one key contour. */
typedef struct SceneContourBlock {
    double Points[6000]; /* x, y pairs of image pixels at the current zoom */
    double Count;        /* points written */
} SceneContourBlock;

/* ECM_SCENE_EXPORT_CONTOUR reply.Ptr: the plane's section of the general,
 * first-result and second-result mesh, u, v pairs of image pixels (145: x, y;
 * 146: y, z; 147: x, z) ordered around the centre. */
typedef struct SceneSectionBlock {
    double Points[3][2000];
    double Counts[3];    /* points of each section, 0..1000 */
} SceneSectionBlock;

/* ECM_SCENE_GET_MEASUREMENT reply.Ptr: cubic millimetres. */
typedef struct SceneVolumeRecord {
    double General;
    double FirstResult;  /* 0 unless the first set is valid */
    double SecondResult; /* 0 unless the second set is valid */
    double SliceSpacing; /* millimetres between the summed sections */
} SceneVolumeRecord;

/* ECM_SCENE_GET_CONTOUR_POINTS reply.Ptr: the model's z range. */
typedef struct SceneProfileRange {
    double Low;
    double High;
} SceneProfileRange;

/* ECM_SCENE_EXPORT_MODEL Ptr. */
typedef struct SceneProfilePlane {
    int32_t PlaneCode;   /* SCENE_PLANE_Z..SCENE_PLANE_Y */
} SceneProfilePlane;

/* ECM_SCENE_EXPORT_MODEL and ECM_SCENE_GET_CONTOUR_DATA reply.Ptr: the
 * general mesh's section, at most 256 points spread evenly along it. */
typedef struct SceneProfile {
    double PlaneCode;
    double PointCount;
    double Low;          /* smallest and largest v of the points */
    double High;
    double Points[2 * 256];
} SceneProfile;

/* ECM_SCENE_SET_DISPLAY_MODE writes the three rotations into reply P0..P2;
 * ECM_SCENE_CONTOUR_SLICES reads the whole record. */
typedef struct SceneTransformRecord {
    int32_t RotationX;   /* whole degrees 0..359 about each axis */
    int32_t RotationY;
    int32_t RotationZ;
    int32_t ZoomPercent;
    int32_t Mode;        /* last display mode */
} SceneTransformRecord;

/* The slices of ECM_SCENE_CONTOUR_SLICES, along z about the centre. */
typedef struct SceneSliceRange {
    int32_t FirstSlice;  /* z of the first slice, model pixels */
    int32_t LastSlice;
    int32_t Width;       /* SCENE_SLICE_SIDE */
    int32_t Height;
    int32_t Count;
} SceneSliceRange;

#ifdef __cplusplus
#define QUADREL_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define QUADREL_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif
QUADREL_STATIC_ASSERT(sizeof(SceneSetupBlock) == 56, "set-up block: six doubles, two words");
QUADREL_STATIC_ASSERT(offsetof(SceneSetupBlock, Orientation1) == 48, "orientation at word 12");
QUADREL_STATIC_ASSERT(sizeof(SceneAngleBlock) == 32, "angle block: three doubles, a pointer");
QUADREL_STATIC_ASSERT(offsetof(SceneAngleBlock, Image) == 24, "image pointer at byte 24");
QUADREL_STATIC_ASSERT(sizeof(SceneEditRecord) == 8 * 2002, "edit record");
QUADREL_STATIC_ASSERT(sizeof(SceneMeasureSet) == 16, "measure set: four words");
QUADREL_STATIC_ASSERT(sizeof(SceneContourBlock) == 8 * 6001, "contour block: 6001 doubles");
QUADREL_STATIC_ASSERT(sizeof(SceneSectionBlock) == 8 * 6003, "section block: 6003 doubles");
QUADREL_STATIC_ASSERT(sizeof(SceneVolumeRecord) == 32, "volume record: 32 bytes");
QUADREL_STATIC_ASSERT(sizeof(SceneProfile) == 4128, "profile: 4128 bytes");
QUADREL_STATIC_ASSERT(sizeof(SceneTransformRecord) == 20, "transform record: five words");
QUADREL_STATIC_ASSERT(sizeof(SceneSliceRange) == 20, "slice range: five words");
QUADREL_STATIC_ASSERT(SCENE_SLICE_BYTES == SCENE_SLICE_SIDE * SCENE_SLICE_SIDE, "slice bytes");
#undef QUADREL_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* QUADREL_MSG3D_H */
