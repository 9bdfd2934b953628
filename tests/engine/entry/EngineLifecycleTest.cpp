// Creating and releasing the engine and the second engine through the entry.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "quadrel/msg3d.h"
#include "tests/support/ByteBlocks.h"
#include "tests/support/EngineStateTest.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel {
namespace {

using test::ExpectedReply;
using test::Msg3DCall;
using test::PointsTo;
using test::ReplyMatches;
using EngineLifecycle = test::EngineStateTest;

// Release needs no engine: both calls give the default reply, and the sub-code (0, then 0x30)
// makes no difference to it.
TEST_F(EngineLifecycle, ReleaseWithNothingAnswersOneEachTime)
{
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_RELEASE_ENGINE, 0), ExpectedReply{}));
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_RELEASE_ENGINE, 0x30), ExpectedReply{}));
    EXPECT_EQ(gEngine, nullptr);
}

TEST_F(EngineLifecycle, CreateMakesTheDocumentGrayMapAndFilter)
{
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_CREATE_ENGINE, 0x55), ExpectedReply{}));
    ASSERT_NE(gEngine, nullptr);
    EXPECT_NE(gEngine->Document(), nullptr);
    EXPECT_TRUE(gEngine->HasGrayMap());
    EXPECT_TRUE(gEngine->HasVolumeFilter());
    EXPECT_FALSE(gSecondVolumeEngineExists);
}

TEST_F(EngineLifecycle, SecondCreateReleasesEverythingThenStartsAfresh)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    // The block must be non-zero, so that the all-zero header read at the end can only come from a
    // new document. FillPattern covers the whole block, so it has to run before WriteSoundFields;
    // the other way round the pattern would overwrite those fields and the set message could
    // refuse the header.
    std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES);
    test::FillPattern(block, 11);
    test::WriteSoundFields(block, 0.0);
    ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, block.data()).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE).Result, ERR_OK);

    // The old engine, its second engine and the scratch buffer are released
    // (the sanitizer build would report a leak otherwise).
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_CREATE_ENGINE, 0), ExpectedReply{}));
    EXPECT_FALSE(gSecondVolumeEngineExists);
    EXPECT_EQ(gSecondVolumeEngine, nullptr);
    EXPECT_EQ(gScratchBuffer, nullptr);

    // The 0xEE filling makes the comparison fail if the read-out answers ERR_OK without writing; a
    // fresh document's scan header is zero in every byte.
    std::vector<uint8_t> copy(SCAN_INFO_BLOCK_BYTES, 0xEE);
    ASSERT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_SCAN, 0, 0, 0, nullptr, copy.data()).Result, ERR_OK);
    EXPECT_EQ(copy, std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0));
}

TEST_F(EngineLifecycle, SecondEngineNeedsTheEngine)
{
    // With no engine both sub-codes answer ERR_NULL_OBJECT, and a refused create leaves none of
    // the three globals half set.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE),
                             ExpectedReply{.Result = ERR_NULL_OBJECT}));
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY),
                             ExpectedReply{.Result = ERR_NULL_OBJECT}));
    EXPECT_FALSE(gSecondVolumeEngineExists);
    EXPECT_EQ(gSecondVolumeEngine, nullptr);
    EXPECT_EQ(gScratchBuffer, nullptr);
}

TEST_F(EngineLifecycle, SecondEngineOnceAtATimeAndAgainAfterItsDestroy)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);

    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ExpectedReply{}));
    EXPECT_TRUE(gSecondVolumeEngineExists);
    ASSERT_NE(gSecondVolumeEngine, nullptr);
    EXPECT_NE(gSecondVolumeEngine->Document(), nullptr);
    EXPECT_NE(gScratchBuffer, nullptr);
    // These raw pointers serve as identities only. The same addresses after the refused create
    // show that the existing second engine and its scratch buffer were not replaced.
    const SecondVolumeEngine* first = gSecondVolumeEngine.get();
    const uint8_t* firstScratch = gScratchBuffer.get();

    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE),
                             ExpectedReply{.Result = ERR_ALREADY_EXISTS}));
    EXPECT_EQ(gSecondVolumeEngine.get(), first);
    EXPECT_EQ(gScratchBuffer.get(), firstScratch);
    EXPECT_TRUE(gSecondVolumeEngineExists);

    // The destroy ends the second engine. An engine without a renderer has no
    // view to give back, so the destroy answers 1 (not the view restore's
    // missing renderer).
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY), ExpectedReply{}));
    EXPECT_EQ(gEngine->ViewSnapshotMode(), SNAPSHOT_MODE_ALONE);
    EXPECT_FALSE(gSecondVolumeEngineExists);
    EXPECT_EQ(gSecondVolumeEngine, nullptr);
    EXPECT_EQ(gScratchBuffer, nullptr);

    // Creating again succeeds only if the destroy also cleared the state that gave
    // ERR_ALREADY_EXISTS above.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ExpectedReply{}));
    EXPECT_TRUE(gSecondVolumeEngineExists);
}

// ECC_CAMERA_GET has a side effect that comes even when the call fails: the second engine, its
// flag and the scratch buffer go, although the answer is ERR_NULL_OBJECT. ECC_CAMERA_CAPTURE fails
// with the same code and leaves the second engine, so the answer alone does not tell which
// happened.
TEST_F(EngineLifecycle, CameraReadOutEndsTheSecondEngineWithoutRestore)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE).Result, ERR_OK);

    // The camera operation itself needs the view geometry.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_CAMERA_STATE, ECC_CAMERA_GET),
                             ExpectedReply{.Result = ERR_NULL_OBJECT}));
    EXPECT_FALSE(gSecondVolumeEngineExists);
    EXPECT_EQ(gSecondVolumeEngine, nullptr);
    EXPECT_EQ(gScratchBuffer, nullptr);
    EXPECT_EQ(gEngine->ViewSnapshotMode(), SNAPSHOT_MODE_ALONE);

    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE), ExpectedReply{}));
    // The capture sub-code leaves the second engine alone.
    EXPECT_EQ(Msg3DCall(ECM_CAMERA_STATE, ECC_CAMERA_CAPTURE).Result, ERR_NULL_OBJECT);
    EXPECT_TRUE(gSecondVolumeEngineExists);
}

