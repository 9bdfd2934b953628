// The setting and view rows of the catalogue through Msg3DPool, on a created
// engine with nothing loaded and on a prepared Cartesian engine; the view
// geometry driven through its messages against a ViewGeometry driven by the
// same calls; the setting chains and their refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/InfoBlock.h"
#include "engine/document/VolumeDocument.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/glview/ViewGeometry.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/reference/SectionPlaneReference.h"

namespace quadrel::test {
namespace {

// Sends setting and view messages to the engine and checks each reply in two ways: a table of rows
// with a fixed answer per engine state, and tests that compare values with results worked out
// independently. The table runs top to bottom on one engine, so a row acts on the state left by
// the rows above it. Prepare() writes a synthetic volume to a scratch file, loads it and sizes
// four views, and has to come before any reference object that reads the engine's header. The
// geometry tests then put every change through twice, once as a message and once as a direct call,
// and compare matrices, images and view state.
constexpr int32_t kNx = 20;
constexpr int32_t kNy = 24;
constexpr int32_t kNz = 28;
// Side in pixels of the square views. Pixel indices run 0 to 47, which is why the contour start at
// 10, 48 in the table is refused on a prepared engine.
constexpr int32_t kSide = 48;

// Short names that keep the two answer columns of the table readable. kMissing stands both for an
// absent renderer or view geometry and for a null Ptr.
constexpr uint32_t kOk = ERR_OK;
constexpr uint32_t kMissing = ERR_NULL_OBJECT;
constexpr uint32_t kRange = ERR_OUT_OF_RANGE;
constexpr uint32_t kUnknown = ERR_UNKNOWN_MESSAGE;
constexpr uint32_t kIndex = ERR_BAD_INDEX;
// A millimetre figure of a volume without a voxel size (the created engine's
// empty document).
constexpr uint32_t kNoSize = ERR_BAD_SIZE;

// Gives neighbouring voxels different values so that a shifted or swapped axis shows in an image.
// The cast wraps modulo 256: (1, 2, 3) gives 7 + 6 + 6 + 0 = 19, while the last voxel (19, 23, 27)
// gives 133 + 69 + 54 + 44 = 300 and is stored as 44.
uint8_t Pattern(int32_t x, int32_t y, int32_t z)
{
    return static_cast<uint8_t>(7 * x + 3 * y + 2 * z + ((x * y + z) % 5) * 11);
}

// What a row hands the engine at Ptr.
enum class PtrKind : uint8_t { None, Buffer, Double100, DoubleZero };

// One message with its sub-code and parameters, and the answer expected in each of the two engine
// states. The field order has to stay as it is, because the rows are filled by position.
struct CatalogueCase {
    uint32_t Msg;
    const char* Name;
    uint32_t Cmd;
    int32_t P0;
    int32_t P1;
    int32_t P2;
    // Chooses the pointer RunTable() builds for the row; None sends null, which is itself a tested
    // input for the messages that need a buffer.
    PtrKind Ptr;
    // The two columns also pin the order of the engine's checks. Magnification 24 is out of range,
    // yet without a view geometry the answer is kMissing; a gray window starting at -1 answers
    // kRange in both states, so its range is checked first.
    uint32_t Unprepared;
    uint32_t Prepared;
};

// Fills Msg and Name from one token, so the text in a failure message can't drift from the value
// sent. The # operator takes the token unexpanded and gives "ECM_SET_GAMMA", not its number.
#define ROW(number) number, #number

// The rows of the settings and view messages: each listed sub-code and the
// "other" answer, with the answers of a created engine (a document, no
// renderer or view geometry) and of a prepared one.
const CatalogueCase kCases[] = {
    {ROW(ECM_SET_RENDER_MODE), 0, 2, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_GET_CROP_BOX), ECC_AXIS_X, 0, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_GET_CROP_BOX), ECC_EXTENT_Z, 0, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_GET_CROP_BOX), 0x60, 0, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_SET_CROP_START), ECC_AXIS_Y, 2, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_SET_CROP_START), ECC_AXIS_Y, -1, 0, 0, PtrKind::None, kRange, kRange},
    {ROW(ECM_SET_CROP_START), 0x30, 2, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_SET_CROP_END), ECC_AXIS_Z, 20, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_SET_CROP_END), 0x30, 20, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_SET_VIEW_ANGLE), ECC_AXIS_Y, 30, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_VIEW_ANGLE), 0x30, 30, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_SET_MAGNIFICATION), 0, 24, 0, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_SET_MAGNIFICATION), 0, 25, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_MAGNIFICATION), 0, 400, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_MAGNIFICATION), 0, 401, 0, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_TRANSLATE_VIEW), ECC_AXIS_X, 5, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_TRANSLATE_VIEW), 0x30, 5, 0, 0, PtrKind::None, kUnknown, kUnknown},
    // The window is accepted; the rebuild needs the renderer.
    {ROW(ECM_SET_GRAY_WINDOW), 0, 10, 200, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_GRAY_WINDOW), 0, -1, 200, 0, PtrKind::None, kRange, kRange},
    {ROW(ECM_SET_GRAY_WINDOW), 0, 10, 256, 0, PtrKind::None, kRange, kRange},
    {ROW(ECM_SET_GRAY_WINDOW), 0, 10, 10, 0, PtrKind::None, kRange, kRange},
    {ROW(ECM_NO_OPERATION), 0x77, 0, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_SET_IMAGE_MIX), 0, 50, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_IMAGE_MIX), 0, 101, 0, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_SET_IMAGE_MIX), 0, -1, 0, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_SET_GAMMA), 0, 1, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_GAMMA), 0, 3, 0, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_SET_THRESHOLDS), 0, 10, 200, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_ROTATE_OBLIQUE), ECC_AXIS_Z, 10, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_ROTATE_OBLIQUE), 0x30, 10, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_SET_VCT_MODE), ECC_VCT_CUBE, 0, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_SET_VCT_MODE), 0x20, 0, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_GL_RELEASE_SCENE), 0, 0, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_GET_VIEW_STATE), 0, 0, 0, 0, PtrKind::Buffer, kMissing, kOk},
    {ROW(ECM_GET_VIEW_STATE), 0, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_APPLY_PRESET), ECC_PRESET_100, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_APPLY_PRESET), ECC_PRESET_103, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_APPLY_PRESET), ECC_PRESET_105, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_APPLY_PRESET), 0x60, 0, 0, 0, PtrKind::None, kIndex, kIndex},
    {ROW(ECM_GET_MM_PER_PIXEL), 0, 0, 0, 0, PtrKind::Buffer, kMissing, kOk},
    {ROW(ECM_GET_MM_PER_PIXEL), 0, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_GET_VOXEL_SIZE_MM), 0, 0, 0, 0, PtrKind::Buffer, kNoSize, kOk},
    {ROW(ECM_GET_VOXEL_SIZE_MM), 0, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_GET_REF_SIZE_MM), 0, 0, 0, 0, PtrKind::Buffer, kNoSize, kOk},
    {ROW(ECM_GET_REF_SIZE_MM), 0, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_SET_REF_SIZE_MM), 0, 0, 0, 0, PtrKind::Double100, kMissing, kOk},
    {ROW(ECM_SET_REF_SIZE_MM), 0, 0, 0, 0, PtrKind::DoubleZero, kMissing, kRange},
    {ROW(ECM_SET_REF_SIZE_MM), 0, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_GET_LAST_SLICE), ECC_AXIS_Y, 0, 0, 0, PtrKind::Buffer, kMissing, kOk},
    {ROW(ECM_GET_LAST_SLICE), ECC_AXIS_Y, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_GET_LAST_SLICE), 0x30, 0, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_UPDATE_TRANSFORM), ECC_PLANE_A, 7, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_UPDATE_TRANSFORM), ECC_PLANE_3D, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_UPDATE_TRANSFORM), 0x40, 0, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_MOVE_PLANE), ECC_AXIS_Z, 150, -50, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_MOVE_PLANE), 0x30, 150, -50, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_SET_INVERT), 0, 1, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_INVERT), 0, 2, 0, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_CSI_MODE), 0, 0, 10, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_COMPUTE_VISIBLE_RECT), ECC_PLANE_3D, 0, 0, 0, PtrKind::Buffer, kMissing, kOk},
    {ROW(ECM_COMPUTE_VISIBLE_RECT), ECC_PLANE_A, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_COMPUTE_VISIBLE_RECT), 0x40, 0, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_VIEW_STATE), ECC_VIEW_STATE_READ, 1, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_VIEW_STATE), ECC_VIEW_STATE_RESTORE, 1, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_VIEW_STATE), ECC_VIEW_STATE_RESTORE, 2, 0, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_VIEW_STATE), 0x20, 0, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_START, 10, 10, CUT_LINE_STRAIGHT, PtrKind::None,
     kMissing, kOk},
    {ROW(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_EXTEND, 10, 20, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_START, 10, 48, CUT_LINE_STRAIGHT, PtrKind::None,
     kMissing, kRange},
    {ROW(ECM_OBLIQUE_CONTOUR), 0x30, 0, 0, 0, PtrKind::None, kOk, kOk},
    // One point: rows 0 to 0.
    {ROW(ECM_GET_OBLIQUE_MARKER_POS), 0, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_OBLIQUE_OFFSET), ECC_OFFSET_1, 3, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_OBLIQUE_CONTOUR), ECC_CONTOUR_FINISH, 12, 30, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_OBLIQUE_CONTOUR_CLEAR), 0, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_SET_OBLIQUE_OFFSET), ECC_OFFSET_2, 3, 0, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_SET_OBLIQUE_OFFSET), 0x20, 3, 0, 0, PtrKind::None, kOk, kOk},
    {ROW(ECM_GET_PARAM_BLOCK), 0, 0, 0, 0, PtrKind::Buffer, kOk, kOk},
    {ROW(ECM_GET_PARAM_BLOCK), 0, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_SET_PARAM_BLOCK), 0, 0, 0, 0, PtrKind::Buffer, kOk, kOk},
    {ROW(ECM_SET_PARAM_BLOCK), 0, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_CAMERA_STATE), 0x20, 0, 0, 0, PtrKind::None, kOk, kOk},
    // Sample maps are for precomputed-sampling volumes only.
    {ROW(ECM_RESAMPLE), ECC_PLANE_B, 0, 0, 0, PtrKind::None, kMissing, kIndex},
    {ROW(ECM_RESAMPLE), ECC_RESAMPLE_VOLUME, 0, 0, 0, PtrKind::None, kMissing, kIndex},
    {ROW(ECM_RESAMPLE), ECC_RESAMPLE_BUILD_C, 0, 0, 0, PtrKind::None, kMissing, kIndex},
    {ROW(ECM_RESAMPLE), 0x70, 0, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_FREE_CARTESIAN_VOLUME), 0, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_FRAME_BLEND), ECC_BLEND_SETUP, 2, 1, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_FRAME_BLEND), ECC_BLEND_SETUP, 362, 1, 0, PtrKind::None, kMissing, kRange},
    {ROW(ECM_FRAME_BLEND), ECC_BLEND_FRAME_INDEX, 1, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_FRAME_BLEND), ECC_BLEND_GREY, 0, 50, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_FRAME_BLEND), ECC_BLEND_COLOR, 0, 50, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_FRAME_BLEND), ECC_BLEND_GREY, 5, 50, 0, PtrKind::Buffer, kMissing, kIndex},
    {ROW(ECM_FRAME_BLEND), ECC_BLEND_RESET, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_FRAME_BLEND), 0x22, 0, 0, 0, PtrKind::None, kUnknown, kUnknown},
    // The orientation renderer comes with the preparation (the rows that
    // answer in reply words or draw are tested with the orientation rows).
    {ROW(ECM_RESET_VIEW), 0, VIEW3D_MODE_NORMAL, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_GET_VISIBLE_SLICE_RANGE), 0x30, 0, 0, 0, PtrKind::None, kUnknown, kUnknown},
    {ROW(ECM_SET_SELECT_PLANE), 0x40, 0, 0, 0, PtrKind::None, kIndex, kIndex},
    {ROW(ECM_SET_SELECT_PLANE), ECC_SELECT_PLANE_85, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_OH_EXIT), 0, 0, 0, 0, PtrKind::None, kMissing, kOk},
    {ROW(ECM_GET_VIEW_VECTORS), 0, 0, 0, 0, PtrKind::Buffer, kMissing, kOk},
    {ROW(ECM_SET_VIEW_VECTORS), 0, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    // The GL scene (no issue of this set wires it).
    {ROW(ECM_GL_SET_PROJECTION), ECC_AXIS_X, 0, 0, 0, PtrKind::None, kMissing, kMissing},
    {ROW(ECM_GL_SCALE), 0, 2, 0, 0, PtrKind::None, kMissing, kMissing},
};

