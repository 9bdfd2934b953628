// The orientation picture through Msg3DPool on the real driver (llvmpipe, no
// display): a prepared Cartesian engine renders, redraws and copies a
// 576 x 576 BGR image with black corners and the teal shell; the image
// follows slice moves and comes back with a restored snapshot.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/support/EglDisplayStarts.h"

namespace quadrel::test {
namespace {

// Used for width and height alike, so the size row, the buffer length and the pixel offsets below
// must all keep to it.
constexpr int32_t kSide = ORIENTATION_IMAGE_SIDE;
// Three bytes a pixel with no padding between rows: a side of 576 gives 576 * 576 * 3 = 995328
// bytes.
constexpr size_t kImageBytes = static_cast<size_t>(kSide) * kSide * 3;

struct Pixel {
    int Blue;
    int Green;
    int Red;
};

// Rows follow one another from y = 0, so pixel (0, 288) starts at byte 288 * 576 * 3 = 497664.
// Both x and y must lie in 0 to kSide - 1.
Pixel At(const std::vector<uint8_t>& image, int32_t x, int32_t y)
{
    const size_t offset = (static_cast<size_t>(y) * kSide + x) * 3;
    return {image[offset], image[offset + 1], image[offset + 2]};
}

class OrientationImage : public EngineStateTest {
protected:
    ScratchFolder folder_;

    void SetUp() override
    {
        EngineStateTest::SetUp();
        // Without a display SetUp stops here, before a file is written or a render asked for.
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
        const std::string path = folder_.File("orientation.qdr");
        // The largest value is 31 * 4 + 27 * 2 + 23 = 201, so the ramp fits a byte without
        // wrapping.
        WriteGreyQdr(path, MakeVolume(32, 28, 24, [](int32_t x, int32_t y, int32_t z) {
                         return static_cast<uint8_t>(x * 4 + y * 2 + z);
                     }));
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_RESET_VIEW, 0, VIEW3D_MODE_NORMAL).Result, ERR_OK);
        // Releasing is accepted here although this fixture has not rendered yet. The size then
        // goes in before the render that makes the context.
        ASSERT_EQ(Msg3DCall(ECM_OH_EXIT, 0).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_SET_SIZE, 0, kSide, kSide).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_RENDER, 0).Result, ERR_OK);
    }

    // Needs an earlier render, because drawing and copying answer ERR_NULL_OBJECT without one. The
    // checks are EXPECT since ASSERT cannot return from a function with a result.
    static std::vector<uint8_t> DrawAndCopy()
    {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ORIENTATION).Result, ERR_OK);
        CanaryBuffer image(kImageBytes);
        EXPECT_EQ(
            Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, 0, 0, 0, nullptr, image.Data()).Result,
            ERR_OK);
        // Catches a copy that writes past the last pixel.
        EXPECT_TRUE(image.UntouchedFrom(kImageBytes));
        return image.Image(kImageBytes);
    }

    static void ExpectOrientationPicture(const std::vector<uint8_t>& image)
    {
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSide - 1, 0},
                                   std::pair{0, kSide - 1}, std::pair{kSide - 1, kSide - 1}}) {
            // Channels are never negative, so a sum of 0 means all three are 0.
            const Pixel corner = At(image, x, y);
            EXPECT_EQ(corner.Blue + corner.Green + corner.Red, 0) << "corner " << x << ", " << y;
        }
        // Somewhere on the middle row the shell shows its hue.
        bool teal = false;
        for (int32_t x = 0; x < kSide && !teal; ++x) {
            const Pixel p = At(image, x, kSide / 2);
            // Compares channels with each other, not with fixed levels, so shading does not
            // matter: (120, 110, 30) passes, while black and a grey such as (90, 90, 90) fail.
            teal = p.Blue > 0 && p.Blue >= p.Green && p.Green > p.Red;
        }
        EXPECT_TRUE(teal);
    }
};

TEST_F(OrientationImage, DrawsTheShellOnBlackAndRepeats)
{
    const std::vector<uint8_t> first = DrawAndCopy();
    ExpectOrientationPicture(first);
    // Compared byte for byte, so drawing must leave nothing behind that alters the next draw.
    EXPECT_EQ(DrawAndCopy(), first);
}

TEST_F(OrientationImage, SliceMoveChangesThePictureAndARestoreBringsItBack)
{
    const std::vector<uint8_t> before = DrawAndCopy();
    // The snapshot has to be taken before the move, or the restore would bring back the moved
    // plane.
    ASSERT_EQ(Msg3DCall(ECM_VIEW_STATE, ECC_VIEW_STATE_READ, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_SELECT_PLANE, ECC_PLANE_A).Result, ERR_OK);
    // Despite its name this row moves the slice, here by 6, for the plane selected just before.
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_ROTATE, 0, 6).Result, ERR_OK);
    const std::vector<uint8_t> moved = DrawAndCopy();
    ExpectOrientationPicture(moved);
    EXPECT_NE(moved, before);
    ASSERT_EQ(Msg3DCall(ECM_VIEW_STATE, ECC_VIEW_STATE_RESTORE, 0).Result, ERR_OK);
    // No new render is asked for: a draw alone must pick up the restored state.
    EXPECT_EQ(DrawAndCopy(), before);
}

// The context is released and the next render makes a new one.
TEST_F(OrientationImage, ExitThenRenderDrawsAgain)
{
    const std::vector<uint8_t> first = DrawAndCopy();
    ASSERT_EQ(Msg3DCall(ECM_OH_EXIT, 0).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ORIENTATION).Result, ERR_NULL_OBJECT);
    std::vector<uint8_t> image(kImageBytes);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, 0, 0, 0, nullptr, image.data()).Result,
              ERR_NULL_OBJECT);
    // The size is not set again, so the match with the first picture also shows that it outlives
    // the release.
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_RENDER, 0).Result, ERR_OK);
    EXPECT_EQ(DrawAndCopy(), first);
}

// A load and its preparation replace the orientation renderer with its
// context: drawing and reading back wait for a new render.
TEST_F(OrientationImage, LoadAndPreparationReplaceTheContext)
{
    const std::vector<uint8_t> first = DrawAndCopy();
    const std::string path = folder_.File("other.qdr");
    // Same extents and values as in SetUp, so the new file's picture can be compared with the
    // first one.
    WriteGreyQdr(path, MakeVolume(32, 28, 24, [](int32_t x, int32_t y, int32_t z) {
                     return static_cast<uint8_t>(x * 4 + y * 2 + z);
                 }));
    ASSERT_EQ(Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, const_cast<char*>(path.c_str())).Result,
              ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ORIENTATION).Result, ERR_NULL_OBJECT);
    std::vector<uint8_t> image(kImageBytes);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, 0, 0, 0, nullptr, image.data()).Result,
              ERR_NULL_OBJECT);
    ASSERT_EQ(Msg3DCall(ECM_RESET_VIEW, 0, VIEW3D_MODE_NORMAL).Result, ERR_OK);
    // Unlike after a plain exit, the view is reset and the size given again before the render.
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_SET_SIZE, 0, kSide, kSide).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_ORIENTATION_RENDER, 0).Result, ERR_OK);
    EXPECT_EQ(DrawAndCopy(), first);
}

}  // namespace
}  // namespace quadrel::test
