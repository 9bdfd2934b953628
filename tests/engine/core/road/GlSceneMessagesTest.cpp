// The engine's VCT scene through Msg3DPool on the real driver (llvmpipe, no
// display): on a prepared volume the cross-plane scene shows its planes
// crossing, the cube-face scene its textured faces; refusals answer their
// codes, and after ECM_GL_RELEASE_SCENE render and read-back find no scene.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/support/EglDisplayStarts.h"

namespace quadrel::test {
namespace {

// Used for the surface and for the plane images alike.
constexpr int32_t kSide = 256;
// Three bytes per pixel and no padding between rows, which the index arithmetic in NearAt relies
// on: 256 * 256 * 3 = 196608.
constexpr size_t kImageBytes = size_t{kSide} * kSide * 3;
using Bgr = std::array<int, 3>;
// Plane images 70, 71, 72 (blue, green, red bytes).
constexpr std::array<Bgr, 3> kPlaneColours{Bgr{30, 60, 200}, Bgr{10, 140, 240}, Bgr{120, 20, 90}};
// Paired by index with kPlaneColours, so the two arrays must keep the same order.
constexpr std::array<uint32_t, 3> kPlaneSubCodes{ECC_PLANE_A, ECC_PLANE_B, ECC_PLANE_C};

// Byte i belongs to channel i % 3, which works because the image is one unbroken run of pixels.
std::vector<uint8_t> Solid(const Bgr& colour)
{
    std::vector<uint8_t> image(kImageBytes);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(colour[i % 3]);
    }
    return image;
}

// Takes a pixel index, not a byte offset, and allows each channel to be off by 1 for rounding in
// the renderer. The bytes are promoted to int, so the difference may be negative before abs.
bool Near(const std::vector<uint8_t>& image, size_t pixel, const Bgr& colour)
{
    for (size_t k = 0; k < 3; ++k) {
        if (std::abs(image[pixel * 3 + k] - colour[k]) > 1) {
            return false;
        }
    }
    return true;
}

// (x, y) with y counted from the bottom row.
bool NearAt(const std::vector<uint8_t>& image, int32_t x, int32_t y, const Bgr& colour)
{
    // Pixel (80, 80) is index 80 * 256 + 80 = 20560, so its bytes start at 61680.
    return Near(image, static_cast<size_t>(y) * kSide + x, colour);
}

// The plane colours and the black background differ by far more than the tolerance, so no pixel
// counts for two planes.
size_t CountNear(const std::vector<uint8_t>& image, const Bgr& colour)
{
    size_t count = 0;
    for (size_t pixel = 0; pixel < image.size() / 3; ++pixel) {
        count += Near(image, pixel, colour) ? 1 : 0;
    }
    return count;
}

class GlSceneMessages : public EngineStateTest {
protected:
    ScratchFolder folder_;

    void SetUp() override
    {
        EngineStateTest::SetUp();
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
        const std::string path = folder_.File("scene.qdr");
        // The largest value is 31 * 4 + 27 * 2 + 23 = 201, which fits a byte.
        WriteGreyQdr(path, MakeVolume(32, 28, 24, [](int32_t x, int32_t y, int32_t z) {
                         return static_cast<uint8_t>(x * 4 + y * 2 + z);
                     }));
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
    }

    // VCT mode, a 256 x 256 surface, 256 x 256 planes and their images.
    static void BuildScene(uint32_t vctSubCode)
    {
        // A failed ASSERT in this helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(Msg3DCall(ECM_SET_VCT_MODE, vctSubCode).Result, ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_GL_CREATE_CONTEXT, ECC_GL_DIB, kSide, kSide).Result, ERR_OK);
        for (const uint32_t plane : kPlaneSubCodes) {
            // Every projection is set before the uploads, because an upload to a plane without one
            // is refused, as RefusalsAnswerTheirCodes shows.
            ASSERT_EQ(Msg3DCall(ECM_GL_SET_PROJECTION, plane, kSide, kSide).Result, ERR_OK);
        }
        for (size_t plane = 0; plane < 3; ++plane) {
            // The buffer is gone after each pass, so the upload must have taken the pixels by the
            // time the call returns.
            std::vector<uint8_t> image = Solid(kPlaneColours[plane]);
            ASSERT_EQ(Msg3DCall(ECM_GL_UPLOAD_PLANE_TEXTURE, kPlaneSubCodes[plane], 0, 0, 0, image.data()).Result,
                      ERR_OK);
        }
    }

