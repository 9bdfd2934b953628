// The whole catalogue of the engine's messages 0x0 to 0x60000 and 0x100000 to
// 0x300000, one row per message and sub-code (and one per "other" answer),
// each sent to a fresh engine in two states: created with nothing loaded, and
// prepared (a small grey Cartesian .qdr loaded, ECM_PREPARE_RENDER 0x10, the
// four view sizes). Each row names its request words and, per state, the
// Result, the three reply words and what becomes of the reply's Ptr word.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/OrientationRendererMaker.h"
#include "engine/entry/MessageCatalogue.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"

namespace quadrel::test {
namespace {

constexpr int32_t kNx = 20;
constexpr int32_t kNy = 24;
constexpr int32_t kNz = 28;
constexpr int32_t kSide = 48;
// Large enough for every buffer a row may fill: the 576 x 576 x 3
// orientation image is the largest.
constexpr size_t kBufferBytes = size_t{1} << 20;

// What a row hands over at Ptr (the same address goes into the reply's Ptr
// word, as the caller of an output message sets it).
enum class Input : uint8_t {
    None,         // null
    Zeros,        // a zeroed caller buffer of kBufferBytes
    LoadedFile,   // the path of the fixture's .qdr file
    SaveFile,     // a path in the scratch folder that does not exist yet
    MissingFile,  // a path that cannot be opened
    RefSize,      // one double, 100 mm
    Axes,         // three vectors of three doubles: the unit axes
    Angles,       // two doubles
};

// What the reply's Ptr word holds after the call.
enum class PtrWord : uint8_t {
    Kept,      // the caller's value
    Replaced,  // another, non-null address handed out by the engine
};

struct Answer {
    uint32_t Result = ERR_OK;
    ExpectedWord P0 = Is(0);
    ExpectedWord P1 = Is(0);
    ExpectedWord P2 = Is(0);
    PtrWord Ptr = PtrWord::Kept;
};

constexpr Answer A(uint32_t result)
{
    return Answer{result};
}

constexpr Answer Words(uint32_t result, ExpectedWord p0, ExpectedWord p1 = Is(0),
                       ExpectedWord p2 = Is(0))
{
    return Answer{result, p0, p1, p2};
}

constexpr Answer Pointer(uint32_t result)
{
    return Answer{result, Is(0), Is(0), Is(0), PtrWord::Replaced};
}

struct Row {
    uint32_t Msg;
    const char* Name;
    uint32_t Cmd;
    // This row's Cmd stands for the sub-codes the message does not list.
    bool Other;
    int32_t P0;
    int32_t P1;
    int32_t P2;
    Input Ptr;
    Answer Created;
    Answer Prepared;
};

constexpr uint32_t kOk = ERR_OK;
constexpr uint32_t kUnknown = ERR_UNKNOWN_MESSAGE;
constexpr uint32_t kCannotOpen = ERR_CANNOT_OPEN_FILE;
constexpr uint32_t kMissing = ERR_NULL_OBJECT;
constexpr uint32_t kIndex = ERR_BAD_INDEX;
constexpr uint32_t kRange = ERR_OUT_OF_RANGE;
constexpr uint32_t kState = ERR_ALREADY_EXISTS;
constexpr uint32_t kParameter = ERR_BAD_PARAMETER;
constexpr uint32_t kNoSlices = ERR_NO_SLICE_DATA;
constexpr uint32_t kCount = ERR_BAD_COUNT;
// A millimetre figure of a volume without a voxel size, and a header that
// describes no volume (the created engine's empty document).
constexpr uint32_t kNoSize = ERR_BAD_SIZE;

// The number and its msg3d.h name; LISTED, ANY and OTHER say what kind of
// row follows: a listed sub-code, a message that takes any, the "other" answer.
#define LISTED(number) number, #number
#define ANY(number) number, #number
#define OTHER(number) number, #number

constexpr bool kListed = false;
constexpr bool kOther = true;

// The created engine has its document, gray map and volume filter, but no
// renderer, view geometry or orientation renderer: every row that needs one
// of those answers 1108. Rows whose objects are not built (the GL scene, the
// measurement scene, box extraction and export) and the second engine's rows
// without a second engine answer 1108 in both states.
const Row kRows[] = {
    // ---- Set-up, render pass and images ----
    {ANY(ECM_CREATE_ENGINE), 0x77, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    // A block of zeros describes no volume: refused as a load refuses it.
    {LISTED(ECM_SET_SCAN_INFO), ECC_SCAN_INFO, kListed, 0, 0, 0, Input::Zeros, A(kNoSize),
     A(kNoSize)},
    {LISTED(ECM_SET_SCAN_INFO), ECC_SCAN_INFO, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_SET_SCAN_INFO), 0x10, kOther, 0, 0, 0, Input::Zeros, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_SET_VOLUME), ECC_VOLUME_DATA, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {LISTED(ECM_SET_VOLUME), ECC_VOLUME_DATA, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_SET_VOLUME), ECC_VOLUME_DATA2, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {LISTED(ECM_SET_VOLUME), ECC_VOLUME_SLICES, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {OTHER(ECM_SET_VOLUME), 0x30, kOther, 0, 0, 0, Input::Zeros, A(kUnknown), A(kUnknown)},
    // R.P0: the file-loaded flag; Result 1 whatever the preparation answers
    // (an empty document has no extents).
    {LISTED(ECM_PREPARE_RENDER), ECC_PREPARE_AFTER_LOAD, kListed, 0, 0, 0, Input::None,
     Words(kOk, Is(0)), Words(kOk, Is(1))},
    // Any other sub-code reloads the volume and answers the preparation's
    // status: an empty document has no extents to prepare.
    {OTHER(ECM_PREPARE_RENDER), 0x00, kOther, 0, 0, 0, Input::None, A(ERR_BAD_SIZE), A(kOk)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_ALL, kListed, 1, COLOR_SELECT_GREY, 0, Input::None,
     A(kMissing), A(kOk)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_A, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_B, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_C, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_VIEW, kListed, 1, COLOR_SELECT_GREY, 0, Input::None,
     A(kMissing), A(kOk)},
    // 3D render flags other than 0 (preview) and 1 (full quality) are refused.
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_VIEW, kListed, 2, COLOR_SELECT_GREY, 0, Input::None,
     A(kMissing), A(kIndex)},
    // Without a second engine the second engine's render does nothing.
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_SECOND_VIEW, kListed, 1, COLOR_SELECT_GREY, 0, Input::None,
     A(kOk), A(kOk)},
    // The sample-map renders are for precomputed-sampling volumes only.
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_MAPPED_A, kListed, 1, 0, 0, Input::None, A(kMissing),
     A(kIndex)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_MAPPED_B, kListed, 1, 0, 0, Input::None, A(kMissing),
     A(kIndex)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_MAPPED_C, kListed, 1, 0, 0, Input::None, A(kMissing),
     A(kIndex)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_MAPPED_VIEW, kListed, 1, 0, 0, Input::None, A(kMissing),
     A(kIndex)},
    // No GL scene; the measurement scene is not built yet.
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_GL_SCENE, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_SCENE_MODEL, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_A_UPDATE, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_B_UPDATE, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_C_UPDATE, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    // The second engine's masked view: no second engine.
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_MASKED_VIEW, kListed, 1, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_ORIENTATION, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    // A cut-plane render needs a cut line.
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_CUT_A, kListed, 1, 0, 0, Input::None, A(kMissing), A(kState)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_CUT_B, kListed, 1, 0, 0, Input::None, A(kMissing), A(kState)},
    {LISTED(ECM_EXECUTE), ECC_EXECUTE_CUT_C, kListed, 1, 0, 0, Input::None, A(kMissing), A(kState)},
    {OTHER(ECM_EXECUTE), 0x31, kOther, 1, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_A, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_A, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_GET_IMAGE), ECC_COLOR_IMAGE_A, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_B, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_COLOR_IMAGE_B, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_C, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_COLOR_IMAGE_C, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_3D, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_3D_2, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    // The grey renderer has no colour 3D image.
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_3D_3, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_NONE, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_GL_SCENE, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_ORIENTATION, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_EXTRA_1, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_EXTRA_2, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_IMAGE), ECC_IMAGE_SCENE, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_GET_IMAGE), 0x02, kOther, 0, 0, 0, Input::Zeros, A(kUnknown), A(kUnknown)},
    {ANY(ECM_RELEASE_ENGINE), 0x77, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},

    // ---- Second engine, view sizes and setters ----
    {LISTED(ECM_SECOND_ENGINE), ECC_ENGINE2_CREATE, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    // A destroy without a second engine changes nothing and answers 1.
    {LISTED(ECM_SECOND_ENGINE), ECC_ENGINE2_DESTROY, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {OTHER(ECM_SECOND_ENGINE), 0x20, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_SET_VIEW_SIZE), ECC_PLANE_A, kListed, 32, 40, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_VIEW_SIZE), ECC_PLANE_B, kListed, 32, 40, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_VIEW_SIZE), ECC_PLANE_C, kListed, 32, 40, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_VIEW_SIZE), ECC_PLANE_3D, kListed, 32, 40, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_VIEW_SIZE), ECC_VIEW_SIZE_NONE, kListed, 32, 40, 0, Input::None, A(kOk),
     A(kOk)},
    {OTHER(ECM_SET_VIEW_SIZE), 0x50, kOther, 32, 40, 0, Input::None, A(kUnknown), A(kUnknown)},
    {ANY(ECM_SET_RENDER_MODE), 0x77, kListed, 2, 0, 0, Input::None, A(kMissing), A(kOk)},
    // The created document's box is empty; the prepared one spans the volume.
    {LISTED(ECM_GET_CROP_BOX), ECC_AXIS_X, kListed, 0, 0, 0, Input::None, Words(kOk, Is(0)),
     Words(kOk, Is(0))},
    {LISTED(ECM_GET_CROP_BOX), ECC_AXIS_Y, kListed, 0, 0, 0, Input::None, Words(kOk, Is(0)),
     Words(kOk, Is(0))},
    {LISTED(ECM_GET_CROP_BOX), ECC_AXIS_Z, kListed, 0, 0, 0, Input::None, Words(kOk, Is(0)),
     Words(kOk, Is(0))},
    {LISTED(ECM_GET_CROP_BOX), ECC_EXTENT_X, kListed, 0, 0, 0, Input::None, Words(kOk, Is(1)),
     Words(kOk, Is(kNx))},
    {LISTED(ECM_GET_CROP_BOX), ECC_EXTENT_Y, kListed, 0, 0, 0, Input::None, Words(kOk, Is(1)),
     Words(kOk, Is(kNy))},
    {LISTED(ECM_GET_CROP_BOX), ECC_EXTENT_Z, kListed, 0, 0, 0, Input::None, Words(kOk, Is(1)),
     Words(kOk, Is(kNz))},
    {OTHER(ECM_GET_CROP_BOX), 0x60, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_SET_CROP_START), ECC_AXIS_X, kListed, 2, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_SET_CROP_START), ECC_AXIS_Y, kListed, 2, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_SET_CROP_START), ECC_AXIS_Z, kListed, 2, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_SET_CROP_START), ECC_AXIS_Z, kListed, -1, 0, 0, Input::None, A(kRange), A(kRange)},
    {OTHER(ECM_SET_CROP_START), 0x30, kOther, 2, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_SET_CROP_END), ECC_AXIS_X, kListed, 10, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_SET_CROP_END), ECC_AXIS_Y, kListed, 10, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_SET_CROP_END), ECC_AXIS_Z, kListed, 10, 0, 0, Input::None, A(kOk), A(kOk)},
    {OTHER(ECM_SET_CROP_END), 0x30, kOther, 10, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_SET_VIEW_ANGLE), ECC_AXIS_X, kListed, 30, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_VIEW_ANGLE), ECC_AXIS_Y, kListed, 30, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_VIEW_ANGLE), ECC_AXIS_Z, kListed, 30, 0, 0, Input::None, A(kMissing), A(kOk)},
    {OTHER(ECM_SET_VIEW_ANGLE), 0x30, kOther, 30, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {ANY(ECM_SET_MAGNIFICATION), 0x77, kListed, 150, 0, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_SET_MAGNIFICATION), 0x77, kListed, 401, 0, 0, Input::None, A(kMissing), A(kRange)},
    {LISTED(ECM_TRANSLATE_VIEW), ECC_AXIS_X, kListed, 5, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_TRANSLATE_VIEW), ECC_AXIS_Y, kListed, 5, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_TRANSLATE_VIEW), ECC_AXIS_Z, kListed, 5, 0, 0, Input::None, A(kMissing), A(kOk)},
    {OTHER(ECM_TRANSLATE_VIEW), 0x30, kOther, 5, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    // The window is the document's; the rebuild needs the renderer.
    {ANY(ECM_SET_GRAY_WINDOW), 0x77, kListed, 10, 200, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_SET_GRAY_WINDOW), 0x77, kListed, 10, 256, 0, Input::None, A(kRange), A(kRange)},
    {ANY(ECM_NO_OPERATION), 0x77, kListed, 1, 2, 3, Input::Zeros, A(kOk), A(kOk)},
    {ANY(ECM_SET_IMAGE_MIX), 0x77, kListed, 50, 0, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_SET_IMAGE_MIX), 0x77, kListed, 101, 0, 0, Input::None, A(kMissing), A(kRange)},
    {ANY(ECM_SET_GAMMA), 0x77, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_SET_GAMMA), 0x77, kListed, 3, 0, 0, Input::None, A(kMissing), A(kRange)},
    {ANY(ECM_SET_THRESHOLDS), 0x77, kListed, 10, 200, 0, Input::None, A(kMissing), A(kOk)},

    // ---- Volume files ----
    // The empty document's header describes no volume: the header rule
    // refuses it as a load does.
    {ANY(ECM_FILE_SAVE), 0x77, kListed, SAVE_MODE_VOLUME, 0, 0, Input::SaveFile, A(kNoSize),
     A(kOk)},
    {ANY(ECM_FILE_SAVE), 0x77, kListed, SAVE_MODE_VOLUME, 0, 0, Input::None, A(kCannotOpen),
     A(kCannotOpen)},
    {ANY(ECM_FILE_RESERVED_1), 0x77, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {ANY(ECM_FILE_LOAD), 0x77, kListed, 0, 0, 0, Input::LoadedFile, A(kOk), A(kOk)},
    {ANY(ECM_FILE_LOAD), 0x77, kListed, 0, 0, 0, Input::MissingFile, A(kCannotOpen),
     A(kCannotOpen)},
    {ANY(ECM_FILE_RESERVED_2), 0x77, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {ANY(ECM_FILE_CLEAR), 0x77, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    // Box export: plane A's box needs the renderer; without a path the writer
    // cannot open a file.
    {ANY(ECM_FILE_EXPORT), 0x77, kListed, 0, 0, 0, Input::SaveFile, A(kMissing), A(kOk)},
    {ANY(ECM_FILE_EXPORT), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kCannotOpen)},

    // ---- Information blocks ----
    {LISTED(ECM_GET_INFO), ECC_INFO_SCAN, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {LISTED(ECM_GET_INFO), ECC_INFO_SCAN, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_GET_INFO), ECC_INFO_USER, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {LISTED(ECM_GET_INFO), ECC_INFO_USER2, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    // The grey file sets the first voxel buffer only.
    {LISTED(ECM_GET_INFO), ECC_INFO_VOLUME_DATA, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     Pointer(kOk)},
    {LISTED(ECM_GET_INFO), ECC_INFO_VOLUME_DATA2, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GET_INFO), ECC_INFO_VOLUME_SLICES, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GET_INFO), ECC_INFO_TABLE, kListed, 0, 0, 0, Input::Zeros, Pointer(kOk),
     Pointer(kOk)},
    // Neither document holds angle tables (AngleTableCopyTest copies them).
    {LISTED(ECM_GET_INFO), ECC_INFO_ANGLE_TABLE_1, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GET_INFO), ECC_INFO_ANGLE_TABLE_2, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GET_INFO), ECC_INFO_ANGLE_TABLE_2, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_GET_INFO), 0x10, kOther, 0, 0, 0, Input::Zeros, A(kUnknown), A(kUnknown)},
    {ANY(ECM_SET_USER2_INFO), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {ANY(ECM_SET_USER2_INFO), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_SET_USER_INFO), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {ANY(ECM_SET_USER_INFO), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    // Neither document has slices to take a table for.
    {ANY(ECM_SET_SLICE_TABLE), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kMissing)},
    {LISTED(ECM_SET_ANGLE_TABLE), ECC_ANGLE_TABLE_FIRST, kListed, 2, 0, 0, Input::Angles, A(kOk),
     A(kOk)},
    {LISTED(ECM_SET_ANGLE_TABLE), ECC_ANGLE_TABLE_SECOND, kListed, 2, 0, 0, Input::Angles, A(kOk),
     A(kOk)},
    {LISTED(ECM_SET_ANGLE_TABLE), ECC_ANGLE_TABLE_SECOND, kListed, 0, 0, 0, Input::Angles,
     A(kParameter), A(kParameter)},
    {OTHER(ECM_SET_ANGLE_TABLE), 0x20, kOther, 2, 0, 0, Input::Angles, A(kUnknown), A(kUnknown)},

    // ---- Cut mask of the second engine: no second engine ----
    {ANY(ECM_CUT_ATTACH), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_CUT_INPUT), ECC_CUT_BEGIN, kListed, 1, 1, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_CUT_INPUT), ECC_CUT_TRACK, kListed, 1, 1, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_CUT_INPUT), ECC_CUT_END, kListed, 1, 1, 0, Input::None, A(kMissing), A(kMissing)},
    {OTHER(ECM_CUT_INPUT), 0x30, kOther, 1, 1, 0, Input::None, A(kUnknown), A(kUnknown)},
    {ANY(ECM_CUT_SET_TOOL), 0x77, kListed, 60, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_CUT_GET_REDO_AVAILABLE), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {ANY(ECM_CUT_GET_UNDO_AVAILABLE), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_CUT_HISTORY), ECC_CUT_UNDO, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_CUT_HISTORY), ECC_CUT_REDO, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_CUT_HISTORY), ECC_CUT_SHOW_ORIGINAL, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_CUT_HISTORY), 0x30, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_CUT_SET_MODE), ECC_CUT_MODE_DEFAULT, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_CUT_SET_MODE), ECC_CUT_MODE_PERCENT, kListed, 50, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_CUT_SET_MODE), ECC_CUT_MODE_APPLY, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_CUT_SET_MODE), 0x30, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {ANY(ECM_CUT_FREE), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},

    // ---- Resampling, filtering and the engine's OpenGL scene ----
    {LISTED(ECM_COMPUTE_VISIBLE_RECT), ECC_PLANE_A, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kOk)},
    {LISTED(ECM_COMPUTE_VISIBLE_RECT), ECC_PLANE_B, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kOk)},
    {LISTED(ECM_COMPUTE_VISIBLE_RECT), ECC_PLANE_C, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kOk)},
    {LISTED(ECM_COMPUTE_VISIBLE_RECT), ECC_PLANE_3D, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kOk)},
    {LISTED(ECM_COMPUTE_VISIBLE_RECT), ECC_PLANE_3D, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_COMPUTE_VISIBLE_RECT), 0x40, kOther, 0, 0, 0, Input::Zeros, A(kUnknown),
     A(kUnknown)},
    // Sample maps are for precomputed-sampling volumes only.
    {LISTED(ECM_RESAMPLE), ECC_PLANE_A, kListed, 0, 0, 0, Input::None, A(kMissing), A(kIndex)},
    {LISTED(ECM_RESAMPLE), ECC_PLANE_B, kListed, 0, 0, 0, Input::None, A(kMissing), A(kIndex)},
    {LISTED(ECM_RESAMPLE), ECC_PLANE_C, kListed, 0, 0, 0, Input::None, A(kMissing), A(kIndex)},
    {LISTED(ECM_RESAMPLE), ECC_RESAMPLE_VOLUME, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kIndex)},
    {LISTED(ECM_RESAMPLE), ECC_RESAMPLE_BUILD_A, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kIndex)},
    {LISTED(ECM_RESAMPLE), ECC_RESAMPLE_BUILD_B, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kIndex)},
    {LISTED(ECM_RESAMPLE), ECC_RESAMPLE_BUILD_C, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kIndex)},
    {OTHER(ECM_RESAMPLE), 0x70, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    // The selector is the sub-code; smoothing is for precomputed-sampling
    // volumes only (sampling kind 0 created, 40 prepared).
    {ANY(ECM_FILTER_VOLUME), 16, kListed, 0, 0, 0, Input::None, A(kIndex), A(kIndex)},
    {ANY(ECM_FREE_CARTESIAN_VOLUME), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_ROTATE_OBLIQUE), ECC_AXIS_X, kListed, 10, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_ROTATE_OBLIQUE), ECC_AXIS_Y, kListed, 10, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_ROTATE_OBLIQUE), ECC_AXIS_Z, kListed, 10, 0, 0, Input::None, A(kMissing), A(kOk)},
    {OTHER(ECM_ROTATE_OBLIQUE), 0x30, kOther, 10, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_SET_VCT_MODE), ECC_VCT_CROSS, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_SET_VCT_MODE), ECC_VCT_CUBE, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {OTHER(ECM_SET_VCT_MODE), 0x20, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    // The engine's GL scene: no window handle, a window (not offered), a
    // surface side beyond 576; the other GL rows find no scene.
    {LISTED(ECM_GL_CREATE_CONTEXT), ECC_GL_WINDOW, kListed, 0, 0, 0, Input::None, A(kParameter),
     A(kParameter)},
    {LISTED(ECM_GL_CREATE_CONTEXT), ECC_GL_WINDOW, kListed, 5, 0, 0, Input::None,
     A(ERR_CREATE_FAILED), A(ERR_CREATE_FAILED)},
    {LISTED(ECM_GL_CREATE_CONTEXT), ECC_GL_DIB, kListed, 64, 577, 0, Input::None, A(kRange),
     A(kRange)},
    {OTHER(ECM_GL_CREATE_CONTEXT), 0x20, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_GL_SET_PROJECTION), ECC_PLANE_A, kListed, 1, 1, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GL_SET_PROJECTION), ECC_PLANE_B, kListed, 1, 1, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GL_SET_PROJECTION), ECC_PLANE_C, kListed, 1, 1, 0, Input::None, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_GL_SET_PROJECTION), 0x30, kOther, 1, 1, 0, Input::None, A(kUnknown), A(kUnknown)},
    {ANY(ECM_GL_RESIZE_OFFSCREEN), 0x77, kListed, 64, 64, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_GL_UPLOAD_PLANE_TEXTURE), ECC_PLANE_A, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GL_UPLOAD_PLANE_TEXTURE), ECC_PLANE_B, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GL_UPLOAD_PLANE_TEXTURE), ECC_PLANE_C, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_GL_UPLOAD_PLANE_TEXTURE), 0x30, kOther, 0, 0, 0, Input::Zeros, A(kUnknown),
     A(kUnknown)},
    {LISTED(ECM_GL_ROTATE), ECC_AXIS_X, kListed, 10, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_GL_ROTATE), ECC_AXIS_Y, kListed, 10, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_GL_ROTATE), ECC_AXIS_Z, kListed, 10, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {OTHER(ECM_GL_ROTATE), 0x30, kOther, 10, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {ANY(ECM_GL_SCALE), 0x77, kListed, 2, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_GL_SET_AXIS_OFFSET), ECC_AXIS_X, kListed, 3, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GL_SET_AXIS_OFFSET), ECC_AXIS_Y, kListed, 3, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_GL_SET_AXIS_OFFSET), ECC_AXIS_Z, kListed, 3, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_GL_SET_AXIS_OFFSET), 0x30, kOther, 3, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {ANY(ECM_GL_RELEASE_SCENE), 0x77, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    // Box extraction (needs the renderer) and the second engine's load (no
    // second engine).
    {ANY(ECM_EXTRACT_BOX_VOLUMES), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_SECOND_ENGINE_LOAD), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_GET_VIEW_STATE), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {ANY(ECM_GET_VIEW_STATE), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_APPLY_PRESET), ECC_PRESET_100, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_APPLY_PRESET), ECC_PRESET_101, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_APPLY_PRESET), ECC_PRESET_102, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_APPLY_PRESET), ECC_PRESET_103, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_APPLY_PRESET), ECC_PRESET_104, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_APPLY_PRESET), ECC_PRESET_105, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {OTHER(ECM_APPLY_PRESET), 0x60, kOther, 0, 0, 0, Input::None, A(kIndex), A(kIndex)},
    // Slot 0 or 1; 2 and above store into slot 0; a negative slot is refused.
    {LISTED(ECM_VIEW_STATE), ECC_VIEW_STATE_READ, kListed, 1, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_VIEW_STATE), ECC_VIEW_STATE_READ, kListed, 5, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_VIEW_STATE), ECC_VIEW_STATE_READ, kListed, -1, 0, 0, Input::None, A(kMissing),
     A(kRange)},
    // Restoring an empty slot leaves the view as it is.
    {LISTED(ECM_VIEW_STATE), ECC_VIEW_STATE_RESTORE, kListed, 1, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_VIEW_STATE), ECC_VIEW_STATE_RESTORE, kListed, 2, 0, 0, Input::None, A(kMissing),
     A(kRange)},
    {OTHER(ECM_VIEW_STATE), 0x20, kOther, 1, 0, 0, Input::None, A(kOk), A(kOk)},

    // ---- View, orientation and oblique contour ----
    {LISTED(ECM_IMPORT_VOLUME), ECC_IMPORT_OPEN, kListed, 0, 0, 0, Input::LoadedFile, A(kOk),
     A(kOk)},
    {LISTED(ECM_IMPORT_VOLUME), ECC_IMPORT_OPEN, kListed, 0, 0, 0, Input::MissingFile,
     A(kCannotOpen), A(kCannotOpen)},
    {LISTED(ECM_IMPORT_VOLUME), ECC_IMPORT_HEADER, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {LISTED(ECM_IMPORT_VOLUME), ECC_IMPORT_HEADER, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    // Neither document holds slices.
    {LISTED(ECM_IMPORT_VOLUME), ECC_IMPORT_SLICE, kListed, 0, 0, 0, Input::Zeros, A(kNoSlices),
     A(kNoSlices)},
    {LISTED(ECM_IMPORT_VOLUME), ECC_IMPORT_RELEASE, kListed, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {OTHER(ECM_IMPORT_VOLUME), 0x40, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {LISTED(ECM_FRAME_BLEND), ECC_BLEND_SETUP, kListed, 2, 1, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_FRAME_BLEND), ECC_BLEND_SETUP, kListed, PICTURE_TABLE_ENTRIES + 1, 1, 0,
     Input::None, A(kMissing), A(kRange)},
    {LISTED(ECM_FRAME_BLEND), ECC_BLEND_FRAME_INDEX, kListed, 1, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    // No frame tables are set up: frame 0 has no pictures to blend.
    {LISTED(ECM_FRAME_BLEND), ECC_BLEND_GREY, kListed, 0, 50, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_FRAME_BLEND), ECC_BLEND_GREY, kListed, 0, 50, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_FRAME_BLEND), ECC_BLEND_COLOR, kListed, 0, 50, 0, Input::Zeros, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_FRAME_BLEND), ECC_BLEND_COLOR, kListed, 0, 50, 0, Input::None, A(kMissing),
     A(kMissing)},
    {LISTED(ECM_FRAME_BLEND), ECC_BLEND_RESET, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {OTHER(ECM_FRAME_BLEND), 0x22, kOther, 0, 0, 0, Input::None, A(kUnknown), A(kUnknown)},
    {ANY(ECM_GET_MM_PER_PIXEL), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {ANY(ECM_GET_MM_PER_PIXEL), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    // R.P0 and R.P1 are the first and last slice (their values are checked
    // against the view geometry in CatalogueTest).
    {LISTED(ECM_GET_VISIBLE_SLICE_RANGE), ECC_PLANE_A, kListed, 0, 0, 0, Input::None, A(kMissing),
     Words(kOk, kDontCare, kDontCare)},
    {LISTED(ECM_GET_VISIBLE_SLICE_RANGE), ECC_PLANE_B, kListed, 0, 0, 0, Input::None, A(kMissing),
     Words(kOk, kDontCare, kDontCare)},
    {LISTED(ECM_GET_VISIBLE_SLICE_RANGE), ECC_PLANE_C, kListed, 0, 0, 0, Input::None, A(kMissing),
     Words(kOk, kDontCare, kDontCare)},
    {OTHER(ECM_GET_VISIBLE_SLICE_RANGE), 0x30, kOther, 0, 0, 0, Input::None, A(kUnknown),
     A(kUnknown)},
    // The measurement scene (not built yet) and the second engine (none).
    {ANY(ECM_SCENE_CONTOUR_SLICES), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_SECOND_ENGINE_LOAD_FULL), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {ANY(ECM_RESET_VIEW), 0x77, kListed, VIEW3D_MODE_NORMAL, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {ANY(ECM_ORIENTATION_RENDER), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_SELECT_PLANE), ECC_PLANE_A, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_SELECT_PLANE), ECC_PLANE_B, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_SELECT_PLANE), ECC_PLANE_C, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_SET_SELECT_PLANE), ECC_PLANE_3D, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_SET_SELECT_PLANE), ECC_SELECT_PLANE_82, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_SET_SELECT_PLANE), ECC_SELECT_PLANE_83, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_SET_SELECT_PLANE), ECC_SELECT_PLANE_84, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_SET_SELECT_PLANE), ECC_SELECT_PLANE_85, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {OTHER(ECM_SET_SELECT_PLANE), 0x40, kOther, 0, 0, 0, Input::None, A(kIndex), A(kIndex)},
    {ANY(ECM_ORIENTATION_ROTATE), 0x77, kListed, 10, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_ORIENTATION_ROTATE_AXIS), ECC_AXIS_X, kListed, 10, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_ORIENTATION_ROTATE_AXIS), ECC_AXIS_Y, kListed, 10, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_ORIENTATION_ROTATE_AXIS), ECC_AXIS_Z, kListed, 10, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {OTHER(ECM_ORIENTATION_ROTATE_AXIS), 0x30, kOther, 10, 0, 0, Input::None, A(kOk), A(kOk)},
    {ANY(ECM_OH_EXIT), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_ORIENTATION_TRANSLATE), 0x77, kListed, 3, 4, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_ORIENTATION_SET_SIZE), 0x77, kListed, 100, 100, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_GET_VOXEL_SIZE_MM), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kNoSize), A(kOk)},
    {ANY(ECM_GET_VOXEL_SIZE_MM), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_GET_REF_SIZE_MM), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kNoSize), A(kOk)},
    {ANY(ECM_GET_REF_SIZE_MM), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_SET_REF_SIZE_MM), 0x77, kListed, 0, 0, 0, Input::RefSize, A(kMissing), A(kOk)},
    {ANY(ECM_SET_REF_SIZE_MM), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {LISTED(ECM_GET_LAST_SLICE), ECC_AXIS_X, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_LAST_SLICE), ECC_AXIS_Y, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_LAST_SLICE), ECC_AXIS_Z, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {LISTED(ECM_GET_LAST_SLICE), ECC_AXIS_Z, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kMissing)},
    {OTHER(ECM_GET_LAST_SLICE), 0x30, kOther, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_START, kListed, 10, 10, CUT_LINE_STRAIGHT,
     Input::None, A(kMissing), A(kOk)},
    // A point off plane A's 48 x 48 image.
    {LISTED(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_START, kListed, 10, kSide, CUT_LINE_STRAIGHT,
     Input::None, A(kMissing), A(kRange)},
    {LISTED(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_EXTEND, kListed, 10, 20, 0, Input::None, A(kMissing),
     A(kOk)},
    {LISTED(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_FINISH, kListed, 12, 30, 0, Input::None, A(kMissing),
     A(kOk)},
    {OTHER(ECM_OBLIQUE_CONTOUR), 0x30, kOther, 10, 10, 0, Input::None, A(kOk), A(kOk)},
    {ANY(ECM_OBLIQUE_CONTOUR_CLEAR), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    // An empty line: first row 0, last = first + 0 points - 1.
    {ANY(ECM_GET_OBLIQUE_MARKER_POS), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing),
     Words(kOk, Is(0), Is(-1))},
    // Offsets of an empty line are refused.
    {LISTED(ECM_SET_OBLIQUE_OFFSET), ECC_OFFSET_1, kListed, 3, 0, 0, Input::None, A(kMissing),
     A(kRange)},
    {LISTED(ECM_SET_OBLIQUE_OFFSET), ECC_OFFSET_2, kListed, 3, 0, 0, Input::None, A(kMissing),
     A(kRange)},
    {OTHER(ECM_SET_OBLIQUE_OFFSET), 0x20, kOther, 3, 0, 0, Input::None, A(kOk), A(kOk)},
    {ANY(ECM_SET_OBLIQUE_CONTOUR_4SAVE), 0x77, kListed, 1, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {ANY(ECM_SET_OBLIQUE_CONTOUR_4SAVE), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kCount),
     A(kCount)},
    {LISTED(ECM_GET_OBLIQUE_CONTOUR_4LOAD), ECC_CONTOUR_NUMBER, kListed, 0, 0, 0, Input::None,
     Words(kOk, Is(0)), Words(kOk, Is(0))},
    {LISTED(ECM_GET_OBLIQUE_CONTOUR_4LOAD), ECC_CONTOUR_DATA, kListed, 0, 0, 0, Input::Zeros,
     A(kOk), A(kOk)},
    {LISTED(ECM_GET_OBLIQUE_CONTOUR_4LOAD), ECC_CONTOUR_DATA, kListed, 0, 0, 0, Input::None,
     A(kMissing), A(kMissing)},
    {OTHER(ECM_GET_OBLIQUE_CONTOUR_4LOAD), 0x20, kOther, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_UPDATE_TRANSFORM), ECC_PLANE_A, kListed, 7, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_UPDATE_TRANSFORM), ECC_PLANE_B, kListed, 0, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_UPDATE_TRANSFORM), ECC_PLANE_C, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_UPDATE_TRANSFORM), ECC_PLANE_3D, kListed, 0, 0, 0, Input::None, A(kMissing),
     A(kOk)},
    {OTHER(ECM_UPDATE_TRANSFORM), 0x40, kOther, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {LISTED(ECM_MOVE_PLANE), ECC_AXIS_X, kListed, 150, -50, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_MOVE_PLANE), ECC_AXIS_Y, kListed, 150, -50, 0, Input::None, A(kMissing), A(kOk)},
    {LISTED(ECM_MOVE_PLANE), ECC_AXIS_Z, kListed, 150, -50, 0, Input::None, A(kMissing), A(kOk)},
    {OTHER(ECM_MOVE_PLANE), 0x30, kOther, 150, -50, 0, Input::None, A(kOk), A(kOk)},
    {ANY(ECM_GET_VIEW_VECTORS), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kMissing), A(kOk)},
    {ANY(ECM_GET_VIEW_VECTORS), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_SET_VIEW_VECTORS), 0x77, kListed, 0, 0, 0, Input::Axes, A(kMissing), A(kOk)},
    {ANY(ECM_SET_VIEW_VECTORS), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_SET_INVERT), 0x77, kListed, 1, 0, 0, Input::None, A(kMissing), A(kOk)},
    {ANY(ECM_SET_INVERT), 0x77, kListed, 2, 0, 0, Input::None, A(kMissing), A(kRange)},
    // R.P0 the camera zoom percent (100 after a preparation), R.P1 and R.P2
    // the camera offsets (none yet), the Ptr word the camera record.
    {LISTED(ECM_CAMERA_STATE), ECC_CAMERA_GET, kListed, 0, 0, 0, Input::Zeros, A(kMissing),
     Answer{kOk, Is(100), Is(0), Is(0), PtrWord::Replaced}},
    {LISTED(ECM_CAMERA_STATE), ECC_CAMERA_CAPTURE, kListed, 0, 0, 0, Input::None, A(kMissing),
     Words(kOk, Is(100))},
    {OTHER(ECM_CAMERA_STATE), 0x20, kOther, 0, 0, 0, Input::None, A(kOk), A(kOk)},
    {ANY(ECM_SET_PARAM_BLOCK), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {ANY(ECM_SET_PARAM_BLOCK), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_GET_PARAM_BLOCK), 0x77, kListed, 0, 0, 0, Input::Zeros, A(kOk), A(kOk)},
    {ANY(ECM_GET_PARAM_BLOCK), 0x77, kListed, 0, 0, 0, Input::None, A(kMissing), A(kMissing)},
    {ANY(ECM_CSI_MODE), 0x77, kListed, 1, 10, 0, Input::None, A(kMissing), A(kOk)},
};