#undef ROW

// Fixture that holds the source voxels next to the engine under test, so a reference image can be
// sampled from the same data that went into the file.
class Catalogue : public EngineStateTest {
protected:
    ScratchFolder folder_;
    GreyVolume volume_ = MakeVolume(kNx, kNy, kNz, Pattern);

    // Returns void because the ASSERT macros leave the function with a plain return. The view
    // sizes come after the load, and messages that divide by plane A's side, such as
    // ECM_GET_MM_PER_PIXEL, depend on them.
    void Prepare()
    {
        const std::string path = folder_.File("catalogue.qdr");
        WriteGreyQdr(path, volume_);
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
        // The same four views, at the same side, are sized in CatalogueGeometry; a change here has
        // to be made there too, or the matrices stop matching.
        for (int32_t index = 0; index < 4; ++index) {
            ASSERT_EQ(SetViewSize(index, kSide, kSide), ERR_OK);
        }
    }

    // Sends every row; each reply carries Aux 1, P0-P2 untouched unless the
    // row answers in them, and the caller's Ptr word unchanged.
    static void RunTable(bool prepared)
    {
        // Nothing resets the engine between rows. The contour rows go start, extend, finish,
        // clear, and the blend set-up comes before the frame index, so a new row belongs where the
        // state it needs already exists.
        for (const CatalogueCase& row : kCases) {
            // The checks below are shared by all rows, so the trace is what tells which one
            // failed. std::hex stays in force on a stream, hence std::dec before P0; without it 30
            // would print as 1e.
            SCOPED_TRACE(testing::Message() << row.Name << " cmd 0x" << std::hex << row.Cmd
                                            << std::dec << " P0 " << row.P0);
            // Made afresh for each row so no output carries over to the next. It serves as input
            // too, for ECM_SET_PARAM_BLOCK, and its 64 bytes must cover the largest record a
            // Buffer row reads or writes.
            std::vector<uint8_t> buffer(64, 0xEE);
            double value = row.Ptr == PtrKind::Double100 ? 100.0 : 0.0;
            void* ptr = nullptr;
            if (row.Ptr == PtrKind::Buffer) {
                ptr = buffer.data();
            } else if (row.Ptr != PtrKind::None) {
                ptr = &value;
            }
            // The pointer goes into both pointer arguments, so the table needn't record which of
            // them a message uses.
            const Msg3DReply reply = Msg3DCall(row.Msg, row.Cmd, row.P0, row.P1, row.P2, ptr, ptr);
            // One table serves both runs; the flag picks the column and must agree with the state
            // the calling test has set up.
            EXPECT_EQ(reply.Result, prepared ? row.Prepared : row.Unprepared);
            EXPECT_EQ(reply.Aux, 1u);
            EXPECT_EQ(reply.Ptr, ptr);
            EXPECT_EQ(reply.Param1, 0);
            EXPECT_EQ(reply.Param2, 0);
            // ECM_GET_CROP_BOX puts its value in Param0, and the table has no column for it.
            // Elsewhere 0 is expected even where the row sent P0 as 30, so the reply words are not
            // an echo of the parameters.
            if (row.Msg != ECM_GET_CROP_BOX) {
                EXPECT_EQ(reply.Param0, 0);
            }
        }
    }

