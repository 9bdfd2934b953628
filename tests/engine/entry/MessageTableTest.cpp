// The message table as a caller sees it: every known number with its answer
// before and after ECM_CREATE_ENGINE, unknown numbers and sub-codes, the
// presets, and the catalogue's rows against quadrel/msg3d.h.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <new>
#include <set>
#include <string>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/entry/MessageCatalogue.h"
#include "quadrel/msg3d.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using test::ExpectedReply;
using test::Msg3DCall;
using test::PointsTo;
using test::ReplyMatches;
using MessageTable = test::EngineStateTest;

// One known message, sent with a known sub-code, zero parameter words and
// null pointers: its answer with no engine and with a fresh engine. A fresh
// engine has a document, a gray map and a volume filter, but no renderer,
// view geometry, orientation renderer, GL scene, second engine or scene;
// every message is sent with no measurement scene.
struct KnownMessage {
    // Sent as the first argument of Msg3DCall, and also compared with the catalogue row at the
    // same index, so the table's order matters as much as its contents.
    uint32_t Message;
    // Text of the constant's own name, made by MESSAGE. It must equal the catalogue's name for the
    // row, and it labels failures through SCOPED_TRACE.
    const char* Name;
    uint32_t SubCode;
    // Result expected once the engine and the scene have both been released just before the call.
    uint32_t BeforeCreate;
    // Result expected when ECM_CREATE_ENGINE was sent just before. Where it equals BeforeCreate,
    // as for most view messages, creating an engine alone is not enough for the message to
    // succeed.
    uint32_t AfterCreate;
};

// Fills the first two fields of a row from one argument, so number and name cannot drift apart.
// The # operator takes the argument as spelled, so the text stays the constant's name even if that
// constant is itself a macro. MESSAGE(ECM_EXECUTE) gives the pair ECM_EXECUTE, "ECM_EXECUTE".
#define MESSAGE(number) number, #number

constexpr uint32_t kOk = ERR_OK;
// The answer for whatever object a message needs and does not find. The same code covers a missing
// engine, a missing part of an engine and a null caller pointer, so a row with it in both columns
// can have a different cause in each.
constexpr uint32_t kMissing = ERR_NULL_OBJECT;