    // Renders first so that the image read back includes the turns and scaling sent since the last
    // call. Uses EXPECT because it returns a value, so an image comes back even after a failure.
    static std::vector<uint8_t> ExecuteAndRead()
    {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_GL_SCENE).Result, ERR_OK);
        CanaryBuffer image(kImageBytes);
        EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_GL_SCENE, 0, 0, 0, nullptr, image.Data()).Result, ERR_OK);
        // The bytes behind the image must keep their canary value: the read-back may write
        // kImageBytes and no more.
        EXPECT_TRUE(image.UntouchedFrom(kImageBytes));
        return image.Image(kImageBytes);
    }

    // The scene must stay clear of the surface's corners, where the background is black. With all
    // four tested, the row order does not matter.
    static void ExpectBlackCorners(const std::vector<uint8_t>& image)
    {
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSide - 1, 0}, std::pair{0, kSide - 1},
                                   std::pair{kSide - 1, kSide - 1}}) {
            EXPECT_TRUE(NearAt(image, x, y, {0, 0, 0})) << x << ", " << y;
        }
    }
};

TEST_F(GlSceneMessages, CrossPlanesTurnedShowAllThreePlanes)
{
    BuildScene(ECC_VCT_CROSS);
    const std::vector<uint8_t> straight = ExecuteAndRead();
    // The pixel is 48 away from the centre in x and y, clear of the middle where the other two
    // planes cross this one.
    EXPECT_TRUE(NearAt(straight, 80, 80, kPlaneColours[0]));
    ExpectBlackCorners(straight);
    // Turned about both view axes, each plane shows a face.
    ASSERT_EQ(Msg3DCall(ECM_GL_ROTATE, ECC_AXIS_X, 35).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_GL_ROTATE, ECC_AXIS_Y, 35).Result, ERR_OK);
    const std::vector<uint8_t> turned = ExecuteAndRead();
    ExpectBlackCorners(turned);
    for (size_t plane = 0; plane < 3; ++plane) {
        // 1000 of the 65536 pixels is a low bar: it shows that each plane is visible without
        // fixing its exact outline.
        EXPECT_GT(CountNear(turned, kPlaneColours[plane]), 1000u) << "plane " << 70 + plane;
    }
    // Rendering again without a new turn must give the same bytes, so executing does not itself
    // change the view.
    EXPECT_EQ(ExecuteAndRead(), turned);
    // A further quarter turn about axis 1 changes the picture.
    ASSERT_EQ(Msg3DCall(ECM_GL_ROTATE, ECC_AXIS_Y, 90).Result, ERR_OK);
    EXPECT_NE(ExecuteAndRead(), turned);
}

// The scene is freshly built, so the 90 degrees count from the straight view: plane 70, which
// faced the viewer, gives way to plane 71.
TEST_F(GlSceneMessages, QuarterTurnAboutAxis1ShowsPlane71)
{
    BuildScene(ECC_VCT_CROSS);
    ASSERT_EQ(Msg3DCall(ECM_GL_ROTATE, ECC_AXIS_Y, 90).Result, ERR_OK);
    const std::vector<uint8_t> image = ExecuteAndRead();
    EXPECT_TRUE(NearAt(image, 80, 80, kPlaneColours[1]));
    ExpectBlackCorners(image);
}

TEST_F(GlSceneMessages, CubeShowsPlaneImagesOnItsFaces)
{
    BuildScene(ECC_VCT_CUBE);
    ASSERT_EQ(Msg3DCall(ECM_GL_SCALE, 0, 6000).Result, ERR_OK);
    const std::vector<uint8_t> front = ExecuteAndRead();
    // Probed only 18 pixels from the centre, where the front face lies at this scale while the
    // corners stay black.
    EXPECT_TRUE(NearAt(front, 110, 110, kPlaneColours[0]));
    ExpectBlackCorners(front);
    // Axis 0's faces carry plane 71's image, axis 1's plane 72's.
    ASSERT_EQ(Msg3DCall(ECM_GL_ROTATE, ECC_AXIS_Y, 90).Result, ERR_OK);
    EXPECT_TRUE(NearAt(ExecuteAndRead(), 110, 110, kPlaneColours[1]));
    ASSERT_EQ(Msg3DCall(ECM_GL_ROTATE, ECC_AXIS_X, 90).Result, ERR_OK);
    // Turns add up and nothing resets them between the checks, so the order of the two rotations
    // is part of what is expected here.
    EXPECT_TRUE(NearAt(ExecuteAndRead(), 110, 110, kPlaneColours[2]));
}