    // Shorthand for messages that don't need P2, which is sent as 0. Like RunTable() it passes the
    // pointer in both places, so it suits reading and writing messages alike.
    static Msg3DReply Send(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0,
                           void* ptr = nullptr)
    {
        return Msg3DCall(msg, cmd, p0, p1, 0, ptr, ptr);
    }
};

TEST_F(Catalogue, SettingRowsOnACreatedEngine)
{
    // Creation alone gives the engine a document but no renderer or view geometry, which is the
    // state the Unprepared column describes.
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    RunTable(false);
}

TEST_F(Catalogue, SettingRowsOnAPreparedEngine)
{
    Prepare();
    RunTable(true);
}

// The reference geometry of the test volume with planes A to D at
// kSide x kSide.
class CatalogueGeometry : public ReferenceGeometry {
public:
    // Uses EXPECT because a constructor can't contain the fatal ASSERT macros. The header passed
    // in must be that of the loaded volume, so construct this after Prepare().
    explicit CatalogueGeometry(const ScanInfoBlock& header) : ReferenceGeometry(header, kNx, kNy, kNz)
    {
        for (int32_t view = PLANE_A; view <= PLANE_A + 3; ++view) {
            EXPECT_EQ(Get().SetViewSize(view, kSide, kSide), ERR_OK);
        }
    }
};

