// The orientation rows through Msg3DPool without drawing: their forwarding to
// a recording orientation renderer, and, with the engine's own orientation
// renderer, the view vectors, the camera capture, snapshots and the frames
// record of a saved file against an orientation renderer driven directly.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/SavedViewRecord.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/maths/ByteOrder.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/core/road/SpyFixture.h"

namespace quadrel::test {
namespace {

using FrameVectors = OrientationRenderer::FrameVectors;
using Vector = OrientationRenderer::Vector;

// Leaves a prepared 16 x 16 x 16 grey volume behind a recording renderer, whose calls arrive as
// text in orientationCalls_.
class OrientationForwarding : public SpyFixture {
protected:
    void SetUp() override
    {
        SpyFixture::SetUp();
        HandOver(16, 16, 16, DATA_CODE_GREY);
        ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
        // Drops what the preparation itself recorded, so the tests see just the calls of their own
        // messages.
        orientationCalls_.clear();
    }
};

// One message with its sub-code and two parameters, the text of the single renderer call it must
// cause, and the result the reply must carry.
struct ForwardCase {
    const char* Name;
    uint32_t Msg;
    uint32_t Cmd;
    int32_t P0;
    int32_t P1;
    const char* Call;
    uint32_t Result;
};

// The pixel scale is 1.0 until a reference size is set.
const std::vector<ForwardCase> kForwardCases{
    {"plane A", ECM_SET_SELECT_PLANE, ECC_PLANE_A, 0, 0, "SetPlaneCode 70", ERR_OK},
    {"plane B", ECM_SET_SELECT_PLANE, ECC_PLANE_B, 0, 0, "SetPlaneCode 71", ERR_OK},
    {"plane C", ECM_SET_SELECT_PLANE, ECC_PLANE_C, 0, 0, "SetPlaneCode 72", ERR_OK},
    {"plane 3D", ECM_SET_SELECT_PLANE, ECC_PLANE_3D, 0, 0, "SetPlaneCode 73", ERR_OK},
    {"plane 82", ECM_SET_SELECT_PLANE, ECC_SELECT_PLANE_82, 0, 0, "SetPlaneCode 82", ERR_OK},
    {"plane 83", ECM_SET_SELECT_PLANE, ECC_SELECT_PLANE_83, 0, 0, "SetPlaneCode 83", ERR_OK},
    {"plane 84", ECM_SET_SELECT_PLANE, ECC_SELECT_PLANE_84, 0, 0, "SetPlaneCode 84", ERR_OK},
    {"plane 85", ECM_SET_SELECT_PLANE, ECC_SELECT_PLANE_85, 0, 0, "SetPlaneCode 85", ERR_OK},
    {"move slice", ECM_ORIENTATION_ROTATE, 0, -7, 0, "MoveSlice 1 -7", ERR_OK},
    {"turn x", ECM_ORIENTATION_ROTATE_AXIS, ECC_AXIS_X, 30, 0, "RotateAxis 0 30", ERR_OK},
    {"turn y", ECM_ORIENTATION_ROTATE_AXIS, ECC_AXIS_Y, -45, 0, "RotateAxis 1 -45", ERR_OK},
    {"turn z", ECM_ORIENTATION_ROTATE_AXIS, ECC_AXIS_Z, 90, 0, "RotateAxis 2 90", ERR_OK},
    {"translate", ECM_ORIENTATION_TRANSLATE, 0, 3, -4, "Translate 3 -4 1", ERR_OK},
    {"render", ECM_ORIENTATION_RENDER, 0, 0, 0, "RenderToImage", ERR_OK},
    {"draw", ECM_EXECUTE, ECC_EXECUTE_ORIENTATION, 0, 0, "Draw", ERR_OK},
    {"image", ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, 0, 0, "CopyImage null", ERR_OK},
    {"exit", ECM_OH_EXIT, 0, 0, 0, "ReleaseContext", ERR_OK},
    {"size", ECM_ORIENTATION_SET_SIZE, 0, 200, 150, "SetOutputSize 200x150", ERR_OK},
};

// The rows share one engine and nothing is reset between them except the call list, so a plane
// chosen by one row is still selected in the next.
TEST_F(OrientationForwarding, EachRowMakesItsCall)
{
    for (const ForwardCase& row : kForwardCases) {
        SCOPED_TRACE(row.Name);
        orientationCalls_.clear();
        EXPECT_EQ(Msg3DCall(row.Msg, row.Cmd, row.P0, row.P1).Result, row.Result);
        // Comparing the whole list also fails on a second call. Row "move slice" sends -7 and must
        // leave exactly "MoveSlice 1 -7", where 1 is the pixel scale.
        EXPECT_EQ(orientationCalls_, std::vector<std::string>{row.Call});
    }
}

// Sub-codes outside the tables reach no orientation call.
TEST_F(OrientationForwarding, UnlistedSubCodesCallNothing)
{
    // The two rows differ in their answer: an unlisted plane is reported as ERR_BAD_INDEX, while
    // an unlisted axis is ignored with ERR_OK, so its caller cannot tell from the result that
    // nothing turned.
    EXPECT_EQ(Msg3DCall(ECM_SET_SELECT_PLANE, 0x40).Result, ERR_BAD_INDEX);
    EXPECT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE_AXIS, 0x30, 10).Result, ERR_OK);
    EXPECT_TRUE(orientationCalls_.empty());
}

