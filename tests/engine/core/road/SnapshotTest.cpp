// View snapshots through ECM_VIEW_STATE and the saved view that ECM_FILE_SAVE
// writes into the user blocks, read back by a fresh engine.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SavedViewRecord.h"
#include "engine/core/VolumeEngine.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/maths/ByteOrder.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"

namespace quadrel::test {
namespace {

constexpr int32_t kSide = 40;
// Plane images have one byte per pixel.
constexpr size_t kImageBytes = static_cast<size_t>(kSide) * kSide;

// Each axis has its own weight, and the modulo term breaks up the even slope, so a turned view
// gives a different picture. The cast wraps modulo 256: (17, 21, 25) sums to 333 + 39 = 372 and
// becomes 116.
uint8_t Pattern(int32_t x, int32_t y, int32_t z)
{
    return static_cast<uint8_t>(9 * x + 5 * y + 3 * z + ((x + 2 * y * z) % 7) * 13);
}

// The call passes no length, so bytes has to be the full size of the block that subCode names.
std::vector<uint8_t> ReadBlock(uint32_t subCode, size_t bytes)
{
    std::vector<uint8_t> block(bytes);
    EXPECT_EQ(Msg3DCall(ECM_GET_INFO, subCode, 0, 0, 0, nullptr, block.data()).Result, ERR_OK);
    return block;
}

// The offset counts bytes, and the eight bytes from there have to lie inside the block.
double DoubleAt(const std::vector<uint8_t>& block, size_t offset)
{
    return LoadF64(block.data() + offset);
}

class Snapshots : public EngineStateTest {
protected:
    // Declared before source_, whose initialiser takes its path from this folder; members are
    // initialised in order of declaration.
    ScratchFolder folder_;
    // Three different sides, so that mixed-up axes would show.
    GreyVolume volume_ = MakeVolume(18, 22, 26, Pattern);
    std::string source_ = folder_.File("source.qdr");

    void SetUp() override
    {
        EngineStateTest::SetUp();
        WriteGreyQdr(source_, volume_);
    }

    void Prepare(const std::string& path)
    {
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
        // All four views get the same size, which lets images from separate preparations be
        // compared byte for byte.
        for (int32_t index = 0; index < 4; ++index) {
            ASSERT_EQ(SetViewSize(index, kSide, kSide), ERR_OK);
        }
    }

    // Renders plane A afresh, then fetches the image, so the result shows the view as it is at the
    // call.
    static std::vector<uint8_t> PlaneA()
    {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A).Result, ERR_OK);
        CanaryBuffer image(kImageBytes);
        EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, 0, nullptr, image.Data()).Result,
                  ERR_OK);
        // The engine must not write past the kSide x kSide bytes of the image.
        EXPECT_TRUE(image.UntouchedFrom(kImageBytes));
        return image.Image(kImageBytes);
    }

    // The tests compare the first 48 of these 56 bytes, which a save puts at byte 48 of the user
    // block.
    static std::array<uint8_t, 56> ViewStateRecord()
    {
        std::array<uint8_t, 56> state{};
        EXPECT_EQ(Msg3DCall(ECM_GET_VIEW_STATE, 0, 0, 0, 0, nullptr, state.data()).Result, ERR_OK);
        return state;
    }

    // Takes the path by value because the message wants a writable char pointer. The result is
    // handed back for the caller to check.
    static uint32_t Save(std::string path)
    {
        return Msg3DCall(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, 0, 0, path.data()).Result;
    }
};