// The visible slice range of planes A, B and C: the view geometry over the
// orientation renderer's ranges.
TEST_F(Catalogue, VisibleSliceRangeUsesTheOrientationRanges)
{
    Prepare();
    CatalogueGeometry reference(EngineHeader());
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES);
    // The raw header is fetched through the entry so that the separate orientation renderer below
    // builds its geometry from the same bytes the engine holds.
    ASSERT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_SCAN, 0, 0, 0, nullptr, header.data()).Result,
              ERR_OK);
    OrientationRenderer orientation;
    ASSERT_EQ(orientation.BuildGeometry(header.data(), nullptr, nullptr), ERR_OK);
    std::array<int32_t, 3> minima{};
    std::array<int32_t, 3> maxima{};
    ASSERT_EQ(orientation.GetRanges(minima, maxima), ERR_OK);
    for (const uint32_t cmd : {ECC_AXIS_X, ECC_AXIS_Y, ECC_AXIS_Z}) {
        SCOPED_TRACE(cmd);
        int32_t first = -1;
        int32_t last = -1;
        // The axis sub-codes step by 0x10, so shifting right by 4 turns one into a plane offset:
        // 0x10 gives 1 and picks PLANE_A + 1.
        ASSERT_EQ(reference.Get().GetVisibleSliceRange(PLANE_A + static_cast<int32_t>(cmd >> 4),
                                                       first, last, minima, maxima),
                  ERR_OK);
        const Msg3DReply reply = Msg3DCall(ECM_GET_VISIBLE_SLICE_RANGE, cmd);
        ASSERT_EQ(reply.Result, ERR_OK);
        // The range comes back in the reply words, first slice in Param0 and last in Param1, with
        // no buffer involved.
        EXPECT_EQ(reply.Param0, first);
        EXPECT_EQ(reply.Param1, last);
    }
}