// The 3D view's size also sizes the orientation image, at most 576 a side.
TEST_F(OrientationForwarding, ViewSizeOfThe3DViewSizesTheOrientationImage)
{
    // 300 x 200 passes unchanged. In 800 x 577 both sides are cut to 576, each on its own. View 0
    // must add no entry, which is why two are expected from three calls.
    ASSERT_EQ(SetViewSize(3, 300, 200), ERR_OK);
    ASSERT_EQ(SetViewSize(3, 800, 577), ERR_OK);
    ASSERT_EQ(SetViewSize(0, 100, 100), ERR_OK);
    EXPECT_EQ(orientationCalls_,
              (std::vector<std::string>{"SetOutputSize 300x200", "SetOutputSize 576x576"}));
}

// A prepared Cartesian engine with its own orientation renderer.
class OrientationRows : public EngineStateTest {
protected:
    // Must stay declared before source_, whose initializer asks it for a path; members are
    // initialized in order of declaration.
    ScratchFolder folder_;
    std::string source_ = folder_.File("orientation.qdr");

    void SetUp() override
    {
        EngineStateTest::SetUp();
        // Three different extents and weights keep the axes apart. The largest value is 17 * 5 +
        // 21 * 3 + 25 = 173, which fits a byte.
        WriteGreyQdr(source_, MakeVolume(18, 22, 26, [](int32_t x, int32_t y, int32_t z) {
                         return static_cast<uint8_t>(x * 5 + y * 3 + z);
                     }));
        Prepare(source_);
    }

    // Also serves to reload a saved copy in the middle of a test. Index 3 is the 3D view, so the
    // loop sizes the orientation image to 40 x 40 as well.
    static void Prepare(const std::string& path)
    {
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
        for (int32_t index = 0; index < 4; ++index) {
            ASSERT_EQ(SetViewSize(index, 40, 40), ERR_OK);
        }
    }

    // An orientation renderer built as the preparation builds the engine's.
    static void BuildReference(OrientationRenderer& reference)
    {
        // The header comes from the engine, so a file must be loaded first. The reference then
        // starts at rest: moves already made in the engine are not in it and the test has to
        // repeat them.
        std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES);
        ASSERT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_SCAN, 0, 0, 0, nullptr, header.data()).Result,
                  ERR_OK);
        ASSERT_EQ(reference.BuildGeometry(header.data(), nullptr, nullptr), ERR_OK);
        ASSERT_EQ(reference.SetPreset(100), ERR_OK);
    }

    // The frames record that ECM_FILE_SAVE writes: frames, vector B, vector A.
    std::array<double, 15> SavedFrames() const
    {
        const std::string path = folder_.File("saved.qdr");
        // The message takes a pointer to mutable characters, hence a copy of the const path.
        std::string name = path;
        EXPECT_EQ(Msg3DCall(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, 0, 0, name.data()).Result, ERR_OK);
        // The record is read from the engine's user block, which the save has just updated, and
        // not from the file on disk. Without the save the block would not show the latest moves.
        std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES);
        EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_USER, 0, 0, 0, nullptr, user.data()).Result,
                  ERR_OK);
        std::array<double, 15> record{};
        for (size_t index = 0; index < record.size(); ++index) {
            // Fifteen doubles lie back to back, so the last one starts 14 * 8 = 112 bytes after
            // kSavedFrames.
            record[index] = LoadF64(user.data() + kSavedFrames + index * sizeof(double));
        }
        return record;
    }

    // Lays a renderer's vectors out in the order of the saved record, so that both can be compared
    // as a whole.
    static std::array<double, 15> RecordOf(const OrientationRenderer& reference)
    {
        FrameVectors frames{};
        Vector vectorA{};
        Vector vectorB{};
        EXPECT_EQ(reference.GetVectors(frames), ERR_OK);
        EXPECT_EQ(reference.GetVectorA(vectorA), ERR_OK);
        EXPECT_EQ(reference.GetVectorB(vectorB), ERR_OK);
        std::array<double, 15> record{};
        for (size_t index = 0; index < 3; ++index) {
            for (size_t axis = 0; axis < 3; ++axis) {
                // Frame 1, axis 2 lands at 1 * 3 + 2 = 5; the three frames fill places 0 to 8.
                record[index * 3 + axis] = frames[index][axis];
            }
            // Vector B comes before vector A: B takes places 9 to 11 and A places 12 to 14.
            // Swapping them would break the comparison with the saved record.
            record[9 + index] = vectorB[index];
            record[12 + index] = vectorA[index];
        }
        return record;
    }
};