// In the order of the message numbers.
constexpr std::array<KnownMessage, QUADREL_MESSAGE_COUNT> kKnownMessages{{
    {MESSAGE(ECM_CREATE_ENGINE), 0, kOk, kOk},
    {MESSAGE(ECM_SET_SCAN_INFO), ECC_SCAN_INFO, kMissing, kMissing},  // null block
    {MESSAGE(ECM_SET_VOLUME), ECC_VOLUME_DATA, kMissing, kMissing},   // null voxels
    {MESSAGE(ECM_PREPARE_RENDER), ECC_PREPARE_AFTER_LOAD, kMissing, ERR_OK},
    {MESSAGE(ECM_EXECUTE), ECC_EXECUTE_ALL, kMissing, kMissing},
    {MESSAGE(ECM_GET_IMAGE), ECC_IMAGE_A, kMissing, kMissing},
    {MESSAGE(ECM_RELEASE_ENGINE), 0, kOk, kOk},
    // A destroy without a second engine changes nothing and answers 1.
    {MESSAGE(ECM_SECOND_ENGINE), ECC_ENGINE2_DESTROY, kMissing, kOk},
    {MESSAGE(ECM_SET_VIEW_SIZE), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_SET_RENDER_MODE), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_CROP_BOX), ECC_AXIS_X, kMissing, kOk},
    {MESSAGE(ECM_SET_CROP_START), ECC_AXIS_X, kMissing, kOk},
    {MESSAGE(ECM_SET_CROP_END), ECC_AXIS_X, kMissing, kOk},
    {MESSAGE(ECM_SET_VIEW_ANGLE), ECC_AXIS_X, kMissing, kMissing},
    {MESSAGE(ECM_SET_MAGNIFICATION), 0, kMissing, kMissing},
    {MESSAGE(ECM_TRANSLATE_VIEW), ECC_AXIS_X, kMissing, kMissing},
    // A window of 0 to 0 is refused by the document.
    {MESSAGE(ECM_SET_GRAY_WINDOW), 0, kMissing, ERR_OUT_OF_RANGE},
    {MESSAGE(ECM_NO_OPERATION), 0, kOk, kOk},
    {MESSAGE(ECM_SET_IMAGE_MIX), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_GAMMA), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_THRESHOLDS), 0, kMissing, kMissing},
    // A save or load with no path cannot open a file.
    {MESSAGE(ECM_FILE_SAVE), 0, kMissing, ERR_CANNOT_OPEN_FILE},
    {MESSAGE(ECM_FILE_RESERVED_1), 0, kMissing, kOk},
    {MESSAGE(ECM_FILE_LOAD), 0, kMissing, ERR_CANNOT_OPEN_FILE},
    {MESSAGE(ECM_FILE_RESERVED_2), 0, kMissing, kOk},
    {MESSAGE(ECM_FILE_CLEAR), 0, kMissing, kOk},
    {MESSAGE(ECM_FILE_EXPORT), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_INFO), ECC_INFO_SCAN, kMissing, kMissing},  // null destination
    {MESSAGE(ECM_SET_USER2_INFO), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_USER_INFO), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_SLICE_TABLE), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_ANGLE_TABLE), ECC_ANGLE_TABLE_FIRST, kMissing, kMissing},
    {MESSAGE(ECM_CUT_ATTACH), 0, kMissing, kMissing},
    {MESSAGE(ECM_CUT_INPUT), ECC_CUT_BEGIN, kMissing, kMissing},
    {MESSAGE(ECM_CUT_SET_TOOL), 0, kMissing, kMissing},
    {MESSAGE(ECM_CUT_GET_REDO_AVAILABLE), 0, kMissing, kMissing},
    {MESSAGE(ECM_CUT_GET_UNDO_AVAILABLE), 0, kMissing, kMissing},
    {MESSAGE(ECM_CUT_HISTORY), ECC_CUT_UNDO, kMissing, kMissing},
    {MESSAGE(ECM_CUT_SET_MODE), ECC_CUT_MODE_DEFAULT, kMissing, kMissing},
    {MESSAGE(ECM_CUT_FREE), 0, kMissing, kMissing},
    {MESSAGE(ECM_COMPUTE_VISIBLE_RECT), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_RESAMPLE), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_FILTER_VOLUME), 16, kMissing, ERR_BAD_INDEX},
    {MESSAGE(ECM_FREE_CARTESIAN_VOLUME), 0, kMissing, kMissing},
    {MESSAGE(ECM_ROTATE_OBLIQUE), ECC_AXIS_X, kMissing, kMissing},
    {MESSAGE(ECM_SET_VCT_MODE), ECC_VCT_CROSS, kMissing, kOk},
    // The scene holder cannot be created yet; without it the scene messages
    // answer 1108, or 1 for the measure kind and the recomputed result.
    {MESSAGE(ECM_SCENE_CREATE), 0, kOk, kOk},
    {MESSAGE(ECM_SCENE_SELECT_ALGORITHM), 1, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_RUN_ALGORITHM), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_ALLOW_SOURCE_IMAGE), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SET_SOURCE_IMAGE), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_COMPUTE_CONTOURS), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_START_EDITING), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SET_CONTOUR_VALUE), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_APPLY_EDIT), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_UPDATE_EDIT), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_STOP_EDITING), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_EXPORT_CONTOUR), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SET_MEASURE_KIND), 0, kOk, kOk},
    {MESSAGE(ECM_SCENE_SET_SURFACE_COLOUR), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_DESTROY), 0, kOk, kOk},
    {MESSAGE(ECM_SCENE_ROTATE), 4, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_MOVE_MODEL), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SET_ZOOM), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_CREATE_OFFSCREEN_VIEW), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_GET_MEASUREMENT), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_RECOMPUTE_RESULT), 1025, kOk, kOk},
    {MESSAGE(ECM_SCENE_RESET_ALL), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SET_DISPLAY_MODE), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SHIFT_VIEW), 2, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_APPLY_VIEW_ROTATION), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_REBUILD_LISTS), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_UPLOAD_SLICE_IMAGE), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SET_IMAGE_REGION), 1, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_NO_OPERATION), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_GET_CONTOUR_POINTS), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_EXPORT_MODEL), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_GET_CONTOUR_DATA), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SET_RENDER_KIND), 4097, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_SET_DISPLAY_OPTION), 0, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_ADD_RESULT), 0, kMissing, kMissing},
    {MESSAGE(ECM_GL_CREATE_CONTEXT), ECC_GL_WINDOW, kMissing, ERR_BAD_PARAMETER},  // no window
    {MESSAGE(ECM_GL_SET_PROJECTION), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_GL_RESIZE_OFFSCREEN), 0, kMissing, kMissing},
    {MESSAGE(ECM_GL_UPLOAD_PLANE_TEXTURE), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_GL_ROTATE), ECC_AXIS_X, kMissing, kMissing},
    {MESSAGE(ECM_GL_SCALE), 0, kMissing, kMissing},
    {MESSAGE(ECM_GL_SET_AXIS_OFFSET), ECC_AXIS_X, kMissing, kMissing},
    {MESSAGE(ECM_GL_RELEASE_SCENE), 0, kMissing, kOk},
    {MESSAGE(ECM_EXTRACT_BOX_VOLUMES), 0, kMissing, kMissing},
    {MESSAGE(ECM_SECOND_ENGINE_LOAD), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_VIEW_STATE), 0, kMissing, kMissing},
    {MESSAGE(ECM_APPLY_PRESET), ECC_PRESET_100, kMissing, kMissing},
    {MESSAGE(ECM_VIEW_STATE), ECC_VIEW_STATE_READ, kMissing, kMissing},
    {MESSAGE(ECM_IMPORT_VOLUME), ECC_IMPORT_OPEN, kMissing, ERR_CANNOT_OPEN_FILE},
    {MESSAGE(ECM_FRAME_BLEND), ECC_BLEND_SETUP, kMissing, kMissing},
    {MESSAGE(ECM_GET_MM_PER_PIXEL), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_VISIBLE_SLICE_RANGE), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_SCENE_CONTOUR_SLICES), 0, kMissing, kMissing},
    {MESSAGE(ECM_SECOND_ENGINE_LOAD_FULL), 0, kMissing, kMissing},
    {MESSAGE(ECM_RESET_VIEW), 0, kMissing, kMissing},
    {MESSAGE(ECM_ORIENTATION_RENDER), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_SELECT_PLANE), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_ORIENTATION_ROTATE), 0, kMissing, kMissing},
    {MESSAGE(ECM_ORIENTATION_ROTATE_AXIS), ECC_AXIS_X, kMissing, kMissing},
    {MESSAGE(ECM_OH_EXIT), 0, kMissing, kMissing},
    {MESSAGE(ECM_ORIENTATION_TRANSLATE), 0, kMissing, kMissing},
    {MESSAGE(ECM_ORIENTATION_SET_SIZE), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_VOXEL_SIZE_MM), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_REF_SIZE_MM), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_REF_SIZE_MM), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_LAST_SLICE), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_START, kMissing, kMissing},
    {MESSAGE(ECM_OBLIQUE_CONTOUR_CLEAR), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_OBLIQUE_MARKER_POS), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_OBLIQUE_OFFSET), ECC_OFFSET_1, kMissing, kMissing},
    // A count of 0 is refused and reported.
    {MESSAGE(ECM_SET_OBLIQUE_CONTOUR_4SAVE), 0, kMissing, ERR_BAD_COUNT},
    {MESSAGE(ECM_GET_OBLIQUE_CONTOUR_4LOAD), ECC_CONTOUR_NUMBER, kMissing, kOk},
    {MESSAGE(ECM_UPDATE_TRANSFORM), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_MOVE_PLANE), ECC_PLANE_A, kMissing, kMissing},
    {MESSAGE(ECM_GET_VIEW_VECTORS), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_VIEW_VECTORS), 0, kMissing, kMissing},
    {MESSAGE(ECM_SET_INVERT), 0, kMissing, kMissing},
    {MESSAGE(ECM_CAMERA_STATE), ECC_CAMERA_GET, kMissing, kMissing},
    {MESSAGE(ECM_SET_PARAM_BLOCK), 0, kMissing, kMissing},
    {MESSAGE(ECM_GET_PARAM_BLOCK), 0, kMissing, kMissing},
    {MESSAGE(ECM_CSI_MODE), 0, kMissing, kMissing},
}};