// Each step goes to the engine as a message and to the reference geometry as
// the call the engine makes; after each, plane A's image through
// ECM_EXECUTE / ECM_GET_IMAGE equals the reference plane of the reference
// matrix, and the view state records agree.
TEST_F(Catalogue, ViewGeometryThroughMessagesMatchesTheClassLevelMatrices)
{
    Prepare();
    CatalogueGeometry reference(EngineHeader());
    ViewGeometry& geometry = reference.Get();
    // Pairs a message with the geometry calls it should amount to. Direct has to repeat them in
    // full and in order, since the results are compared without tolerance.
    struct Step {
        const char* Name;
        uint32_t Msg;
        uint32_t Cmd;
        int32_t P0;
        std::function<void(ViewGeometry&)> Direct;
    };
    // The steps build on one another, with no reset on either side, so one wrong step also shows
    // in those after it. Percentages become factors on the direct side: 150 is SetZoom(1.5).
    const std::vector<Step> steps{
        {"rotate y 30", ECM_SET_VIEW_ANGLE, ECC_AXIS_Y, 30,
         [](ViewGeometry& g) {
             // One angle message stands for two geometry calls, one turning the section planes and
             // one the volume. Axis Y is index 1 in both.
             EXPECT_EQ(g.RotatePlanes(1, 30.0), ERR_OK);
             EXPECT_EQ(g.SetVolumeRotationStep(1, 30.0), ERR_OK);
         }},
        {"zoom 150", ECM_SET_MAGNIFICATION, 0, 150,
         [](ViewGeometry& g) { EXPECT_EQ(g.SetZoom(1.5), ERR_OK); }},
        {"pan x 4", ECM_TRANSLATE_VIEW, ECC_AXIS_X, 4,
         [](ViewGeometry& g) { EXPECT_EQ(g.Translate(0, 4), ERR_OK); }},
        {"rotate x -20", ECM_SET_VIEW_ANGLE, ECC_AXIS_X, -20,
         [](ViewGeometry& g) {
             EXPECT_EQ(g.RotatePlanes(0, -20.0), ERR_OK);
             EXPECT_EQ(g.SetVolumeRotationStep(0, -20.0), ERR_OK);
         }},
        {"preset 102", ECM_APPLY_PRESET, ECC_PRESET_102, 0,
         [](ViewGeometry& g) { EXPECT_EQ(g.ApplyPreset(102), ERR_OK); }},
    };
    // The last argument is the number of voxels in one slice, 20 * 24 = 480, which is the distance
    // between neighbouring z positions in the voxel array.
    const planes_test::ReferenceVolume volume{volume_.Voxels.data(), kNx, kNy, kNz, kNx * kNy};
    // One byte per pixel, so 48 * 48 = 2304 bytes.
    const size_t bytes = static_cast<size_t>(kSide) * kSide;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        ASSERT_EQ(Msg3DCall(step.Msg, step.Cmd, step.P0).Result, ERR_OK);
        step.Direct(geometry);
        // Changing the geometry doesn't supply a new picture by itself here: the plane is executed
        // after each step, before its image is read.
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A).Result, ERR_OK);
        CanaryBuffer image(bytes);
        ASSERT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, 0, nullptr, image.Data()).Result,
                  ERR_OK);
        ViewMatrix matrix{};
        ASSERT_EQ(geometry.BuildViewMatrix(0, PLANE_A, matrix), ERR_OK);
        double centre = 0.0;
        ASSERT_EQ(geometry.GetSliceCentre(PLANE_A, centre), ERR_OK);
        // Comparing the matrix before the image separates the causes of a failure: a matrix
        // mismatch points to the geometry, an image mismatch alone to the sampling or the slice
        // centre.
        EXPECT_EQ(gEngine->LastPlaneInputs(0).Matrix, matrix);
        EXPECT_EQ(image.Image(bytes), planes_test::ReferencePlane(PLANE_A, volume, matrix,
                                                                  static_cast<float>(centre),
                                                                  kSide, kSide));
        // Checks that ECM_GET_IMAGE wrote nothing past the 2304 bytes of the plane.
        EXPECT_TRUE(image.UntouchedFrom(bytes));
        std::array<uint8_t, sizeof(ViewState)> state{};
        ASSERT_EQ(Send(ECM_GET_VIEW_STATE, 0, 0, 0, state.data()).Result, ERR_OK);
        const ViewState expected = geometry.GetViewState();
        EXPECT_EQ(std::memcmp(state.data(), &expected, sizeof(expected)), 0);
    }
    int32_t last = -1;
    ASSERT_EQ(Send(ECM_GET_LAST_SLICE, ECC_AXIS_Z, 0, 0, &last).Result, ERR_OK);
    // Starts at a different value from last, so two calls that both left their output unwritten
    // could not pass as equal.
    int32_t expectedLast = -2;
    ASSERT_EQ(geometry.GetLastSliceIndex(PLANE_C, expectedLast), ERR_OK);
    EXPECT_EQ(last, expectedLast);
}

