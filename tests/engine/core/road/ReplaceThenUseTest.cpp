// Message sequences through Msg3DPool that replace or release what the
// renderer reads (the document, its voxel buffers and angle tables, the
// engine) and then render or read back: each answers its code, and under the
// sanitizers none of them reads freed memory. Run for a Cartesian .qdr and
// an acquisition-grid scanner file alike.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"

namespace quadrel::test {
namespace {

constexpr int32_t kSide = 16;
constexpr int16_t kSamples = 24;
constexpr int16_t kLines = 10;
constexpr int16_t kFrames = 6;
constexpr int32_t kViewSide = 32;
// One byte per pixel, 32 x 32 = 1024; only this leading part of image_ holds the plane after a
// read.
constexpr size_t kImageBytes = kViewSide * kViewSide;

// Since Prepare answers ERR_OK even when nothing could be prepared, its entry in a sequence says
// nothing about success. Status is the step to use for that, but it prepares once more and so is
// not a mere query.
enum class Step {
    Load,         // the good file
    LoadBad,      // a file that fails to load
    Prepare,      // ECM_PREPARE_RENDER 0x10 (answers 1 whatever it did)
    Status,       // ECM_PREPARE_RENDER 0: prepares again and answers how it went
    Size,         // every view 32 x 32
    RenderA,      // ECM_EXECUTE plane A
    RenderView,   // ECM_EXECUTE the 3D view
    ReadA,        // ECM_GET_IMAGE plane A
    Clear,        // ECM_FILE_CLEAR
    NewVoxels,    // ECM_SET_VOLUME with a new buffer
    NewAngles,    // ECM_SET_ANGLE_TABLE, line angles
    Release,      // ECM_RELEASE_ENGINE
    Create,       // ECM_CREATE_ENGINE
    BlendGrey,    // ECM_FRAME_BLEND grey frames into the caller's buffer
};

struct Sent {
    Step Do;
    uint32_t Answer;
};

struct Sequence {
    const char* Name;
    std::vector<Sent> Steps;
};

// Each test runs twice, with parameter false for the Cartesian file and true for the scanner fan.
// Send turns a step into its message and returns the result, so one table of steps and answers
// serves both grids.
class ReplaceThenUse : public EngineStateTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        if (GetParam()) {
            good_ = folder_.File("fan.vol");
            WriteWholeFile(good_, ScannerFan(kSamples, kLines, kFrames, 1).Bytes());
            // NewVoxels passes a bare pointer without a length, so this has to equal the size of
            // the loaded volume: 24 x 10 x 6 = 1440 bytes here, 16 x 16 x 16 = 4096 for the cube.
            voxelBytes_ = static_cast<size_t>(kSamples) * kLines * kFrames;
        } else {
            good_ = folder_.File("cube.qdr");
            // The largest value is 15 x 9 + 15 x 3 + 15 = 195, so the cast to a byte does not wrap
            // and the volume is a plain ramp.
            WriteGreyQdr(good_, MakeVolume(kSide, kSide, kSide, [](int32_t x, int32_t y, int32_t z) {
                             return static_cast<uint8_t>(x * 9 + y * 3 + z);
                         }));
            voxelBytes_ = static_cast<size_t>(kSide) * kSide * kSide;
        }
        bad_ = folder_.File("bad.qdr");
        // Four bytes are no volume file, and the load answers ERR_LOAD_FAILED.
        WriteWholeFile(bad_, std::vector<uint8_t>{1, 0, 0, 0});
    }