#undef LISTED
#undef ANY
#undef OTHER

// The scene messages 0x10000 to 0x20004 belong to the measurement scene's
// own catalogue; every other number is in the table above.
bool IsSceneHolderMessage(uint32_t message)
{
    return message >= ECM_SCENE_CREATE && message <= ECM_SCENE_ADD_RESULT;
}

uint8_t Pattern(int32_t x, int32_t y, int32_t z)
{
    return static_cast<uint8_t>(5 * x + 3 * y + 7 * z);
}

class CatalogueTable : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        SetOrientationRendererMaker([this] {
            return std::unique_ptr<OrientationRenderer>(std::make_unique<FakeOrientationRenderer>(
                orientationCalls_, OrientationRenderer::Vector{1.0, 2.0, 3.0}));
        });
        WriteGreyQdr(folder_.File("volume.qdr"), MakeVolume(kNx, kNy, kNz, Pattern));
    }

    void TearDown() override
    {
        EngineStateTest::TearDown();
        SetOrientationRendererMaker({});
    }

    void EnterState(bool prepared)
    {
        if (!prepared) {
            ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
            return;
        }
        ASSERT_EQ(LoadAndPrepare(folder_.File("volume.qdr")).Result, ERR_OK);
        for (int32_t index = 0; index < 4; ++index) {
            ASSERT_EQ(SetViewSize(index, kSide, kSide), ERR_OK);
        }
    }

    void* PtrFor(Input input, std::vector<uint8_t>& buffer)
    {
        switch (input) {
            case Input::None:
                return nullptr;
            case Input::Zeros:
                buffer.assign(kBufferBytes, 0);
                return buffer.data();
            case Input::LoadedFile:
                path_ = folder_.File("volume.qdr");
                return path_.data();
            case Input::SaveFile:
                path_ = folder_.File("saved.qdr");
                return path_.data();
            case Input::MissingFile:
                path_ = folder_.File("absent.qdr");
                return path_.data();
            case Input::RefSize:
                doubles_ = {100.0};
                return doubles_.data();
            case Input::Axes:
                doubles_ = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
                return doubles_.data();
            case Input::Angles:
                doubles_ = {0.25, -0.25};
                return doubles_.data();
        }
        return nullptr;
    }

    // Each row on a fresh engine in the state.
    void RunTable(bool prepared)
    {
        for (const Row& row : kRows) {
            SCOPED_TRACE(::testing::Message()
                         << row.Name << " cmd 0x" << std::hex << row.Cmd << std::dec << " P0 "
                         << row.P0 << (prepared ? " (prepared)" : " (created)"));
            EnterState(prepared);
            std::vector<uint8_t> buffer;
            void* ptr = PtrFor(row.Ptr, buffer);
            const Msg3DReply reply = Msg3DCall(row.Msg, row.Cmd, row.P0, row.P1, row.P2, ptr, ptr);
            const Answer& answer = prepared ? row.Prepared : row.Created;
            const bool replaced = answer.Ptr == PtrWord::Replaced;
            EXPECT_TRUE(
                ReplyMatches(reply, ExpectedReply{.Result = answer.Result,
                                                  .Ptr = replaced ? kAnyPointer : PointsTo(ptr),
                                                  .Param0 = answer.P0,
                                                  .Param1 = answer.P1,
                                                  .Param2 = answer.P2}));
            if (replaced) {
                EXPECT_NE(reply.Ptr, nullptr);
                EXPECT_NE(reply.Ptr, ptr);
            }
        }
    }

    ScratchFolder folder_;
    std::vector<std::string> orientationCalls_;
    std::string path_;
    std::vector<double> doubles_;
};