#undef MESSAGE

// Label for SCOPED_TRACE in the loops over raw numbers, where there is no name to print. Both
// values are shown in hexadecimal, as the test tables write them.
std::string Describe(uint32_t message, uint32_t subCode)
{
    // The longest text has eight hex digits in both places: 38 characters and the terminating
    // zero, so 48 is enough. snprintf would cut a longer text short rather than write past the
    // end.
    char text[48];
    std::snprintf(text, sizeof(text), "message 0x%x sub-code 0x%x", message, subCode);
    return text;
}

// Ties three things together: the local table, the catalogue's rows in order, and the lookup by
// number. A new message needs a row in both tables at the same position. A std::array filled with
// too few rows still compiles, but its last entries have a null name and fail the name comparison
// here.
TEST_F(MessageTable, CatalogueHasOneRowPerMessageOfThePublicHeader)
{
    const std::span<const CatalogueRow> rows = CatalogueRows();
    // Has to stop the test on failure, because the loop uses the catalogue's index to read
    // kKnownMessages and would run past its end if the catalogue were longer.
    ASSERT_EQ(rows.size(), kKnownMessages.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        const KnownMessage& known = kKnownMessages[index];
        SCOPED_TRACE(known.Name);
        EXPECT_EQ(rows[index].Message, known.Message);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses, which
        // may differ for equal text.
        EXPECT_STREQ(rows[index].Name, known.Name);
        EXPECT_NE(rows[index].Handler, nullptr);
        const CatalogueRow* found = FindCatalogueRow(known.Message);
        ASSERT_NE(found, nullptr);
        // Compares addresses, not contents, so the lookup must return the row itself. If two rows
        // had the same number, the lookup could give only one of them and the other's turn would
        // fail.
        EXPECT_EQ(found, &rows[index]);
    }
}

