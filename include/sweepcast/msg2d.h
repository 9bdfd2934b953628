/*
 * Sweepcast, the virtual-scan library: its one exported entry, Msg2DPool, with
 * the request and reply records, every message number (ICM_), command (ICC_)
 * and post-processing kind (MI_POST_). The result codes are the engine's
 * (ERR_ in quadrel/msg3d.h): both entries answer with the same numbers.
 *
 * Plain C (C11 or C++), LP64; usable from ctypes.
 *
 * Ownership: the caller owns both records and every buffer they point to; the
 * library keeps no reference to any of them after the call returns, except the
 * VCT palette of ICM_SET_VCT_COLOR_PALETTE, which it keeps by reference, and
 * the voxels of ICM_SET_VOLUME, which the engine reads in place: the caller
 * keeps them alive, at the header's size, until ICM_SET_VOLUME of the same
 * command with other voxels, a successful ICM_FILE_LOAD,
 * ICM_RELEASE_VIRTUALSCAN, or ICM_CREATE_VIRTUALSCAN again.
 *
 * Presets: before a handler runs the reply holds Result = 1, Aux = 1,
 * Param0 = Param1 = 0; Param2, Param3 and Ptr keep the caller's values. For
 * messages that return data, reply.Ptr is the caller's output buffer; only
 * ICM_GET_INFO ICC_VOLUME_POINTER writes a pointer into reply.Ptr itself.
 * A message that needs a buffer answers ERR_NULL_OBJECT for a null one before
 * it sends anything to the engine. Every message but ICM_CREATE_VIRTUALSCAN
 * and ICM_INIT_VIRTUALSCAN answers ERR_NULL_OBJECT until one of them has run.
 *
 * Images are written row by row, bottom row first: 8-bit plane images of the
 * display size (at most 576 x 576 bytes) and 24-bit BGR images of
 * 576 x 576 x 3 bytes.
 *
 * Names marked "(ours)" are this header's own names for commands that
 * callers otherwise know only by their number.
 */
#ifndef SWEEPCAST_MSG2D_H
#define SWEEPCAST_MSG2D_H

#include <stddef.h>
#include <stdint.h>

#include "quadrel/msg3d.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records ------------------------------------------------------------ */

typedef struct Msg2DRequest {
    uint32_t Msg;   /* message number (ICM_) */
    int32_t Cmd;    /* command (ICC_, MI_POST_) or a plain value such as a plane */
    int32_t Param0;
    int32_t Param1;
    int32_t Param2;
    int32_t Param3;
    void* Ptr;      /* caller data: zero-terminated 8-bit path, double, block, points */
} Msg2DRequest;

typedef struct Msg2DReply {
    int32_t Result; /* result code (ERR_); also the entry's return value */
    int32_t Aux;    /* always 1 */
    int32_t Param0; /* result words; Param0 and Param1 preset 0 */
    int32_t Param1;
    int32_t Param2; /* not preset */
    int32_t Param3; /* not preset */
    void* Ptr;      /* caller's output buffer; ICC_VOLUME_POINTER replaces the word */
} Msg2DReply;

/* A point of the oblique contour, in display pixels. */
typedef struct ObliqueContourPoint {
    double x;
    double y;
} ObliqueContourPoint;

#ifdef __cplusplus
static_assert(sizeof(Msg2DRequest) == 32, "Msg2DRequest is 32 bytes");
static_assert(sizeof(Msg2DReply) == 32, "Msg2DReply is 32 bytes");
static_assert(sizeof(ObliqueContourPoint) == 16, "ObliqueContourPoint is 16 bytes");
static_assert(offsetof(Msg2DRequest, Ptr) == 24, "request Ptr at offset 24");
static_assert(offsetof(Msg2DReply, Ptr) == 24, "reply Ptr at offset 24");
#else
_Static_assert(sizeof(Msg2DRequest) == 32, "Msg2DRequest is 32 bytes");
_Static_assert(sizeof(Msg2DReply) == 32, "Msg2DReply is 32 bytes");
_Static_assert(sizeof(ObliqueContourPoint) == 16, "ObliqueContourPoint is 16 bytes");
_Static_assert(offsetof(Msg2DRequest, Ptr) == 24, "request Ptr at offset 24");
_Static_assert(offsetof(Msg2DReply, Ptr) == 24, "reply Ptr at offset 24");
#endif

/* The library's only export. Returns reply->Result. Not re-entrant: one call
 * at a time, from one thread. */