TEST_F(Snapshots, SlotRules)
{
    Prepare(source_);
    struct Case {
        uint32_t Cmd;
        int32_t Slot;
        uint32_t Result;
    };
    // The READ command stores the current view in a slot, and RESTORE brings it back. The rows run
    // in order on one engine, so slots 0 and 1 have been filled before they are restored. Slot 5
    // is accepted for storing, but 2 and 3 are refused for restoring.
    const Case cases[] = {
        {ECC_VIEW_STATE_READ, 0, ERR_OK},          {ECC_VIEW_STATE_READ, 1, ERR_OK},
        {ECC_VIEW_STATE_READ, 5, ERR_OK},          {ECC_VIEW_STATE_READ, -1, ERR_OUT_OF_RANGE},
        {ECC_VIEW_STATE_RESTORE, 0, ERR_OK},       {ECC_VIEW_STATE_RESTORE, 1, ERR_OK},
        {ECC_VIEW_STATE_RESTORE, 2, ERR_OUT_OF_RANGE}, {ECC_VIEW_STATE_RESTORE, 3, ERR_OUT_OF_RANGE},
        {ECC_VIEW_STATE_RESTORE, -1, ERR_OUT_OF_RANGE}, {0x20, 0, ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cmd << " slot " << c.Slot);
        EXPECT_EQ(Msg3DCall(ECM_VIEW_STATE, c.Cmd, c.Slot).Result, c.Result);
    }
    // Called directly with true, the engine accepts slot 2, which the message refuses; slot 3
    // stays out of range either way.
    EXPECT_EQ(gEngine->RestoreViewSnapshot(2, true), ERR_OK);
    EXPECT_EQ(gEngine->RestoreViewSnapshot(3, true), ERR_OUT_OF_RANGE);
}

// A save into slot 5 lands in slot 0: restoring slot 0 gives the view of the
// save back, and the plane renders use the slot's matrices until a rotation
// clears the flag.
TEST_F(Snapshots, RestoredMatricesHoldUntilTheViewChanges)
{
    Prepare(source_);
    ASSERT_EQ(Msg3DCall(ECM_SET_VIEW_ANGLE, ECC_AXIS_Z, 25).Result, ERR_OK);
    // Taken before the snapshot, as the picture that the restore has to reproduce.
    const std::vector<uint8_t> saved = PlaneA();
    ASSERT_EQ(Msg3DCall(ECM_VIEW_STATE, ECC_VIEW_STATE_READ, 5).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_VIEW_ANGLE, ECC_AXIS_X, 40).Result, ERR_OK);
    const std::vector<uint8_t> turned = PlaneA();
    // Without this difference the later comparison would pass even if the restore did nothing.
    ASSERT_NE(turned, saved);
    ASSERT_EQ(Msg3DCall(ECM_VIEW_STATE, ECC_VIEW_STATE_RESTORE, 0).Result, ERR_OK);
    EXPECT_TRUE(VolumeEngineProbe::SnapshotInUse(*gEngine));
    EXPECT_EQ(PlaneA(), saved);
    // Rendered a second time to show that the first render does not use up the snapshot.
    EXPECT_EQ(PlaneA(), saved);
    // Each entry holds the message, its sub-code and its first signed parameter. Rotation,
    // magnification, translation, crop and preset each have to end the use of the snapshot.
    for (const auto& change : std::vector<std::array<uint32_t, 3>>{
             {ECM_SET_VIEW_ANGLE, ECC_AXIS_X, 10},
             {ECM_SET_MAGNIFICATION, 0, 120},
             {ECM_TRANSLATE_VIEW, ECC_AXIS_Y, 2},
             {ECM_SET_CROP_START, ECC_AXIS_X, 1},
             {ECM_APPLY_PRESET, ECC_PRESET_100, 0}}) {
        SCOPED_TRACE(change[0]);
        // The change before has cleared the flag, so every round restores the slot again.
        ASSERT_EQ(Msg3DCall(ECM_VIEW_STATE, ECC_VIEW_STATE_RESTORE, 0).Result, ERR_OK);
        ASSERT_TRUE(VolumeEngineProbe::SnapshotInUse(*gEngine));
        ASSERT_EQ(Msg3DCall(change[0], change[1], static_cast<int32_t>(change[2])).Result, ERR_OK);
        EXPECT_FALSE(VolumeEngineProbe::SnapshotInUse(*gEngine));
    }
}