// Reads the code stored in each row; no handler is run and no exception is thrown here.
TEST_F(MessageTable, FailureCodesNameLoadSaveAndExport)
{
    // An unexpected exception in a load answers ERR_LOAD_FAILED, in a save or
    // export ERR_IO, anywhere else ERR_NULL_OBJECT.
    for (const CatalogueRow& row : CatalogueRows()) {
        SCOPED_TRACE(row.Name);
        uint32_t expected = ERR_NULL_OBJECT;
        // Importing a volume counts as a load although its number is not among the file messages,
        // so a new message that reads files needs a decision here as well as in the catalogue.
        if (row.Message == ECM_FILE_LOAD || row.Message == ECM_IMPORT_VOLUME) {
            expected = ERR_LOAD_FAILED;
        } else if (row.Message == ECM_FILE_SAVE || row.Message == ECM_FILE_EXPORT) {
            expected = ERR_IO;
        }
        EXPECT_EQ(row.FailureCode, expected);
    }
}

// Runs the whole table against the BeforeCreate column, putting the state back before each row so
// that the result does not depend on the rows sent earlier.
TEST_F(MessageTable, EveryKnownMessageAnswersWithoutAnEngine)
{
    for (const KnownMessage& known : kKnownMessages) {
        SCOPED_TRACE(known.Name);
        // Needed on each turn: the ECM_CREATE_ENGINE row leaves an engine behind, and the rows
        // after it would otherwise be answered by that engine. The reply is dropped because
        // release has its own row in the table.
        static_cast<void>(Msg3DCall(ECM_RELEASE_ENGINE, 0));
        static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
        // Leaves out the parameters and pointers, so the defaults of Msg3DCall apply. With a null
        // pointer in the request, the reply's pointer is expected to be null too.
        const Msg3DReply reply = Msg3DCall(known.Message, known.SubCode);
        EXPECT_TRUE(ReplyMatches(
            reply, ExpectedReply{.Result = known.BeforeCreate, .Ptr = PointsTo(nullptr)}));
        // Only ECM_CREATE_ENGINE makes an engine.
        EXPECT_EQ(gEngine != nullptr, known.Message == ECM_CREATE_ENGINE);
    }
}