__attribute__((visibility("default"))) int32_t Msg2DPool(Msg2DRequest* request,
                                                         Msg2DReply* reply);

/* ---- Set-up, information and files (family 0x11) ------------------------ */

#define ICM_CREATE_VIRTUALSCAN 0x11000000u
#define ICM_INIT_VIRTUALSCAN 0x11000005u
#define ICM_SET_VSCAN_MODE 0x11000010u       /* P0 mode */
#define ICM_SET_SCAN_INFO 0x11000100u        /* Ptr: 16,384-byte block */
#define ICM_SET_USER_INFO 0x11000110u        /* Ptr: 8,192-byte block */
#define ICM_SET_USER2_INFO 0x11000111u       /* Ptr: 8,192-byte block */
#define ICM_SET_ANGLE_TABLE 0x11000120u      /* P0 count, Ptr doubles */
#define ICC_ANGLE_TABLE_FIRST 0x1100
#define ICC_ANGLE_TABLE_SECOND 0x1110
#define ICM_SET_VOLUME 0x11000130u           /* Ptr voxels, kept (see Ownership) */
#define ICC_VOLUME_DATA 0x1100
#define ICC_VOLUME_DATA2 0x1110
#define ICC_VOLUME_SLICES 0x1120
#define ICM_GET_INFO 0x11000140u
#define ICC_SCAN_INFO 0x1100                 /* 16,384 bytes into reply.Ptr */
#define ICC_USER_INFO 0x1110                 /* 8,192 bytes into reply.Ptr */
#define ICC_USER2_INFO 0x1111                /* 8,192 bytes into reply.Ptr */
#define ICC_VOLUME_POINTER 0x1120            /* reply.Ptr := the volume's voxels */
#define ICM_EXECUTE 0x11000200u
#define ICC_PLANE_A 0x1110
#define ICC_PLANE_B 0x1120
#define ICC_PLANE_C 0x1130
#define ICM_GET_IMAGE 0x11000300u            /* image into reply.Ptr, then post-processed */
#define ICC_IMAGE_A 0x1100
#define ICC_COLOR_IMAGE_A 0x1101
#define ICC_IMAGE_B 0x1110
#define ICC_COLOR_IMAGE_B 0x1111
#define ICC_IMAGE_C 0x1120
#define ICC_COLOR_IMAGE_C 0x1121
#define ICM_FILE_SAVE 0x11001000u            /* Ptr path; saved in SAVE_MODE_ALL */
#define ICM_FILE_LOAD 0x11001010u            /* Ptr path */
#define ICM_EXIT_VIRTUALSCAN 0x11010000u
#define ICM_RELEASE_VIRTUALSCAN 0x11100000u
#define ICM_CSI_MODE 0x11200000u             /* P0, P1, P2 */

/* ---- Multi-slice view and post-processing (family 0x12) ----------------- */

#define ICM_INIT_MSV 0x12000010u
#define ICM_SET_DISPLAY_SIZE 0x12000210u     /* P0 width, P1 height, each 1..576 */
#define SWEEPCAST_MAX_SIDE 576               /* largest display and OH side */
#define ICM_GET_REF_SIZE_MM 0x12000220u      /* the engine's double (two 32-bit words) into reply.Ptr */
#define ICM_SET_REF_SIZE_MM 0x12000230u      /* Ptr double, above 0 and finite */
#define ICM_GET_PLANE_SIZE 0x12000240u       /* Cmd plane 0..2; size into reply.Ptr */
#define ICM_SET_LAYOUT_SIZE 0x12000250u      /* P0 image count */
#define ICM_SET_SELECT_PLANE 0x12000260u     /* P0 plane 0..2 */
#define ICM_SET_POST_PROCESSING 0x12000270u  /* Cmd MI_POST_ kind; P0, P1, P2 */
#define MI_POST_NONE 0
#define MI_POST_INVERT 1
#define MI_POST_SHARPEN 2
#define MI_POST_THRESHOLD 3
#define MI_POST_GRADIENT_MASK 4
#define MI_POST_AUTOCONTRAST 5
#define MI_POST_CURVE 6
#define MI_POST_FLIPIMAGE_LR 7
#define MI_POST_FLIPIMAGE_TB 8
#define MI_POST_SPECKREST 9
#define ICM_SLICE_CONTROL 0x12000500u        /* P0 slice index */
#define ICM_GET_CUR_POSITION 0x12000510u     /* Cmd plane 0..2; position into reply.Ptr */
#define ICM_SET_CUR_POSITION 0x12000520u     /* Cmd plane 0..2; P0 position */
#define ICM_SET_MAGNIFICATION 0x12000600u    /* P0 percent */
#define ICM_SLICE_ROTATION 0x12000700u       /* P0 angle */
#define ICC_AXIS_X 0x1210
#define ICC_AXIS_Y 0x1220
#define ICC_AXIS_Z 0x1230
#define ICM_SLICE_ORIENTATION 0x12000710u    /* P0 orientation */
#define ICM_SLICE_TRANSLATION 0x12000720u    /* ICC_AXIS_X or ICC_AXIS_Y; P0 distance */
#define ICM_LOAD_GEOMETRY 0x12000900u        /* P0 */
#define ICM_EXIT_MSV 0x12100000u
#define ICM_GET_MM_PER_PIXEL 0x12100100u     /* double into reply.Ptr: millimetres x 1000 */
/* ICM_CAMERA_STATE: ICC_CAMERA_STATE_1 writes the engine's camera pointer into
 * reply.Ptr as a uintptr_t (8 bytes on LP64, not a 32-bit word);
 * ICC_CAMERA_STATE_2 writes the engine's camera word as an int32_t. Another
 * command answers ERR_UNKNOWN_MESSAGE. */