TEST_F(Snapshots, SaveWritesTheSavedViewRecord)
{
    Prepare(source_);
    ASSERT_EQ(Msg3DCall(ECM_SET_VIEW_ANGLE, ECC_AXIS_Y, 35).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_APPLY_PRESET, ECC_PRESET_101).Result, ERR_OK);
    // The view state and the picture are taken before the save, to be compared with what the file
    // gives back.
    const std::array<uint8_t, 56> state = ViewStateRecord();
    const std::vector<uint8_t> before = PlaneA();
    // The fields the caller keeps: zoom 100 %, no reset, no rotation switch.
    std::vector<uint8_t> callerUser = ReadBlock(ECC_INFO_USER, USER_INFO_BLOCK_BYTES);
    // A zoom of 100 percent restores to a factor of 1, and a clear reset flag lets the frames be
    // applied, so the picture after loading can match the one before.
    StoreF64(callerUser.data() + kSavedZoomPercent, 100.0);
    StoreF64(callerUser.data() + kSavedResetFlag, 0.0);
    StoreF64(callerUser.data() + kSavedRotationSwitch, 0.0);
    ASSERT_EQ(Msg3DCall(ECM_SET_USER_INFO, 0, 0, 0, 0, callerUser.data()).Result, ERR_OK);
    const std::string saved = folder_.File("saved.qdr");
    ASSERT_EQ(Save(saved), ERR_OK);
    // The orientation frames of preset 101, as an orientation renderer built
    // from the same header has them.
    OrientationRenderer orientation;
    // This renderer is independent of the engine's view, so the expected frames do not come from
    // the code that saved them.
    ASSERT_EQ(orientation.BuildGeometry(ReadBlock(ECC_INFO_SCAN, SCAN_INFO_BLOCK_BYTES).data(),
                                        nullptr, nullptr),
              ERR_OK);
    ASSERT_EQ(orientation.SetPreset(PRESET_FIRST + 1), ERR_OK);
    OrientationRenderer::FrameVectors frames{};
    ASSERT_EQ(orientation.GetVectors(frames), ERR_OK);

    // A new engine makes sure that the values below come from the file and not from memory.
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(saved.c_str())).Result, ERR_OK);
    const std::vector<uint8_t> user = ReadBlock(ECC_INFO_USER, USER_INFO_BLOCK_BYTES);
    // Marker 180 falls in both ranges: it carries frames (170 to 180) and allows the engine
    // rotation (from 180).
    EXPECT_EQ(DoubleAt(user, kSavedMarker), 180.0);
    // Preset 101 is the last of 103, 104, 100, 102, 105, 101, hence index 5.
    EXPECT_EQ(DoubleAt(user, kSavedPresetIndex), 5.0);
    EXPECT_EQ(std::memcmp(user.data() + 48, state.data(), 48), 0);
    double norm = 0.0;
    for (size_t index = 0; index < 4; ++index) {
        const double q = DoubleAt(user, kSavedQuaternion + index * 8);
        norm += q * q;
    }
    // Checks the length alone: a quaternion of length 1 is a usable rotation, where zeros would
    // make the record count as absent.
    EXPECT_NEAR(norm, 1.0, 1e-12);
    // Nine of the stored doubles are the three vectors, one after another: index 5 is vector 1,
    // component 2.
    for (size_t index = 0; index < 9; ++index) {
        EXPECT_EQ(DoubleAt(user, kSavedFrames + index * 8), frames[index / 3][index % 3]) << index;
    }
    // The preparation restores the saved plane matrices.
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Result, ERR_OK);
    // The new engine needs its view sizes again, or the image could not be compared with the
    // earlier one.
    for (int32_t index = 0; index < 4; ++index) {
        ASSERT_EQ(SetViewSize(index, kSide, kSide), ERR_OK);
    }
    EXPECT_EQ(PlaneA(), before);
}

// With the rotation switch at 312, the second block takes the last centre
// move and, when its first double is 1.0, the engine rotation record.
TEST_F(Snapshots, RotationSwitchWritesTheSecondBlock)
{
    Prepare(source_);
    std::vector<uint8_t> user = ReadBlock(ECC_INFO_USER, USER_INFO_BLOCK_BYTES);
    // Two conditions open the way for the rotation: this switch in the first block, and 1.0 as the
    // first double of the second block.
    StoreF64(user.data() + kSavedRotationSwitch, 1.0);
    ASSERT_EQ(Msg3DCall(ECM_SET_USER_INFO, 0, 0, 0, 0, user.data()).Result, ERR_OK);
    std::vector<uint8_t> user2(USER_INFO_BLOCK_BYTES, 0);
    StoreF64(user2.data(), 1.0);
    ASSERT_EQ(Msg3DCall(ECM_SET_USER2_INFO, 0, 0, 0, 0, user2.data()).Result, ERR_OK);
    // Of length 1, with one negative part so that a lost sign or a moved component would show.
    std::array<double, 4> rotation{0.5, 0.5, -0.5, 0.5};
    ASSERT_EQ(Msg3DCall(ECM_SET_PARAM_BLOCK, 0, 0, 0, 0, rotation.data()).Result, ERR_OK);
    std::array<double, 4> readBack{};
    ASSERT_EQ(Msg3DCall(ECM_GET_PARAM_BLOCK, 0, 0, 0, 0, nullptr, readBack.data()).Result, ERR_OK);
    // Shows that the engine took the rotation before the save, so a mismatch after loading points
    // to the file.
    EXPECT_EQ(readBack, rotation);
    ASSERT_EQ(Msg3DCall(ECM_MOVE_PLANE, ECC_AXIS_X, 300, -200, 0).Result, ERR_OK);
    const std::string saved = folder_.File("switch.qdr");
    ASSERT_EQ(Save(saved), ERR_OK);

    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(saved.c_str())).Result,
              ERR_OK);
    const std::vector<uint8_t> second = ReadBlock(ECC_INFO_USER2, USER_INFO_BLOCK_BYTES);
    // One nonzero component is enough: the test asks whether the move was recorded, not how far it
    // went.
    const bool moved = DoubleAt(second, 232) != 0.0 || DoubleAt(second, 240) != 0.0;
    EXPECT_TRUE(moved);
    for (size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(DoubleAt(second, kSavedEngineRotation + index * 8), rotation[index]);
    }
}