TEST_F(Catalogue, EachPresetSubCodeSetsItsPresetIndex)
{
    Prepare();
    // Indexed by sub-code divided by 0x10: sub-code 0x00 expects index 2, 0x10 expects 5 and 0x50
    // expects 4. The values are a permutation of 0 to 5, so a mix-up between two presets is
    // caught.
    constexpr std::array<uint16_t, 6> kPresetIndex{2, 5, 3, 0, 1, 4};
    for (uint32_t index = 0; index < kPresetIndex.size(); ++index) {
        SCOPED_TRACE(index);
        ASSERT_EQ(Send(ECM_APPLY_PRESET, index * 0x10u).Result, ERR_OK);
        EXPECT_EQ(VolumeEngineProbe::PresetIndex(*gEngine), kPresetIndex[index]);
    }
    // An unknown preset still ends the use of a restored snapshot.
    ASSERT_EQ(Send(ECM_VIEW_STATE, ECC_VIEW_STATE_READ, 0).Result, ERR_OK);
    // The restore needs the snapshot read just before it; the ASSERT on SnapshotInUse() then makes
    // sure the later false result is a real change.
    ASSERT_EQ(Send(ECM_VIEW_STATE, ECC_VIEW_STATE_RESTORE, 0).Result, ERR_OK);
    ASSERT_TRUE(VolumeEngineProbe::SnapshotInUse(*gEngine));
    EXPECT_EQ(gEngine->ApplyPreset(99), ERR_BAD_INDEX);
    EXPECT_FALSE(VolumeEngineProbe::SnapshotInUse(*gEngine));
    // The refused preset leaves the index at 4, set by the last round of the loop.
    EXPECT_EQ(VolumeEngineProbe::PresetIndex(*gEngine), kPresetIndex.back());
}

