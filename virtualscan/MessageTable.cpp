/*
 * Holds one constant table that pairs message numbers with their handlers, the commands some of
 * them accept and the answer for a command outside that list. Row, Chosen and Ending build the
 * entries at compile time. They must stand in ascending order of number, because FindMessage
 * searches by halving the table. Nothing here calls a handler: the caller gets the row and acts on
 * it.
 */
#include "virtualscan/MessageTable.h"

#include <algorithm>

#include "virtualscan/ImageMessages.h"
#include "virtualscan/LaterMessages.h"
#include "virtualscan/MultiSliceMessages.h"
#include "virtualscan/ObliqueMessages.h"
#include "virtualscan/OhMessages.h"
#include "virtualscan/SetupMessages.h"

namespace sweepcast {

namespace {

// Carries no command list, so a handler that depends on Cmd has to check it itself, as Execute and
// GetImage do with ERR_BAD_INDEX.
constexpr MessageRow Row(uint32_t number, MessageHandler handler)
{
    return MessageRow{number, handler, {}, 0, ERR_OK, false};
}

// A message whose command is checked at the entry.
template <typename... Commands>
constexpr MessageRow Chosen(uint32_t number, MessageHandler handler, int32_t unknownAnswer,
                            Commands... commands)
{
    // The count comes from the argument pack, so it cannot drift from the list: ICC_VCT_CUBE and
    // ICC_VCT_CROSS give 2. The longest lists, the six VCT faces, set how many commands a
    // MessageRow has to hold.
    return MessageRow{number, handler, {commands...}, sizeof...(commands), unknownAnswer, false};
}

// Differs from Row in the last flag alone. The exit and release messages of the whole virtual scan
// carry it; the exits of single views, such as ICM_EXIT_MSV and ICM_OBLIQUE_EXIT, are plain rows.
constexpr MessageRow Ending(uint32_t number, MessageHandler handler)
{
    return MessageRow{number, handler, {}, 0, ERR_OK, true};
}

// Two names for one value, so the answer of the VCT rows or of the SWR rows can change without
// touching the other group.
constexpr int32_t kVctBad = ERR_BAD_INDEX;
constexpr int32_t kSwrBad = ERR_BAD_INDEX;

// A row added or removed needs kMessageCount changed with it. The answer to an unlisted command
// differs by group: ERR_OK for the angle table, volume, info and contour-load rows,
// ERR_UNKNOWN_MESSAGE for the oblique mouse-down and offset rows, ERR_BAD_INDEX for VCT and SWR.
// Several numbers may share a handler, as ICM_VCT_INIT and ICM_VCT_RESIZE share VctSize.
constexpr std::array<MessageRow, kMessageCount> kRows = {{
    Row(ICM_CREATE_VIRTUALSCAN, CreateVirtualScan),
    Row(ICM_INIT_VIRTUALSCAN, InitVirtualScan),
    Row(ICM_SET_VSCAN_MODE, SetVscanMode),
    Row(ICM_SET_SCAN_INFO, SetScanInfo),
    Row(ICM_SET_USER_INFO, SetUserInfo),
    Row(ICM_SET_USER2_INFO, SetUser2Info),
    Chosen(ICM_SET_ANGLE_TABLE, SetAngleTable, ERR_OK, ICC_ANGLE_TABLE_FIRST, ICC_ANGLE_TABLE_SECOND),
    Chosen(ICM_SET_VOLUME, SetVolume, ERR_OK, ICC_VOLUME_DATA, ICC_VOLUME_DATA2, ICC_VOLUME_SLICES),
    Chosen(ICM_GET_INFO, GetInfo, ERR_OK, ICC_SCAN_INFO, ICC_USER_INFO, ICC_USER2_INFO,
           ICC_VOLUME_POINTER),
    Row(ICM_EXECUTE, Execute),
    Row(ICM_GET_IMAGE, GetImage),
    Row(ICM_FILE_SAVE, FileSave),
    Row(ICM_FILE_LOAD, FileLoad),
    Ending(ICM_EXIT_VIRTUALSCAN, ExitVirtualScan),
    Ending(ICM_RELEASE_VIRTUALSCAN, ReleaseVirtualScan),
    Row(ICM_CSI_MODE, CsiMode),
    Row(ICM_INIT_MSV, InitMsv),
    Row(ICM_SET_DISPLAY_SIZE, SetDisplaySize),
    Row(ICM_GET_REF_SIZE_MM, GetRefSizeMm),
    Row(ICM_SET_REF_SIZE_MM, SetRefSizeMm),
    Row(ICM_GET_PLANE_SIZE, GetPlaneSize),
    Row(ICM_SET_LAYOUT_SIZE, SetLayoutSize),
    Row(ICM_SET_SELECT_PLANE, SetSelectPlane),
    Row(ICM_SET_POST_PROCESSING, SetPostProcessing),
    Row(ICM_SLICE_CONTROL, SliceControl),
    Row(ICM_GET_CUR_POSITION, GetCurPosition),
    Row(ICM_SET_CUR_POSITION, SetCurPosition),
    Row(ICM_SET_MAGNIFICATION, SetMagnification),
    Row(ICM_SLICE_ROTATION, SliceRotation),
    Row(ICM_SLICE_ORIENTATION, SliceOrientation),
    Row(ICM_SLICE_TRANSLATION, SliceTranslation),
    Row(ICM_LOAD_GEOMETRY, LoadGeometry),
    Row(ICM_EXIT_MSV, ExitMsv),
    Row(ICM_GET_MM_PER_PIXEL, GetMmPerPixel),
    Row(ICM_CAMERA_STATE, CameraStateMessage),
    Chosen(ICM_VCT_INIT, VctSize, kVctBad, ICC_VCT_CUBE, ICC_VCT_CROSS),
    Row(ICM_VCT_EXIT, NothingToEnd),
    Row(ICM_VCT_RESIZE, VctSize),
    Chosen(ICM_VCT_ROTATION, MissingView, kVctBad, ICC_VCT_AXIS_X, ICC_VCT_AXIS_Y, ICC_VCT_AXIS_Z),
    Row(ICM_VCT_MAGNIFICATION, VctMagnification),
    Chosen(ICM_VCT_MOVE_CROSS, MissingView, kVctBad, ICC_VCT_PLANE_1, ICC_VCT_PLANE_2,
           ICC_VCT_PLANE_3),
    Chosen(ICM_VCT_MOVE_CUBE, MissingView, kVctBad, ICC_VCT_FACE_1, ICC_VCT_FACE_2, ICC_VCT_FACE_3,
           ICC_VCT_FACE_4, ICC_VCT_FACE_5, ICC_VCT_FACE_6),
    Chosen(ICM_VCT_BOUNDARY_STATE, MissingView, kVctBad, ICC_VCT_BOUNDARY_ON, ICC_VCT_BOUNDARY_OFF),
    Row(ICM_VCT_EXECUTE, MissingView),
    Row(ICM_GET_VCT_IMAGE, MissingView),
    Chosen(ICM_GET_SLICE_RANGE, MissingView, kVctBad, ICC_VCT_PLANE_1, ICC_VCT_PLANE_2,
           ICC_VCT_PLANE_3),
    Chosen(ICM_SET_VCT_PLANE_DIR, SetVctPlaneDir, kVctBad, ICC_VCT_FACE_1, ICC_VCT_FACE_2,
           ICC_VCT_FACE_3, ICC_VCT_FACE_4, ICC_VCT_FACE_5, ICC_VCT_FACE_6),
    Row(ICM_SET_VCT_COLOR_PALETTE, SetVctColorPalette),
    Row(ICM_OBLIQUE_INIT, ObliqueInit),
    Chosen(ICM_OBLIQUE_MOUSE_DOWN, ObliqueMouseDown, ERR_UNKNOWN_MESSAGE, ICC_OBLIQUE_STYLE_1,
           ICC_OBLIQUE_STYLE_2),
    Row(ICM_OBLIQUE_MOUSE_MOVE, ObliqueMouseMove),
    Row(ICM_OBLIQUE_MOUSE_UP, ObliqueMouseUp),
    Row(ICM_OBLIQUE_EXECUTE, ObliqueExecute),
    Row(ICM_GET_OBLIQUE_IMAGE, GetObliqueImage),
    Row(ICM_OBLIQUE_EXIT, ObliqueExit),
    Row(ICM_GET_OBLIQUE_MARKER_POS, GetObliqueMarkerPos),
    Chosen(ICM_SET_OBLIQUE_OFFSET, SetObliqueOffset, ERR_UNKNOWN_MESSAGE, ICC_OBLIQUE_OFFSET_1,
           ICC_OBLIQUE_OFFSET_2),
    Row(ICM_SET_OBLIQUE_LINE_CONTROL_XY, SetObliqueLineControlXY),
    Row(ICM_OBLIQUE_LINE_ROTATION, ObliqueLineRotation),
    Row(ICM_SET_OBLIQUE_CONTOUR_4SAVE, SetObliqueContour4Save),
    Chosen(ICM_GET_OBLIQUE_CONTOUR_4LOAD, GetObliqueContour4Load, ERR_OK,
           ICC_GET_OBLIQUE_CONTOUR_NUMBER, ICC_GET_OBLIQUE_CONTOUR_DATA),
    Row(ICM_OH_RENDER_INIT, OhRenderInit),
    Row(ICM_OH_EXECUTE, OhExecute),
    Row(ICM_GET_OH_IMAGE, GetOhImage),
    Row(ICM_OH_EXIT, OhExit),
    Row(ICM_SWR_INIT, MissingView),
    Row(ICM_SWR_EXECUTE, MissingView),
    Chosen(ICM_GET_SWR_IMAGE, MissingView, kSwrBad, ICC_SWR_IMAGE_1, ICC_SWR_IMAGE_2, ICC_SWR_IMAGE_3),
    Row(ICM_SWR_EXIT, NothingToEnd),
    Chosen(ICM_SWR_ROTATION, MissingView, kSwrBad, ICC_SWR_AXIS_X, ICC_SWR_AXIS_Y, ICC_SWR_AXIS_Z),
    Chosen(ICM_SWR_TRANSLATION, MissingView, kSwrBad, ICC_SWR_AXIS_X, ICC_SWR_AXIS_Y, ICC_SWR_AXIS_Z),
    Row(ICM_SWR_MAGNIFICATION, MissingView),
    Row(ICM_SWR_SET_PARAM, MissingView),
    Row(ICM_POSTPROC_QUERY, PostProcQuery),
    Row(ICM_POSTPROC_SET, PostProcSet),
}};

// Stops the build when a row is out of place, which would make the binary search miss numbers that
// are in the table. Equal neighbours count as sorted, and the search would then return the first
// of them, so each new row needs a number of its own.
static_assert(std::is_sorted(kRows.begin(), kRows.end(),
                             [](const MessageRow& a, const MessageRow& b) { return a.Number < b.Number; }),
              "the message table is sorted by number");

}  // namespace

// Returns null for a number without a row, so the caller must test the result before using it.
const MessageRow* FindMessage(uint32_t number)
{
    // Finds the first row whose number is not below the wanted one. With rows 10, 20 and 30, a
    // search for 20 stops at 20, but a search for 25 stops at 30, so the hit still has to be
    // compared.
    const auto found = std::lower_bound(
        kRows.begin(), kRows.end(), number,
        [](const MessageRow& row, uint32_t wanted) { return row.Number < wanted; });
    // The end test comes first: a number above the last row yields end, which must not be
    // dereferenced.
    if (found == kRows.end() || found->Number != number) {
        return nullptr;
    }
    // Points into the constant table, so it stays valid for the whole run and is not the caller's
    // to free.
    return &*found;
}

const std::array<MessageRow, kMessageCount>& MessageRows()
{
    // Gives the table itself, not a copy, for callers that walk the rows in number order.
    return kRows;
}

}  // namespace sweepcast