TEST_F(CatalogueTable, EveryRowOnACreatedEngine)
{
    RunTable(false);
}

TEST_F(CatalogueTable, EveryRowOnAPreparedEngine)
{
    RunTable(true);
}

// Every (message, sub-code) pair the catalogue knows has a row, every
// message with a list of sub-codes has an "other" row, and every message
// that takes any sub-code has a row; no row names a pair the catalogue does
// not list.
TEST(CatalogueTableCoverage, EveryMessageAndSubCodeHasARow)
{
    std::set<std::pair<uint32_t, uint32_t>> listed;
    std::set<uint32_t> others;
    std::set<uint32_t> anyRows;
    for (const Row& row : kRows) {
        if (row.Other) {
            others.insert(row.Msg);
        } else {
            listed.insert({row.Msg, row.Cmd});
            anyRows.insert(row.Msg);
        }
    }
    size_t pairs = 0;
    for (const CatalogueRow& message : CatalogueRows()) {
        if (IsSceneHolderMessage(message.Message)) {
            continue;
        }
        SCOPED_TRACE(message.Name);
        if (message.TakesEverySubCode()) {
            EXPECT_TRUE(anyRows.contains(message.Message));
            ++pairs;
            continue;
        }
        for (const auto codes : {message.SubCodes, message.IdleSubCodes}) {
            for (const uint32_t code : codes) {
                EXPECT_TRUE(listed.contains({message.Message, code}))
                    << "sub-code 0x" << std::hex << code;
                ++pairs;
            }
        }
        EXPECT_TRUE(others.contains(message.Message));
        for (const Row& row : kRows) {
            if (row.Msg == message.Message) {
                EXPECT_EQ(message.KnowsSubCode(row.Cmd), !row.Other)
                    << "sub-code 0x" << std::hex << row.Cmd;
            }
        }
    }
    // Each row's message is in the catalogue under its msg3d.h name.
    for (const Row& row : kRows) {
        const CatalogueRow* message = FindCatalogueRow(row.Msg);
        ASSERT_NE(message, nullptr) << row.Name;
        EXPECT_STREQ(message->Name, row.Name);
    }
    EXPECT_EQ(listed.size(), pairs);
}

}  // namespace
}  // namespace quadrel::test
