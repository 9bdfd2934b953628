// libsweepcast.so with the real engine on a grey-plus-colour twin (data code
// 51, a ball of colour in a grey volume) written with the volume generator:
// ICM_GET_IMAGE of the colour sub-codes hands over the engine's colour plane
// of the plane just rendered, untouched by the grey post-processing steps and
// flipped only by the flips.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "quadrel/msg3d.h"
#include "sweepcast/msg2d.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/CartesianChannelVolume.h"

namespace sweepcast::test {
namespace {

constexpr int kSide = 48;
constexpr int kDisplay = 160;
constexpr size_t kImageBytes = static_cast<size_t>(kDisplay) * kDisplay;
// Callers hand buffers of the largest image.
constexpr size_t kBufferBytes = 600 * 600;

int32_t Send(uint32_t msg, int32_t cmd = 0, int32_t p0 = 0, int32_t p1 = 0, void* ptr = nullptr,
             void* replyPtr = nullptr)
{
    Msg2DRequest request{msg, cmd, p0, p1, 0, 0, ptr};
    Msg2DReply reply{0, 0, 0, 0, 0, 0, replyPtr};
    return Msg2DPool(&request, &reply);
}

// The engine's own image of a read-back sub-code, straight from its entry.
std::vector<uint8_t> EngineImage(uint32_t subCode)
{
    std::vector<uint8_t> image(kBufferBytes, 0);
    Msg3DRequest request{ECM_GET_IMAGE, subCode, 0, 0, 0, nullptr};
    Msg3DReply reply{0, 0, 0, 0, 0, image.data()};
    EXPECT_EQ(Msg3DPool(&request, &reply), 1u);
    image.resize(kImageBytes);
    return image;
}

std::vector<uint8_t> FlippedLeftRight(std::vector<uint8_t> image)
{
    for (size_t line = 0; line < kDisplay; ++line) {
        const auto first = image.begin() + static_cast<std::ptrdiff_t>(line * kDisplay);
        std::reverse(first, first + kDisplay);
    }
    return image;
}

struct PlaneCase {
    int32_t Execute;
    int32_t GreyImage;
    int32_t ColourImage;
    uint32_t EngineColourImage;
};
constexpr std::array<PlaneCase, 3> kPlanes{{
    {ICC_PLANE_A, ICC_IMAGE_A, ICC_COLOR_IMAGE_A, ECC_COLOR_IMAGE_A},
    {ICC_PLANE_B, ICC_IMAGE_B, ICC_COLOR_IMAGE_B, ECC_COLOR_IMAGE_B},
    {ICC_PLANE_C, ICC_IMAGE_C, ICC_COLOR_IMAGE_C, ECC_COLOR_IMAGE_C},
}};

class ColourTwinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TwinPath() = std::string(SWEEPCAST_TEST_FOLDER) + "/sweepcast-colour-twin-" +
                     std::to_string(getpid()) + ".qdr";
        const quadrel::volumegen::CartesianChannelVolume twin =
            quadrel::volumegen::ColouredBallVolume(kSide, kSide, kSide, DATA_CODE_GREY_COLOR);
        ASSERT_TRUE(quadrel::volumegen::WriteFileBytes(
            TwinPath(), quadrel::volumegen::CartesianQdrBytes(twin)));
    }

    static void TearDownTestSuite() { std::remove(TwinPath().c_str()); }

    static std::string& TwinPath()
    {
        static std::string path;
        return path;
    }

    void SetUp() override
    {
        ASSERT_EQ(Send(ICM_CREATE_VIRTUALSCAN), 1);
        ASSERT_EQ(Send(ICM_INIT_VIRTUALSCAN), 1);
        std::string name = TwinPath();
        ASSERT_EQ(Send(ICM_FILE_LOAD, 0, 0, 0, name.data()), 1);
        ASSERT_EQ(Send(ICM_INIT_MSV), 1);
        ASSERT_EQ(Send(ICM_SET_DISPLAY_SIZE, 0, kDisplay, kDisplay), 1);
        double refSize = 0.0;
        ASSERT_EQ(Send(ICM_GET_REF_SIZE_MM, 0, 0, 0, nullptr, &refSize), 1);
        ASSERT_EQ(Send(ICM_SET_REF_SIZE_MM, 0, 0, 0, &refSize), 1);
        ASSERT_EQ(Send(ICM_SLICE_CONTROL, 0, 0), 1);
    }

    void TearDown() override { Send(ICM_RELEASE_VIRTUALSCAN); }

    // ICM_GET_IMAGE of `cmd` into a fresh caller buffer, cut to the display.
    static std::vector<uint8_t> Image(int32_t cmd)
    {
        std::vector<uint8_t> buffer(kBufferBytes, 0);
        EXPECT_EQ(Send(ICM_GET_IMAGE, cmd, 0, 0, nullptr, buffer.data()), 1);
        buffer.resize(kImageBytes);
        return buffer;
    }
};

// Each plane's colour image is the engine's colour plane: the ball shows as
// coloured pixels around the middle, the corners stay 0, and it is not the
// grey image.
TEST_F(ColourTwinTest, ColourImagesAreTheEnginesColourPlanes)
{
    for (const PlaneCase& plane : kPlanes) {
        SCOPED_TRACE(plane.Execute);
        ASSERT_EQ(Send(ICM_EXECUTE, plane.Execute), 1);
        const std::vector<uint8_t> colour = Image(plane.ColourImage);
        EXPECT_EQ(colour, EngineImage(plane.EngineColourImage));
        const auto coloured = static_cast<size_t>(
            std::count_if(colour.begin(), colour.end(), [](uint8_t pixel) { return pixel != 0; }));
        EXPECT_GT(coloured, kImageBytes / 20);
        EXPECT_LT(coloured, kImageBytes / 2);
        EXPECT_NE(colour[(kDisplay / 2) * kDisplay + kDisplay / 2], 0);
        EXPECT_EQ(colour[0], 0);
        EXPECT_EQ(colour[kImageBytes - 1], 0);
        EXPECT_NE(Image(plane.GreyImage), colour);
    }
}

// The grey steps (sharpen, auto contrast) change the grey image and leave
// the colour image as the engine made it; a left-right flip turns both.
TEST_F(ColourTwinTest, PostProcessingTouchesTheColourImageOnlyThroughTheFlips)
{
    ASSERT_EQ(Send(ICM_EXECUTE, ICC_PLANE_A), 1);
    const std::vector<uint8_t> plainGrey = Image(ICC_IMAGE_A);
    const std::vector<uint8_t> engineColour = EngineImage(ECC_COLOR_IMAGE_A);

    ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_SHARPEN, 1, 512), 1);
    ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_AUTOCONTRAST, 1), 1);
    ASSERT_EQ(Send(ICM_EXECUTE, ICC_PLANE_A), 1);
    EXPECT_NE(Image(ICC_IMAGE_A), plainGrey);
    EXPECT_EQ(Image(ICC_COLOR_IMAGE_A), engineColour);

    ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_FLIPIMAGE_LR, 1), 1);
    ASSERT_EQ(Send(ICM_EXECUTE, ICC_PLANE_A), 1);
    EXPECT_EQ(Image(ICC_COLOR_IMAGE_A), FlippedLeftRight(engineColour));
}

}  // namespace
}  // namespace sweepcast::test
