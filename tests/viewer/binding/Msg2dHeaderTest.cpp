// The virtual-scan library's message numbers: all 75, distinct, each in the
// family its top byte names.
#include <gtest/gtest.h>

#include <set>

#include "sweepcast/msg2d.h"

namespace {

// Checks the constants of the library's header without loading the library: the message numbers by
// family, count and uniqueness, and the post-processing kinds by their exact values.
TEST(Msg2dHeaderTest, SeventyFiveDistinctMessagesInSevenFamilies)
{
    // The list is kept by hand. A message added to the header is checked only once it is entered
    // here, and the two counts below must then grow with it.
    const uint32_t messages[] = {
        ICM_CREATE_VIRTUALSCAN,
        ICM_INIT_VIRTUALSCAN,
        ICM_SET_VSCAN_MODE,
        ICM_SET_SCAN_INFO,
        ICM_SET_USER_INFO,
        ICM_SET_USER2_INFO,
        ICM_SET_ANGLE_TABLE,
        ICM_SET_VOLUME,
        ICM_GET_INFO,
        ICM_EXECUTE,
        ICM_GET_IMAGE,
        ICM_FILE_SAVE,
        ICM_FILE_LOAD,
        ICM_EXIT_VIRTUALSCAN,
        ICM_RELEASE_VIRTUALSCAN,
        ICM_CSI_MODE,
        ICM_INIT_MSV,
        ICM_SET_DISPLAY_SIZE,
        ICM_GET_REF_SIZE_MM,
        ICM_SET_REF_SIZE_MM,
        ICM_GET_PLANE_SIZE,
        ICM_SET_LAYOUT_SIZE,
        ICM_SET_SELECT_PLANE,
        ICM_SET_POST_PROCESSING,
        ICM_SLICE_CONTROL,
        ICM_GET_CUR_POSITION,
        ICM_SET_CUR_POSITION,
        ICM_SET_MAGNIFICATION,
        ICM_SLICE_ROTATION,
        ICM_SLICE_ORIENTATION,
        ICM_SLICE_TRANSLATION,
        ICM_LOAD_GEOMETRY,
        ICM_EXIT_MSV,
        ICM_GET_MM_PER_PIXEL,
        ICM_CAMERA_STATE,
        ICM_VCT_INIT,
        ICM_VCT_EXIT,
        ICM_VCT_RESIZE,
        ICM_VCT_ROTATION,
        ICM_VCT_MAGNIFICATION,
        ICM_VCT_MOVE_CROSS,
        ICM_VCT_MOVE_CUBE,
        ICM_VCT_BOUNDARY_STATE,
        ICM_VCT_EXECUTE,
        ICM_GET_VCT_IMAGE,
        ICM_GET_SLICE_RANGE,
        ICM_SET_VCT_PLANE_DIR,
        ICM_SET_VCT_COLOR_PALETTE,
        ICM_OBLIQUE_INIT,
        ICM_OBLIQUE_MOUSE_DOWN,
        ICM_OBLIQUE_MOUSE_MOVE,
        ICM_OBLIQUE_MOUSE_UP,
        ICM_OBLIQUE_EXECUTE,
        ICM_GET_OBLIQUE_IMAGE,
        ICM_OBLIQUE_EXIT,
        ICM_GET_OBLIQUE_MARKER_POS,
        ICM_SET_OBLIQUE_OFFSET,
        ICM_SET_OBLIQUE_LINE_CONTROL_XY,
        ICM_OBLIQUE_LINE_ROTATION,
        ICM_SET_OBLIQUE_CONTOUR_4SAVE,
        ICM_GET_OBLIQUE_CONTOUR_4LOAD,
        ICM_OH_RENDER_INIT,
        ICM_OH_EXECUTE,
        ICM_GET_OH_IMAGE,
        ICM_OH_EXIT,
        ICM_SWR_INIT,
        ICM_SWR_EXECUTE,
        ICM_GET_SWR_IMAGE,
        ICM_SWR_EXIT,
        ICM_SWR_ROTATION,
        ICM_SWR_TRANSLATION,
        ICM_SWR_MAGNIFICATION,
        ICM_SWR_SET_PARAM,
        ICM_POSTPROC_QUERY,
        ICM_POSTPROC_SET,
    };
    // A message from a family not in this set fails until its top byte is added.
    const std::set<uint32_t> families{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x26};
    std::set<uint32_t> distinct;
    for (const uint32_t message : messages) {
        distinct.insert(message);
        // The shift leaves the top byte: 0x12000500, the slice control, becomes 0x12.
        EXPECT_TRUE(families.count(message >> 24) == 1) << std::hex << message;
    }
    EXPECT_EQ(std::size(messages), 75u);
    // Both counts are needed. The first fixes the length of the list, and the set drops repeats,
    // so two messages with the same number would leave 74 here.
    EXPECT_EQ(distinct.size(), 75u);
}

TEST(Msg2dHeaderTest, PostProcessingKindsRunFromZeroToNine)
{
    // The order of the entries is the check itself: each kind must equal its position, from 0 for
    // MI_POST_NONE to 9 for MI_POST_SPECKREST. The bound of the loop is written out, so it has to
    // change together with the list.
    const int32_t kinds[] = {MI_POST_NONE,      MI_POST_INVERT,        MI_POST_SHARPEN,
                             MI_POST_THRESHOLD, MI_POST_GRADIENT_MASK, MI_POST_AUTOCONTRAST,
                             MI_POST_CURVE,     MI_POST_FLIPIMAGE_LR,  MI_POST_FLIPIMAGE_TB,
                             MI_POST_SPECKREST};
    for (int32_t index = 0; index < 10; ++index) {
        EXPECT_EQ(kinds[index], index);
    }
}

}  // namespace