TEST_F(Catalogue, CropBoxExtentIsSecondCornerMinusFirstPlusOne)
{
    Prepare();
    ASSERT_EQ(Send(ECM_SET_CROP_START, ECC_AXIS_X, 10).Result, ERR_OK);
    // 109 lies far outside the 20 voxels of this volume in x and is still accepted, so the crop
    // corners are not limited to the volume's size. The extent is 109 - 10 + 1 = 100.
    ASSERT_EQ(Send(ECM_SET_CROP_END, ECC_AXIS_X, 109).Result, ERR_OK);
    EXPECT_EQ(Send(ECM_GET_CROP_BOX, ECC_AXIS_X).Param0, 10);
    EXPECT_EQ(Send(ECM_GET_CROP_BOX, ECC_EXTENT_X).Param0, 100);
    // A refused corner changes nothing.
    EXPECT_EQ(Send(ECM_SET_CROP_START, ECC_AXIS_X, -3).Result, ERR_OUT_OF_RANGE);
    EXPECT_EQ(Send(ECM_GET_CROP_BOX, ECC_AXIS_X).Param0, 10);
}

// Millimetres per pixel and the reference sizes from the header's extents
// and voxel size, computed here from the formulas.
TEST_F(Catalogue, ScalesFollowTheirFormulas)
{
    Prepare();
    const ScanInfoBlock header = EngineHeader();
    // Both scales use the longest of the three extents, so a volume with unequal sides still has
    // one figure for all axes.
    const double largest = std::max({header.ReadDouble(INFO_EXTENT_X),
                                     header.ReadDouble(INFO_EXTENT_Y),
                                     header.ReadDouble(INFO_EXTENT_Z)});
    const double voxel = header.ReadDouble(INFO_VOXEL_SIZE);
    ASSERT_EQ(Send(ECM_SET_MAGNIFICATION, 0, 200).Result, ERR_OK);
    double value = 0.0;
    ASSERT_EQ(Send(ECM_GET_MM_PER_PIXEL, 0, 0, 0, &value).Result, ERR_OK);
    // The factor 0.5 is the inverse of the 200 % magnification set above; at 100 % it would be 1.
    EXPECT_DOUBLE_EQ(value, largest / kSide * voxel * 0.5);
    ASSERT_EQ(Send(ECM_GET_VOXEL_SIZE_MM, 0, 0, 0, &value).Result, ERR_OK);
    EXPECT_DOUBLE_EQ(value, voxel * 1000.0);
    ASSERT_EQ(Send(ECM_GET_REF_SIZE_MM, 0, 0, 0, &value).Result, ERR_OK);
    // Divides by a fixed 256, so unlike the figure per pixel this one depends on neither the view
    // side nor the magnification.
    EXPECT_DOUBLE_EQ(value, largest / 256.0 * voxel * 1000.0);
    // NaN needs its own case because every ordered comparison with it is false, so a test such as
    // size <= 0 would let it through.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(Msg3DCall(ECM_SET_REF_SIZE_MM, 0, 0, 0, 0, &bad).Result, ERR_OUT_OF_RANGE);
    }
}