    uint32_t Send(Step step)
    {
        switch (step) {
        case Step::Load:
            return Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(good_.c_str())).Result;
        case Step::LoadBad:
            return Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(bad_.c_str())).Result;
        case Step::Prepare:
            return Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Result;
        case Step::Status:
            return Msg3DCall(ECM_PREPARE_RENDER, 0).Result;
        // Stops at the first view that is refused and returns that code, so a later success cannot
        // hide it.
        case Step::Size: {
            uint32_t status = ERR_OK;
            for (int32_t index = 0; index < 4 && status == ERR_OK; ++index) {
                status = SetViewSize(index, kViewSide, kViewSide);
            }
            return status;
        }
        case Step::RenderA:
            return Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result;
        case Step::RenderView:
            return Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1).Result;
        case Step::ReadA:
            return Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, 0, nullptr, image_.data()).Result;
        case Step::Clear:
            return Msg3DCall(ECM_FILE_CLEAR, 0).Result;
        // The assignment frees the buffer of an earlier NewVoxels before the engine is told about
        // the next one. Two such steps in a row therefore show whether anything still reads the
        // first.
        case Step::NewVoxels:
            // The old buffer goes back to the caller's heap at once.
            replacement_ = std::vector<uint8_t>(voxelBytes_, 77);
            return Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, replacement_.data()).Result;
        // The table is a local that is gone when Send returns, so a later render that still read
        // the caller's memory would be caught by the sanitizers.
        case Step::NewAngles: {
            const std::vector<double> angles = Ramp(kLines, std::numbers::pi / 2.0 - 0.5, 0.1);
            return Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST, kLines, 0, 0,
                             const_cast<double*>(angles.data()))
                .Result;
        }
        case Step::Release:
            return Msg3DCall(ECM_RELEASE_ENGINE, 0).Result;
        case Step::Create:
            return Msg3DCall(ECM_CREATE_ENGINE, 0).Result;
        case Step::BlendGrey:
            return Msg3DCall(ECM_FRAME_BLEND, ECC_BLEND_GREY, 0, 50, 0, nullptr, image_.data())
                .Result;
        }
        // Every enumerator returns above. ERR_OK is 1, so this 0 could not pass for success.
        return 0;
    }

    ScratchFolder folder_;
    std::string good_;
    std::string bad_;
    size_t voxelBytes_ = 0;
    // A member because the engine keeps working with the pointer after Send has returned.
    std::vector<uint8_t> replacement_;
    std::vector<uint8_t> image_ = std::vector<uint8_t>(576 * 576 * 3);
};

TEST_P(ReplaceThenUse, EverySequenceAnswersItsCode)
{
    using enum Step;
    // Replacing the document, its voxels or its angles leaves no renderer, so rendering and
    // reading answer ERR_NULL_OBJECT until the next preparation. Preparing without a document
    // turns the render's answer into ERR_BAD_SIZE. A failed load changes nothing, and view sizes
    // survive a clear: the second sequence renders after its new load without another Size step.
    const std::vector<Sequence> sequences{
        {"clear, then render and read back",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {RenderA, ERR_OK}, {ReadA, ERR_OK}, {Clear, ERR_OK}, {RenderA, ERR_NULL_OBJECT},
          {RenderView, ERR_NULL_OBJECT}, {ReadA, ERR_NULL_OBJECT},
          {BlendGrey, ERR_NULL_OBJECT}}},
        {"clear, then a new load renders again",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {RenderA, ERR_OK}, {Clear, ERR_OK}, {Prepare, ERR_OK}, {Status, ERR_BAD_SIZE},
          {RenderA, ERR_BAD_SIZE}, {Load, ERR_OK}, {Prepare, ERR_OK}, {RenderA, ERR_OK},
          {ReadA, ERR_OK}}},
        {"a failed load keeps the volume",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {RenderA, ERR_OK}, {LoadBad, ERR_LOAD_FAILED}, {RenderA, ERR_OK}, {ReadA, ERR_OK},
          {RenderView, ERR_OK}}},
        {"a second load without a preparation",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {RenderA, ERR_OK}, {Load, ERR_OK}, {RenderA, ERR_NULL_OBJECT},
          {ReadA, ERR_NULL_OBJECT}}},
        {"prepared twice before the first render",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {Prepare, ERR_OK}, {RenderA, ERR_OK}, {ReadA, ERR_OK}, {RenderView, ERR_OK}}},
        {"prepared again after a render",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {RenderA, ERR_OK}, {Prepare, ERR_OK}, {RenderA, ERR_OK}, {ReadA, ERR_OK}}},
        {"engine released, then render",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {RenderA, ERR_OK}, {Release, ERR_OK}, {RenderA, ERR_NULL_OBJECT},
          {ReadA, ERR_NULL_OBJECT}, {Create, ERR_OK}, {RenderA, ERR_NULL_OBJECT}}},
        {"new voxels by pointer, then render",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {RenderA, ERR_OK}, {NewVoxels, ERR_OK}, {NewVoxels, ERR_OK},
          {RenderA, ERR_NULL_OBJECT}, {RenderView, ERR_NULL_OBJECT}, {ReadA, ERR_NULL_OBJECT},
          {Prepare, ERR_OK}, {RenderA, ERR_OK}, {ReadA, ERR_OK}}},
        {"new angle table, then render",
         {{Create, ERR_OK}, {Load, ERR_OK}, {Prepare, ERR_OK}, {Size, ERR_OK},
          {RenderA, ERR_OK}, {NewAngles, ERR_OK}, {RenderA, ERR_NULL_OBJECT},
          {RenderView, ERR_NULL_OBJECT}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.Name);
        // Each sequence starts without an engine, whatever the one before left behind; the answer
        // is of no interest.
        static_cast<void>(Send(Step::Release));
        for (size_t index = 0; index < sequence.Steps.size(); ++index) {
            // The same step occurs several times in a sequence, so its index is needed to tell
            // which one failed.
            SCOPED_TRACE(index);
            EXPECT_EQ(Send(sequence.Steps[index].Do), sequence.Steps[index].Answer);
        }
    }
}