// The same loop against the AfterCreate column. ECM_FILTER_VOLUME with sub-code 16 shows the
// difference: with no engine it answers kMissing, but with one the call gets as far as the index
// check and answers ERR_BAD_INDEX.
TEST_F(MessageTable, EveryKnownMessageAnswersWithAFreshEngine)
{
    for (const KnownMessage& known : kKnownMessages) {
        SCOPED_TRACE(known.Name);
        // Sent again for every row, since ECM_RELEASE_ENGINE leaves no engine at all and other
        // rows may alter the one they were given. A failure ends the test, because the remaining
        // rows would be compared with the wrong column.
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
        const Msg3DReply reply = Msg3DCall(known.Message, known.SubCode);
        EXPECT_TRUE(ReplyMatches(
            reply, ExpectedReply{.Result = known.AfterCreate, .Ptr = PointsTo(nullptr)}));
    }
}

TEST_F(MessageTable, UnknownNumbersAnswer1101WithPresetsAndPtrKept)
{
    // Small numbers, numbers with higher bits set, the top bit alone and the largest 32-bit value.
    // None may appear in kKnownMessages.
    constexpr std::array<uint32_t, 10> kUnknownNumbers{0x0Fu,       0x20u,      0x2011u,  0x4011u,
                                                       0x10001u,    0x1B000u,   0x20005u, 0x300001u,
                                                       0x80000000u, 0xFFFFFFFFu};
    // Only its address matters. A pointer that is not null lets the test tell a kept pointer from
    // one that was cleared.
    int callerBuffer = 0;
    // The pass without an engine has to come first, because the second pass creates one and
    // nothing in the loop releases it.
    for (const bool withEngine : {false, true}) {
        if (withEngine) {
            ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        }
        // Taken after the create, so it is null in the first pass and the new engine in the
        // second. An unknown number may neither create, release nor replace the engine.
        const VolumeEngine* engineBefore = gEngine.get();
        for (const uint32_t number : kUnknownNumbers) {
            SCOPED_TRACE(Describe(number, 0x10));
            const Msg3DReply reply = Msg3DCall(number, 0x10, 7, 8, 9, &callerBuffer, &callerBuffer);
            EXPECT_TRUE(ReplyMatches(reply, ExpectedReply{.Result = ERR_UNKNOWN_MESSAGE,
                                                          .Ptr = PointsTo(&callerBuffer)}));
            EXPECT_EQ(gEngine.get(), engineBefore);
        }
    }
}

// One message with a sub-code that it refuses or accepts without doing anything. There is a single
// answer because it must be the same with and without an engine.
struct SubCodeCase {
    uint32_t Message;
    uint32_t SubCode;
    uint32_t Answer;
};