#define ICM_CAMERA_STATE 0x12100200u
#define ICC_CAMERA_STATE_1 0x1210            /* (ours) */
#define ICC_CAMERA_STATE_2 0x1220            /* (ours) */

/* ---- VCT (family 0x13) --------------------------------------------------- */

#define ICM_VCT_INIT 0x13000000u             /* P0 width, P1 height */
#define ICC_VCT_CUBE 0x1310
#define ICC_VCT_CROSS 0x1320
#define ICM_VCT_EXIT 0x13000100u
#define ICM_VCT_RESIZE 0x13000200u           /* P0 width, P1 height */
#define ICM_VCT_ROTATION 0x13000300u         /* P0 degrees */
#define ICC_VCT_AXIS_X 0x1310
#define ICC_VCT_AXIS_Y 0x1320
#define ICC_VCT_AXIS_Z 0x1330
#define ICM_VCT_MAGNIFICATION 0x13000400u    /* P0 percent */
#define ICM_VCT_MOVE_CROSS 0x13000500u       /* P1 offset */
#define ICC_VCT_PLANE_1 0x1310
#define ICC_VCT_PLANE_2 0x1320
#define ICC_VCT_PLANE_3 0x1330
#define ICM_VCT_MOVE_CUBE 0x13000600u        /* P1 offset */
#define ICC_VCT_FACE_1 0x1310
#define ICC_VCT_FACE_2 0x1320
#define ICC_VCT_FACE_3 0x1330
#define ICC_VCT_FACE_4 0x1340
#define ICC_VCT_FACE_5 0x1350
#define ICC_VCT_FACE_6 0x1360
#define ICM_VCT_BOUNDARY_STATE 0x13000700u
#define ICC_VCT_BOUNDARY_ON 0x1310
#define ICC_VCT_BOUNDARY_OFF 0x1320
#define ICM_VCT_EXECUTE 0x13000800u
#define ICM_GET_VCT_IMAGE 0x13000900u        /* 576 x 576 x 3 bytes into reply.Ptr */
#define ICM_GET_SLICE_RANGE 0x13001000u      /* ICC_VCT_PLANE_1..3; two words into reply.Ptr */
#define ICM_SET_VCT_PLANE_DIR 0x13001100u    /* ICC_VCT_FACE_1..6 */
#define ICM_SET_VCT_COLOR_PALETTE 0x13001200u /* P0 length 768, Ptr palette (kept) */

/* ---- Oblique slicing (family 0x14) --------------------------------------- */