// After new voxels by pointer and a preparation, plane A shows the new
// voxels: a constant volume gives a constant image.
TEST_P(ReplaceThenUse, ThePreparationAfterNewVoxelsReadsThem)
{
    ASSERT_EQ(Send(Step::Create), ERR_OK);
    ASSERT_EQ(Send(Step::Load), ERR_OK);
    ASSERT_EQ(Send(Step::Prepare), ERR_OK);
    ASSERT_EQ(Send(Step::Size), ERR_OK);
    ASSERT_EQ(Send(Step::RenderA), ERR_OK);
    ASSERT_EQ(Send(Step::ReadA), ERR_OK);
    // Copied because the second ReadA writes into the same image_.
    const std::vector<uint8_t> before(image_.begin(), image_.begin() + kImageBytes);
    ASSERT_EQ(Send(Step::NewVoxels), ERR_OK);
    // Without this step the next render would answer ERR_NULL_OBJECT, as the sequences above show.
    ASSERT_EQ(Send(Step::Prepare), ERR_OK);
    ASSERT_EQ(Send(Step::RenderA), ERR_OK);
    ASSERT_EQ(Send(Step::ReadA), ERR_OK);
    const std::vector<uint8_t> after(image_.begin(), image_.begin() + kImageBytes);
    EXPECT_NE(after, before);
    // Inside the volume every pixel shows 77; only edge pixels blend it with
    // the background 0.
    size_t inside = 0;
    for (const uint8_t pixel : after) {
        // Mixing 77 with a background of 0 cannot give more than 77, so a larger value would come
        // from the old voxels.
        EXPECT_LE(pixel, 77) << int{pixel};
        inside += pixel == 77 ? 1 : 0;
    }
    // More than 1024 / 8 = 128 pixels must show exactly 77; an empty image would satisfy the upper
    // bound alone.
    EXPECT_GT(inside, kImageBytes / 8);
}

// The function gives each parameter a readable test name; such names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(CartesianAndFan, ReplaceThenUse, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& volume) {
                             return volume.param ? std::string("ScannerFan")
                                               : std::string("CartesianQdr");
                         });

}  // namespace
}  // namespace quadrel::test