// Because the answers do not depend on the engine, the sub-code has to be judged before the engine
// is looked for. ECM_EXECUTE with ECC_EXECUTE_ALL answers kMissing when there is no engine, yet
// with 0x31 it answers ERR_UNKNOWN_MESSAGE.
TEST_F(MessageTable, SubCodesAreWholeValuesWithEachMessagesAnswer)
{
    // The answer for a sub-code outside a message's set belongs to that message:
    // ERR_UNKNOWN_MESSAGE, ERR_BAD_INDEX or a plain ERR_OK. Giving them all one shared default
    // would break some of these rows. The value 0x10020 checks the upper half of the word: cut to
    // 16 bits it would be 0x20.
    constexpr std::array<SubCodeCase, 25> kCases{{
        {ECM_EXECUTE, 0x31, ERR_UNKNOWN_MESSAGE},
        {ECM_GET_IMAGE, 0x02, ERR_UNKNOWN_MESSAGE},
        {ECM_SET_VIEW_SIZE, 0x50, ERR_UNKNOWN_MESSAGE},
        // 0x110 is not 0x10 with a high bit: never masked.
        {ECM_SET_VIEW_SIZE, 0x110, ERR_UNKNOWN_MESSAGE},
        {ECM_SECOND_ENGINE, 0x110, ERR_UNKNOWN_MESSAGE},
        {ECM_SET_ANGLE_TABLE, 0x110, ERR_UNKNOWN_MESSAGE},
        {ECM_SET_SCAN_INFO, 0x10, ERR_UNKNOWN_MESSAGE},
        {ECM_GET_INFO, 0x10, ERR_UNKNOWN_MESSAGE},
        {ECM_GET_INFO, 0x10020, ERR_UNKNOWN_MESSAGE},
        {ECM_CUT_INPUT, 0x30, ERR_UNKNOWN_MESSAGE},
        {ECM_APPLY_PRESET, 0x60, ERR_BAD_INDEX},
        {ECM_SET_SELECT_PLANE, 0x40, ERR_BAD_INDEX},
        {ECM_SET_SELECT_PLANE, 0x54, ERR_BAD_INDEX},
        {ECM_VIEW_STATE, 0x20, ERR_OK},
        {ECM_ORIENTATION_ROTATE_AXIS, 0x30, ERR_OK},
        {ECM_GET_LAST_SLICE, 0x30, ERR_OK},
        {ECM_OBLIQUE_CONTOUR, 0x30, ERR_OK},
        {ECM_SET_OBLIQUE_OFFSET, 0x20, ERR_OK},
        {ECM_GET_OBLIQUE_CONTOUR_4LOAD, 0x20, ERR_OK},
        {ECM_UPDATE_TRANSFORM, 0x40, ERR_OK},
        {ECM_MOVE_PLANE, 0x30, ERR_OK},
        {ECM_CAMERA_STATE, 0x20, ERR_OK},
        // Known sub-codes that do nothing.
        {ECM_GET_IMAGE, ECC_IMAGE_NONE, ERR_OK},
        {ECM_SET_VIEW_SIZE, ECC_VIEW_SIZE_NONE, ERR_OK},
        {ECM_NO_OPERATION, 0x12345678, ERR_OK},
    }};
    int callerBuffer = 0;
    for (const bool withEngine : {false, true}) {
        if (withEngine) {
            ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        }
        for (const SubCodeCase& testCase : kCases) {
            SCOPED_TRACE(Describe(testCase.Message, testCase.SubCode));
            // The parameters 1, 2 and 3 are all non-zero, so a view size stored by mistake would
            // show up in the width checks at the end.
            const Msg3DReply reply = Msg3DCall(testCase.Message, testCase.SubCode, 1, 2, 3,
                                               &callerBuffer, &callerBuffer);
            EXPECT_TRUE(ReplyMatches(
                reply, ExpectedReply{.Result = testCase.Answer, .Ptr = PointsTo(&callerBuffer)}));
        }
    }
    // The refused and do-nothing sub-codes left the memo as it was.
    EXPECT_EQ(DispatchMemo.ViewSize[0].Width, 0);
    // Both entries are checked after all cases of both passes, so a single stored width anywhere
    // in the loops is enough to fail. The check relies on the widths being 0 when the test starts.
    EXPECT_EQ(DispatchMemo.ViewSize[1].Width, 0);
}

// The lookup by number finds each known number's own row and nothing for
// the numbers around them, nor for them with high bits set.
TEST_F(MessageTable, NumbersNextToKnownOnesFindNoRow)
{
    // Collected first, so that a neighbour which is itself a known message can be recognised,
    // whatever its place in the table.
    std::set<uint32_t> known;
    for (const KnownMessage& message : kKnownMessages) {
        known.insert(message.Message);
    }
    for (const uint32_t number : known) {
        // For 0x10 these would be 0x0F, 0x11, 0x20, 0x400010, 0x80000010 and 0xFFFFFFEF. The
        // arithmetic is unsigned, so stepping below 0 or above the largest value wraps around and
        // is still a valid number to look up.
        for (const uint32_t neighbour : {number - 1, number + 1, number + 0x10, number | 0x400000u,
                                         number | 0x80000000u, number ^ 0xFFFFFFFFu}) {
            // Known messages can be direct neighbours, and setting a bit that is already set gives
            // the number itself. Both must find a row, so they are left out here.
            if (known.contains(neighbour)) {
                continue;
            }
            SCOPED_TRACE(Describe(neighbour, 0));
            EXPECT_EQ(FindCatalogueRow(neighbour), nullptr);
        }
    }
}