// A save while the second engine holds the view writes the view of the
// hand-over; after the camera read-out ended the second engine, the current
// view.
TEST_F(Snapshots, SecondEngineAndCameraReadDecideTheSavedView)
{
    Prepare(source_);
    ASSERT_EQ(Msg3DCall(ECM_SET_VIEW_ANGLE, ECC_AXIS_Y, 20).Result, ERR_OK);
    const std::array<uint8_t, 56> handOver = ViewStateRecord();
    ASSERT_EQ(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE).Result, ERR_OK);
    // Turns the first engine's view after the hand-over, so the view at the hand-over and the
    // current one differ.
    ASSERT_EQ(gEngine->RotateView(0, 45.0), ERR_OK);
    const std::string during = folder_.File("during.qdr");
    ASSERT_EQ(Save(during), ERR_OK);
    // Called for its side effect of ending the second engine; the next line checks that, so the
    // reply is dropped.
    static_cast<void>(Msg3DCall(ECM_CAMERA_STATE, ECC_CAMERA_GET));
    EXPECT_EQ(gEngine->ViewSnapshotMode(), SNAPSHOT_MODE_ALONE);
    const std::array<uint8_t, 56> current = ViewStateRecord();
    // If the two states were equal, the two files could not show which view was saved.
    ASSERT_NE(std::memcmp(current.data(), handOver.data(), 48), 0);
    const std::string after = folder_.File("after.qdr");
    ASSERT_EQ(Save(after), ERR_OK);

    // The file saved during the hand-over must hold the 20 degree view, and the later file the
    // view turned further.
    for (const auto& [path, expected] :
         {std::pair{during, handOver}, std::pair{after, current}}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(path.c_str())).Result,
                  ERR_OK);
        const std::vector<uint8_t> user = ReadBlock(ECC_INFO_USER, USER_INFO_BLOCK_BYTES);
        EXPECT_EQ(std::memcmp(user.data() + 48, expected.data(), 48), 0);
    }
}

// Before any preparation there is no view: the user blocks come back as
// they were.
TEST_F(Snapshots, SaveBeforeAnyPreparationKeepsTheUserBlocks)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(source_.c_str())).Result, ERR_OK);
    // Both blocks are read after the load and without a preparation, as the reference for the file
    // saved next.
    const std::vector<uint8_t> user = ReadBlock(ECC_INFO_USER, USER_INFO_BLOCK_BYTES);
    const std::vector<uint8_t> user2 = ReadBlock(ECC_INFO_USER2, USER_INFO_BLOCK_BYTES);
    const std::string saved = folder_.File("unprepared.qdr");
    ASSERT_EQ(Save(saved), ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(saved.c_str())).Result,
              ERR_OK);
    // Whole blocks are compared, so even a marker written by the save would fail the test.
    EXPECT_EQ(ReadBlock(ECC_INFO_USER, USER_INFO_BLOCK_BYTES), user);
    EXPECT_EQ(ReadBlock(ECC_INFO_USER2, USER_INFO_BLOCK_BYTES), user2);
}

}  // namespace
}  // namespace quadrel::test