#define ICM_OBLIQUE_INIT 0x14000000u
#define ICM_OBLIQUE_MOUSE_DOWN 0x14000100u   /* P0 x, P1 y */
#define ICC_OBLIQUE_STYLE_1 0x1410           /* line */
#define ICC_OBLIQUE_STYLE_2 0x1420           /* contour */
#define ICM_OBLIQUE_MOUSE_MOVE 0x14000110u   /* P0 x, P1 y */
#define ICM_OBLIQUE_MOUSE_UP 0x14000120u     /* P0 x, P1 y */
#define ICM_OBLIQUE_EXECUTE 0x14000130u   /* another command: ERR_BAD_INDEX, nothing sent */
#define ICC_OBLIQUE_EXECUTE_1 0x1410         /* (ours) */
#define ICC_OBLIQUE_EXECUTE_2 0x1420         /* (ours) */
#define ICC_OBLIQUE_EXECUTE_3 0x1430         /* (ours) */
#define ICM_GET_OBLIQUE_IMAGE 0x14000140u    /* image into reply.Ptr */
#define ICC_OBLIQUE_IMAGE_1 0x1410
#define ICC_OBLIQUE_IMAGE_2 0x1420
#define ICM_OBLIQUE_EXIT 0x14000150u
#define ICM_GET_OBLIQUE_MARKER_POS 0x14000160u
#define ICM_SET_OBLIQUE_OFFSET 0x14000170u   /* P0 step; reply P0..P3 end points */
#define ICC_OBLIQUE_OFFSET_1 0x1410          /* horizontal */
#define ICC_OBLIQUE_OFFSET_2 0x1420          /* vertical */
#define ICM_SET_OBLIQUE_LINE_CONTROL_XY 0x14000180u /* P0..P3 two points */
#define ICM_OBLIQUE_LINE_ROTATION 0x14000190u /* P0 angle; reply P0..P3 end points */
/* Points of the oblique messages are image pixels of the display size: x from
 * the left, y from the top edge of the displayed image; a point outside
 * 0..width-1, 0..height-1 answers ERR_OUT_OF_RANGE and is not sent. */
#define ICM_SET_OBLIQUE_CONTOUR_4SAVE 0x14000200u /* P0 count, Ptr ObliqueContourPoint; null Ptr: ERR_NULL_OBJECT */
/* ICM_GET_OBLIQUE_CONTOUR_4LOAD: ICC_GET_OBLIQUE_CONTOUR_NUMBER answers the
 * stored point count in reply.Param0. ICC_GET_OBLIQUE_CONTOUR_DATA takes the
 * capacity of the caller's buffer in request.Param0, in points
 * (ObliqueContourPoint, 16 bytes each): at most that many points are copied
 * into reply.Ptr and reply.Param0 holds the number copied. A capacity below 1
 * sets no limit: every stored point is copied. A null reply.Ptr answers
 * ERR_NULL_OBJECT with nothing copied. Another command does nothing and
 * answers 1. */
#define ICM_GET_OBLIQUE_CONTOUR_4LOAD 0x14000210u
#define ICC_GET_OBLIQUE_CONTOUR_NUMBER 0x1410 /* reply P0 count */
#define ICC_GET_OBLIQUE_CONTOUR_DATA 0x1420   /* P0 capacity; points into reply.Ptr, reply P0 copied */

/* ---- OH rendering (family 0x15) ------------------------------------------ */

#define ICM_OH_RENDER_INIT 0x15000000u       /* P0 width, P1 height, each 1..576 */
#define ICM_OH_EXECUTE 0x15000100u
#define ICM_GET_OH_IMAGE 0x15000200u         /* 576 x 576 x 3 bytes into reply.Ptr */
#define ICM_OH_EXIT 0x15000400u

/* ---- Software volume rendering (family 0x16) ----------------------------- */

#define ICM_SWR_INIT 0x16000000u             /* P0 data code */
#define ICM_SWR_EXECUTE 0x16000100u          /* P0 */
#define ICM_GET_SWR_IMAGE 0x16000200u        /* image into reply.Ptr */
#define ICC_SWR_IMAGE_1 0x1610
#define ICC_SWR_IMAGE_2 0x1620
#define ICC_SWR_IMAGE_3 0x1630
#define ICM_SWR_EXIT 0x16000300u
#define ICM_SWR_ROTATION 0x16000400u         /* P0 degrees */
#define ICC_SWR_AXIS_X 0x1610
#define ICC_SWR_AXIS_Y 0x1620
#define ICC_SWR_AXIS_Z 0x1630
#define ICM_SWR_TRANSLATION 0x16000500u      /* ICC_SWR_AXIS_X..Z; P0 distance */
#define ICM_SWR_MAGNIFICATION 0x16000600u    /* P0 percent */
#define ICM_SWR_SET_PARAM 0x16000700u        /* P0 */

/* ---- Post-processor queries (family 0x26) -------------------------------- */

#define ICM_POSTPROC_QUERY 0x26000000u       /* Ptr double */
#define ICM_POSTPROC_SET 0x26000100u         /* P0 (ignored) */

#ifdef __cplusplus
}
#endif

#endif /* SWEEPCAST_MSG2D_H */