TEST_F(GlSceneMessages, ReleaseLeavesNoScene)
{
    BuildScene(ECC_VCT_CROSS);
    // The image is not needed, but the checks inside still prove that a scene rendered before the
    // release.
    static_cast<void>(ExecuteAndRead());
    ASSERT_EQ(Msg3DCall(ECM_GL_RELEASE_SCENE, 0).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_GL_SCENE).Result, ERR_NULL_OBJECT);
    std::vector<uint8_t> image(kImageBytes);
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_GL_SCENE, 0, 0, 0, nullptr, image.data()).Result, ERR_NULL_OBJECT);
    // Turning needs a scene too, so it is refused in the same way as render and read-back.
    EXPECT_EQ(Msg3DCall(ECM_GL_ROTATE, ECC_AXIS_X, 10).Result, ERR_NULL_OBJECT);
}

TEST_F(GlSceneMessages, RefusalsAnswerTheirCodes)
{
    std::vector<uint8_t> image = Solid(kPlaneColours[0]);
    // Creates the surface but sets no projection, which the first case below depends on.
    ASSERT_EQ(Msg3DCall(ECM_GL_CREATE_CONTEXT, ECC_GL_DIB, kSide, kSide).Result, ERR_OK);
    struct Case {
        uint32_t message;
        uint32_t subCode;
        int32_t p0;
        int32_t p1;
        void* ptr;
        uint32_t result;
    };
    // The cases run in order on one engine and each may rely on those before it. The third sets
    // the projection that lets the later upload succeed, the failed window attach removes the
    // scene, and the final 0 by 0 surface brings one back for the last render. Moving a row can
    // change the expected codes.
    const std::vector<Case> cases = {
        {ECM_GL_UPLOAD_PLANE_TEXTURE, ECC_PLANE_A, 0, 0, image.data(), ERR_ALREADY_EXISTS},  // before projection
        {ECM_GL_SET_PROJECTION, ECC_PLANE_A, kSide, 601, nullptr, ERR_OUT_OF_RANGE},
        {ECM_GL_SET_PROJECTION, ECC_PLANE_A, kSide, kSide, nullptr, ERR_OK},
        {ECM_GL_UPLOAD_PLANE_TEXTURE, ECC_PLANE_A, 0, 0, nullptr, ERR_NULL_OBJECT},
        {ECM_GL_UPLOAD_PLANE_TEXTURE, ECC_PLANE_A, 1, 0, image.data(), ERR_OK},
        {ECM_GL_SCALE, 0, 0, 0, nullptr, ERR_OUT_OF_RANGE},
        {ECM_GL_SCALE, 0, -20, 0, nullptr, ERR_OUT_OF_RANGE},
        {ECM_GL_RESIZE_OFFSCREEN, 0, 577, 4, nullptr, ERR_OUT_OF_RANGE},
        {ECM_GET_IMAGE, ECC_IMAGE_GL_SCENE, 0, 0, nullptr, ERR_NULL_OBJECT},  // no output buffer
        {ECM_GL_CREATE_CONTEXT, ECC_GL_WINDOW, 0, 0, nullptr, ERR_BAD_PARAMETER},
        // The failed attach left the slot empty.
        {ECM_EXECUTE, ECC_EXECUTE_GL_SCENE, 0, 0, nullptr, ERR_NULL_OBJECT},
        {ECM_GL_CREATE_CONTEXT, ECC_GL_WINDOW, 77, 0, nullptr, ERR_CREATE_FAILED},
        {ECM_GL_CREATE_CONTEXT, ECC_GL_DIB, -1, 8, nullptr, ERR_OUT_OF_RANGE},
        {ECM_GL_CREATE_CONTEXT, ECC_GL_DIB, 0, 0, nullptr, ERR_OK},  // 0 counts as 1
        {ECM_EXECUTE, ECC_EXECUTE_GL_SCENE, 0, 0, nullptr, ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " sub-code " + std::to_string(c.subCode));
        // The pointer is passed as the input argument. The output argument keeps its default, so
        // the image request in the list has nowhere to write.
        EXPECT_EQ(Msg3DCall(c.message, c.subCode, c.p0, c.p1, 0, c.ptr).Result, c.result);
    }
    // The engine keeps only modes 90 and 91.
    for (const int16_t mode : {int16_t{89}, int16_t{92}, int16_t{0}, int16_t{-90}}) {
        // The values just outside the range, zero and a negated 90 are refused. No step of this
        // test has set a mode, so the cross mode must still be there after each refusal.
        EXPECT_EQ(gEngine->SetVctMode(mode), ERR_BAD_INDEX);
        EXPECT_EQ(gEngine->VctMode(), VCT_MODE_CROSS);
    }
    // An accepted mode does replace the old one, so the unchanged mode above comes from the
    // refusals and not from a setter that ignores its argument.
    EXPECT_EQ(gEngine->SetVctMode(VCT_MODE_CUBE), ERR_OK);
    EXPECT_EQ(gEngine->VctMode(), VCT_MODE_CUBE);
}

}  // namespace
}  // namespace quadrel::test