// Covers the rows that work on numbers alone and so must answer before a render has made a
// context.
TEST_F(OrientationRows, GlFreeRowsAnswerOnAPreparedEngine)
{
    std::array<double, 4> orientation{};
    EXPECT_EQ(Msg3DCall(ECM_RESET_VIEW, 0, VIEW3D_MODE_NORMAL).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_SET_SELECT_PLANE, ECC_PLANE_B).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE, 0, 4).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE_AXIS, ECC_AXIS_Z, 15).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_ORIENTATION_TRANSLATE, 0, 2, 3).Result, ERR_OK);
    // Releasing is accepted even when there is no context to release.
    EXPECT_EQ(Msg3DCall(ECM_OH_EXIT, 0).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_ORIENTATION_SET_SIZE, 0, 576, 576).Result, ERR_OK);
    // One side over the limit is refused here, whereas sizing the 3D view cuts it to 576.
    EXPECT_EQ(Msg3DCall(ECM_ORIENTATION_SET_SIZE, 0, 577, 10).Result, ERR_OUT_OF_RANGE);
    EXPECT_EQ(Msg3DCall(ECM_GET_VIEW_VECTORS, 0, 0, 0, 0, nullptr, orientation.data()).Result,
              ERR_OK);
    // Reading needs the last pointer argument and setting the one before it; both are null here.
    EXPECT_EQ(Msg3DCall(ECM_GET_VIEW_VECTORS, 0).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_SET_VIEW_VECTORS, 0).Result, ERR_NULL_OBJECT);
    // Before a render there is no image to draw or copy.
    std::vector<uint8_t> image(3 * 576 * 576);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ORIENTATION).Result, ERR_NULL_OBJECT);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, 0, 0, 0, nullptr, image.data()).Result,
              ERR_NULL_OBJECT);
}

// The view vectors are the view geometry's orientation, four doubles.
TEST_F(OrientationRows, ViewVectorsRoundTrip)
{
    const double half = 0.5;
    // The four squares add up to 4 * 0.25 = 1, and halves are exact in binary, so the values can
    // be compared without a tolerance.
    std::array<double, 4> source{half, half, -half, half};
    ASSERT_EQ(Msg3DCall(ECM_SET_VIEW_VECTORS, 0, 0, 0, 0, source.data()).Result, ERR_OK);
    std::array<double, 4> read{};
    ASSERT_EQ(Msg3DCall(ECM_GET_VIEW_VECTORS, 0, 0, 0, 0, nullptr, read.data()).Result, ERR_OK);
    EXPECT_EQ(read, source);
}