// A reply that shares bytes with its request: the request's words are read as
// the caller wrote them, before the presets overwrite them.
TEST_F(MessageTable, ARequestSharingBytesWithItsReplyIsReadBeforeThePresets)
{
    // The crop box needs an engine; without one the message answers kMissing and the test could
    // not tell whether the request had been read correctly.
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    // At offset 0 the reply's Result lies over the request's Message, so writing the reply first
    // would destroy the message number. The other offsets move the reply to later bytes. All are
    // multiples of 8, which keeps the reply aligned for its pointer member on 64-bit targets.
    for (const size_t offset : {size_t{0}, size_t{8}, size_t{24}}) {
        SCOPED_TRACE(offset);
        // Twice the size of a reply leaves room for one that starts at any offset up to a full
        // reply's length. The alignment is given for the reply type because a plain byte array
        // promises none.
        alignas(Msg3DReply) std::array<uint8_t, 2 * sizeof(Msg3DReply)> bytes{};
        // Placement new builds the request inside the buffer, which owns the memory, so there is
        // nothing to delete.
        auto* request =
            new (bytes.data()) Msg3DRequest{ECM_GET_CROP_BOX, ECC_EXTENT_X, 0, 0, 0, nullptr};
        // Only a view of the bytes. Constructing a reply here would overwrite the request before
        // the call could read it.
        auto* reply = reinterpret_cast<Msg3DReply*>(bytes.data() + offset);
        // The code comes back twice, as the return value and in the reply's Result, and both are
        // checked. After this call the request must not be read again, since its bytes may now
        // belong to the reply.
        EXPECT_EQ(Msg3DPool(request, reply), ERR_OK);
        EXPECT_EQ(reply->Result, ERR_OK);
        EXPECT_EQ(reply->Aux, 1u);
        // The created document's box is 0..0: one voxel wide.
        EXPECT_EQ(reply->Param0, 1);
    }
}

// Calls Msg3DPool directly with one record missing at a time. With no request the reply must stay
// as it was, and with no reply the request must not be carried out.
TEST_F(MessageTable, NullRecordsAnswer1108AndTouchNothing)
{
    // ECM_CREATE_ENGINE is used because its effect can be seen from outside: if it ran in spite of
    // the missing reply, gEngine would no longer be null.
    Msg3DRequest request{ECM_CREATE_ENGINE, 0, 0, 0, 0, nullptr};
    // Every field starts with a recognisable value, and the pointer with a real address, so that
    // even writing the presets would be noticed.
    Msg3DReply reply{test::kSentinelResult, test::kSentinelAux,   test::kSentinelParam,
                     test::kSentinelParam,  test::kSentinelParam, &request};
    EXPECT_EQ(Msg3DPool(nullptr, &reply), ERR_NULL_OBJECT);
    // Unlike the other tests, this one spells out every field, because here the reply must still
    // hold the sentinels and not what an answered message leaves there.
    EXPECT_TRUE(ReplyMatches(reply, ExpectedReply{.Result = test::kSentinelResult,
                                                  .Ptr = PointsTo(&request),
                                                  .Param0 = test::kSentinelKept,
                                                  .Param1 = test::kSentinelKept,
                                                  .Param2 = test::kSentinelKept,
                                                  .Aux = test::Is(test::kSentinelAux)}));
    EXPECT_EQ(Msg3DPool(&request, nullptr), ERR_NULL_OBJECT);
    // Also shows that the first call, which had no request, created nothing.
    EXPECT_EQ(gEngine, nullptr);
}

}  // namespace
}  // namespace quadrel