// One release takes down the second engine and the scratch buffer with the engine, with no
// ECC_ENGINE2_DESTROY before it.
TEST_F(EngineLifecycle, ReleaseEndsBothEngines)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE).Result, ERR_OK);
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_RELEASE_ENGINE, 0), ExpectedReply{}));
    EXPECT_EQ(gEngine, nullptr);
    EXPECT_EQ(gSecondVolumeEngine, nullptr);
    EXPECT_EQ(gScratchBuffer, nullptr);
    EXPECT_FALSE(gSecondVolumeEngineExists);
}

struct RoutedCase {
    uint32_t Message;
    uint32_t SubCode;
};

TEST_F(EngineLifecycle, SecondEngineMessagesNeedTheSecondEngine)
{
    // ECM_SECOND_ENGINE_LOAD_FULL appears with 0 and 0x70 to show that both sub-codes are refused
    // alike. The array size must match the rows: with fewer rows than the size, the rest would be
    // zero-filled and sent as message 0.
    constexpr std::array<RoutedCase, 12> kSecondEngineMessages{{
        {ECM_CUT_ATTACH, 0},
        {ECM_CUT_INPUT, ECC_CUT_BEGIN},
        {ECM_CUT_SET_TOOL, 0},
        {ECM_CUT_GET_REDO_AVAILABLE, 0},
        {ECM_CUT_GET_UNDO_AVAILABLE, 0},
        {ECM_CUT_HISTORY, ECC_CUT_REDO},
        {ECM_CUT_SET_MODE, ECC_CUT_MODE_PERCENT},
        {ECM_CUT_FREE, 0},
        {ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW},
        {ECM_SECOND_ENGINE_LOAD, 0},
        {ECM_SECOND_ENGINE_LOAD_FULL, 0},
        {ECM_SECOND_ENGINE_LOAD_FULL, 0x70},
    }};
    // The engine exists here, so the refusals below are not those of a missing engine.
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    for (const RoutedCase& routed : kSecondEngineMessages) {
        SCOPED_TRACE(routed.Message);
        EXPECT_TRUE(ReplyMatches(Msg3DCall(routed.Message, routed.SubCode, 50, 60),
                                 ExpectedReply{.Result = ERR_NULL_OBJECT}));
        // A refused message must not create the second engine as a side effect, or later rows
        // would run against one.
        EXPECT_FALSE(gSecondVolumeEngineExists);
    }
}

TEST_F(EngineLifecycle, ThreeDimensionalRenderRequestOfTheOtherEngineDoesNothing)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    // Without a second engine its 3D render does nothing; the engine's own
    // needs the renderer.
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, 1, 61).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 61).Result, ERR_NULL_OBJECT);

    // The second engine swaps the two answers: ECC_EXECUTE_VIEW now returns ERR_OK without needing
    // a renderer, while ECC_EXECUTE_SECOND_VIEW reaches a second engine that has none and answers
    // ERR_NULL_OBJECT.
    ASSERT_EQ(Msg3DCall(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 61).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, 1, 61).Result, ERR_NULL_OBJECT);
}

TEST_F(EngineLifecycle, SceneDestroyWithoutSceneAnswersOne)
{
    // Sent once without and once with an engine: the reply is the same, so the scene's destroy
    // depends on neither an engine nor a scene.
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SCENE_DESTROY, 0), ExpectedReply{}));
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SCENE_DESTROY, 0), ExpectedReply{}));
    EXPECT_EQ(gScene3D, nullptr);
}

TEST_F(EngineLifecycle, SetUpSequenceAnswersOneAtEveryStep)
{
    std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES);
    test::FillPattern(block, 3);
    test::WriteSoundFields(block, 0.0);
    std::vector<uint8_t> voxels(64, 9);

    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_CREATE_ENGINE, 0), ExpectedReply{}));
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, block.data()),
                             ExpectedReply{}));
    // The engine keeps this pointer instead of copying the voxels, as the next check shows by
    // getting the same address back. The vector therefore has to live until the engine is
    // released.
    EXPECT_TRUE(ReplyMatches(
        Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 1, 0, 0, voxels.data()), ExpectedReply{}));
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_GET_INFO, ECC_INFO_VOLUME_DATA),
                             ExpectedReply{.Ptr = PointsTo(voxels.data())}));
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_RELEASE_ENGINE, 0), ExpectedReply{}));
    EXPECT_TRUE(ReplyMatches(Msg3DCall(ECM_RELEASE_ENGINE, 0), ExpectedReply{}));
}

TEST_F(EngineLifecycle, ReleasingTheEnginesKeepsTheMemo)
{
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    // The replies are dropped because only the values remembered in DispatchMemo matter here.
    static_cast<void>(Msg3DCall(ECM_SET_MAGNIFICATION, 0, 150));
    static_cast<void>(Msg3DCall(ECM_SET_GAMMA, 0, 2));
    ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    // DispatchMemo is separate from the engine, so 150 and 2 survive the release; the gamma sent
    // as the integer 2 compares equal to 2.0.
    EXPECT_EQ(DispatchMemo.ZoomPercent, 150);
    EXPECT_EQ(DispatchMemo.Gamma, 2.0);
}

}  // namespace
}  // namespace quadrel