// Before any view size, plane A has no side to divide by.
TEST_F(Catalogue, ScalesBeforeAnyViewSizeAnswerBadSize)
{
    // Loads by hand in place of Prepare(), which would size the views and remove the condition
    // under test.
    const std::string path = folder_.File("unsized.qdr");
    WriteGreyQdr(path, volume_);
    ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
    double value = -7.0;
    EXPECT_EQ(Send(ECM_GET_MM_PER_PIXEL, 0, 0, 0, &value).Result, ERR_BAD_SIZE);
    // The starting value survives, so a refused query doesn't write to the caller's buffer.
    EXPECT_EQ(value, -7.0);
    // 100 is accepted by a sized engine in the table, so the refusal here comes from the missing
    // view side and not from the value.
    double size = 100.0;
    EXPECT_EQ(Msg3DCall(ECM_SET_REF_SIZE_MM, 0, 0, 0, 0, &size).Result, ERR_BAD_SIZE);
}

// A refused window or gamma leaves the document's values, and the gray map
// is rebuilt only from a window it can hold.
TEST_F(Catalogue, RefusedWindowAndGammaLeaveTheDocumentUnchanged)
{
    Prepare();
    ASSERT_EQ(Send(ECM_SET_GRAY_WINDOW, 0, 20, 120).Result, ERR_OK);
    // The low end lies above the high end. The table covers the equal case, 10 and 10, which is
    // refused as well.
    EXPECT_EQ(Send(ECM_SET_GRAY_WINDOW, 0, 50, 40).Result, ERR_OUT_OF_RANGE);
    EXPECT_EQ(Send(ECM_SET_GAMMA, 0, 9).Result, ERR_OUT_OF_RANGE);
    // The next rebuild still works from the accepted window and gamma.
    EXPECT_EQ(Send(ECM_SET_GAMMA, 0, 2).Result, ERR_OK);
    // Calls the rebuild directly, so its own result is checked and not just that of the message
    // before it.
    EXPECT_EQ(gEngine->RebuildGrayTables(), ERR_OK);
}

// A frame count beyond the document's picture tables is refused before the
// document or the blend state change.
TEST_F(Catalogue, FrameCountsBeyondThePictureTablesAreRefused)
{
    Prepare();
    ASSERT_EQ(Send(ECM_FRAME_BLEND, ECC_BLEND_SETUP, 3, 1).Result, ERR_OK);
    EXPECT_EQ(gEngine->Document()->PictureCount(), 3);
    // Covers one past the limit, a negative count and the largest int32_t, where adding to the
    // count before comparing would overflow.
    for (const int32_t count : {PICTURE_TABLE_ENTRIES + 1, -1, INT32_MAX}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(Send(ECM_FRAME_BLEND, ECC_BLEND_SETUP, count, 1).Result, ERR_OUT_OF_RANGE);
        EXPECT_EQ(gEngine->Document()->PictureCount(), 3);
    }
    // The limit itself is accepted, so together with the refused PICTURE_TABLE_ENTRIES + 1 this
    // fixes the bound exactly.
    EXPECT_EQ(Send(ECM_FRAME_BLEND, ECC_BLEND_SETUP, PICTURE_TABLE_ENTRIES, 1).Result, ERR_OK);
}

}  // namespace
}  // namespace quadrel::test