// ECM_FILE_SAVE writes the orientation renderer's frames, vector B and
// vector A at 7024; a reload restores them.
TEST_F(OrientationRows, FramesRecordFollowsTheRendererThroughSaveAndReload)
{
    // Turn, plane, then slice: the reference below repeats the same steps in the same order, with
    // the same numbers, so exact equality can be asked for. The plane has to be chosen before the
    // slice moves.
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE_AXIS, ECC_AXIS_Y, 30).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_SELECT_PLANE, ECC_PLANE_C).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE, 0, 5).Result, ERR_OK);
    OrientationRenderer reference;
    BuildReference(reference);
    ASSERT_EQ(reference.RotateAxis(1, 30.0), ERR_OK);
    ASSERT_EQ(reference.SetPlaneCode(72), ERR_OK);
    // The first argument is the pixel scale, still 1.0 because no reference size was set.
    ASSERT_EQ(reference.MoveSlice(1.0, 5.0), ERR_OK);
    const std::array<double, 15> expected = RecordOf(reference);
    // Guards against an empty pass: if the turn and the move changed nothing, the record would
    // equal that of a renderer at rest.
    OrientationRenderer atRest;
    BuildReference(atRest);
    ASSERT_NE(expected, RecordOf(atRest));

    // The fields the caller keeps: zoom 100 %, no reset, no rotation switch.
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES);
    // The block is read whole, changed in three fields and written back, so the remaining fields
    // keep their values.
    ASSERT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_USER, 0, 0, 0, nullptr, user.data()).Result, ERR_OK);
    StoreF64(user.data() + kSavedZoomPercent, 100.0);
    StoreF64(user.data() + kSavedResetFlag, 0.0);
    StoreF64(user.data() + kSavedRotationSwitch, 0.0);
    ASSERT_EQ(Msg3DCall(ECM_SET_USER_INFO, 0, 0, 0, 0, user.data()).Result, ERR_OK);
    // This already saves once, after the user block was replaced, so the frames must come from the
    // renderer and not from the block handed in.
    EXPECT_EQ(SavedFrames(), expected);
    const std::string copy = folder_.File("copy.qdr");
    ASSERT_EQ(Msg3DCall(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, 0, 0, const_cast<char*>(copy.c_str()))
                  .Result,
              ERR_OK);
    Prepare(copy);
    // Saving again after the reload writes out what the new renderer holds, so a match shows that
    // the frames reached the renderer.
    EXPECT_EQ(SavedFrames(), expected);
}

// A snapshot keeps the frames; its restore brings them back.
TEST_F(OrientationRows, SnapshotRestoresTheFrames)
{
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE_AXIS, ECC_AXIS_X, 20).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_VIEW_STATE, ECC_VIEW_STATE_READ, 0).Result, ERR_OK);
    // Made after the snapshot, so the restore must undo this turn and keep the earlier one about
    // x.
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE_AXIS, ECC_AXIS_Z, 45).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_VIEW_STATE, ECC_VIEW_STATE_RESTORE, 0).Result, ERR_OK);
    OrientationRenderer reference;
    BuildReference(reference);
    // Only the turn from before the snapshot is repeated here.
    ASSERT_EQ(reference.RotateAxis(0, 20.0), ERR_OK);
    EXPECT_EQ(SavedFrames(), RecordOf(reference));
}

// The capture copies the orientation renderer's vectors into the camera
// record that ECC_CAMERA_GET hands out (its first nine doubles).
TEST_F(OrientationRows, CameraCaptureCopiesTheVectors)
{
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE_AXIS, ECC_AXIS_Z, 60).Result, ERR_OK);
    // The capture has to follow the turn and precede the read, since the read hands out the record
    // the capture filled.
    ASSERT_EQ(Msg3DCall(ECM_CAMERA_STATE, ECC_CAMERA_CAPTURE).Result, ERR_OK);
    const Msg3DReply read = Msg3DCall(ECM_CAMERA_STATE, ECC_CAMERA_GET);
    ASSERT_EQ(read.Result, ERR_OK);
    // Stops the test before the copy below would read through a null pointer.
    ASSERT_NE(read.Ptr, nullptr);
    OrientationRenderer reference;
    BuildReference(reference);
    ASSERT_EQ(reference.RotateAxis(2, 60.0), ERR_OK);
    FrameVectors expected{};
    ASSERT_EQ(reference.GetVectors(expected), ERR_OK);
    FrameVectors camera{};
    // Copies three vectors of three doubles, 72 bytes, from the front of the record; what follows
    // them is not compared.
    std::memcpy(camera.data(), read.Ptr, sizeof camera);
    EXPECT_EQ(camera, expected);
}

}  // namespace
}  // namespace quadrel::test
