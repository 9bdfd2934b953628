// The VCT scenes on the real driver (llvmpipe, no display): both GL lists
// resolve; the cross scene shows plane 70's image face on (its first row at
// the bottom) with black corners and plane 71 after a quarter turn; the cube
// shows its textured face in the image's colour and an imageless face grey;
// renders repeat exactly and another view's drawing in between changes
// nothing. Colours within 1 per byte; no golden images.

#include <array>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/CrossPlaneRenderer.h"
#include "engine/glview/CubeFaceRenderer.h"
#include "engine/glview/GlContext.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/GlSceneTestSupport.h"
#include "tests/support/EglDisplayStarts.h"

namespace {

using quadrel::CrossPlaneRenderer;
using quadrel::CubeFaceRenderer;
using quadrel::GlSceneBase;
using quadrel::ScanInfoBlock;
using Bgr = std::array<int, 3>;

constexpr int32_t kSide = 256;
constexpr size_t kImageBytes = size_t{kSide} * kSide * 3;

// Quadrant colours of plane 70's image: rows 0-127 (first in memory) are
// the lower half.
constexpr Bgr kLowerLeft{30, 60, 200};
constexpr Bgr kLowerRight{200, 30, 60};
constexpr Bgr kUpperLeft{60, 200, 30};
constexpr Bgr kUpperRight{250, 250, 10};
constexpr Bgr kPlaneB{10, 140, 240};
constexpr Bgr kPlaneC{120, 20, 90};
constexpr Bgr kBlack{0, 0, 0};
// Grey 0.5 of a face without an image.
constexpr Bgr kGrey{128, 128, 128};

std::vector<uint8_t> Solid(const Bgr& colour)
{
    std::vector<uint8_t> image(kImageBytes);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(colour[i % 3]);
    }
    return image;
}

std::vector<uint8_t> Quadrants()
{
    std::vector<uint8_t> image(kImageBytes);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const bool upper = y >= kSide / 2;
            const bool right = x >= kSide / 2;
            const Bgr& c = upper ? (right ? kUpperRight : kUpperLeft) : (right ? kLowerRight : kLowerLeft);
            for (size_t k = 0; k < 3; ++k) {
                image[(static_cast<size_t>(y) * kSide + x) * 3 + k] = static_cast<uint8_t>(c[k]);
            }
        }
    }
    return image;
}

class GlSceneRender : public ::testing::Test {
protected:
    const ScanInfoBlock header_ = quadrel::test::SceneHeader(0.0, 64, 64, 64);

    void SetUp() override
    {
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
        const quadrel::GlApi* api = quadrel::ActiveGlApi();
        ASSERT_NE(api, nullptr);
        ASSERT_TRUE(api->sceneEntries);
    }

    // Attached at 256 x 256 with three 256 x 256 planes.
    void Prepare(GlSceneBase& scene) const
    {
        ASSERT_EQ(scene.AttachOffscreen(&header_, kSide, kSide), ERR_OK);
        for (const int16_t plane : {PLANE_A, PLANE_B, PLANE_C}) {
            ASSERT_EQ(scene.SetProjection(plane, kSide, kSide), ERR_OK);
        }
    }

    static void UploadAll(GlSceneBase& scene, const std::vector<uint8_t>& planeA)
    {
        ASSERT_EQ(scene.UploadPlaneTexture0(0, planeA.data(), 24), ERR_OK);
        ASSERT_EQ(scene.UploadPlaneTexture1(0, Solid(kPlaneB).data(), 24), ERR_OK);
        ASSERT_EQ(scene.UploadPlaneTexture2(0, Solid(kPlaneC).data(), 24), ERR_OK);
    }

    static std::vector<uint8_t> RenderAndRead(GlSceneBase& scene)
    {
        EXPECT_EQ(scene.Render(), ERR_OK);
        std::vector<uint8_t> image(kImageBytes, 0xEE);
        EXPECT_EQ(scene.ReadImage(image.data()), ERR_OK);
        EXPECT_EQ(quadrel::ActiveGlApi()->GetError(), static_cast<GLenum>(GL_NO_ERROR));
        return image;
    }

    // Pixel (x, y) of a read-back, y counted from the bottom row.
    static void ExpectPixel(const std::vector<uint8_t>& image, int32_t x, int32_t y, const Bgr& expected)
    {
        const size_t offset = (static_cast<size_t>(y) * kSide + x) * 3;
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_LE(std::abs(image[offset + k] - expected[k]), 1)
                << "pixel " << x << ", " << y << " byte " << k << " is " << int(image[offset + k]);
        }
    }
};

TEST_F(GlSceneRender, CrossPlanesShowPlane70FaceOnWithItsFirstRowAtTheBottom)
{
    CrossPlaneRenderer scene;
    Prepare(scene);
    UploadAll(scene, Quadrants());
    const std::vector<uint8_t> image = RenderAndRead(scene);
    // The planes span +-127.5 of +-192 units: pixels 43 to 212.
    ExpectPixel(image, 80, 80, kLowerLeft);
    ExpectPixel(image, 176, 80, kLowerRight);
    ExpectPixel(image, 80, 176, kUpperLeft);
    ExpectPixel(image, 176, 176, kUpperRight);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{255, 0}, std::pair{0, 255}, std::pair{255, 255},
                               std::pair{20, 128}}) {
        ExpectPixel(image, x, y, kBlack);
    }
    EXPECT_EQ(RenderAndRead(scene), image);
}

TEST_F(GlSceneRender, AQuarterTurnAboutAxis1ShowsPlane71)
{
    CrossPlaneRenderer scene;
    Prepare(scene);
    UploadAll(scene, Solid(kLowerLeft));
    ASSERT_EQ(scene.Rotate(1, 90), ERR_OK);
    const std::vector<uint8_t> image = RenderAndRead(scene);
    ExpectPixel(image, 80, 80, kPlaneB);
    ExpectPixel(image, 176, 170, kPlaneB);
    ExpectPixel(image, 0, 0, kBlack);
}

TEST_F(GlSceneRender, ANewSurfaceDrawsGreyUntilTheImagesComeAgain)
{
    CrossPlaneRenderer scene;
    Prepare(scene);
    UploadAll(scene, Solid(kLowerLeft));
    ASSERT_EQ(scene.ResizeOffscreen(kSide, kSide), ERR_OK);
    ExpectPixel(RenderAndRead(scene), 80, 80, kGrey);
    UploadAll(scene, Solid(kLowerLeft));
    ExpectPixel(RenderAndRead(scene), 80, 80, kLowerLeft);
}

TEST_F(GlSceneRender, CubeShowsTexturedAndImagelessFaces)
{
    CubeFaceRenderer scene;
    Prepare(scene);
    ASSERT_EQ(scene.UploadPlaneTexture0(0, Solid(kUpperRight).data(), 24), ERR_OK);
    // Half-size 1.5 x 60 = 90 units: pixels 68 to 187.
    ASSERT_EQ(scene.SetScale(6000), ERR_OK);
    const std::vector<uint8_t> front = RenderAndRead(scene);
    ExpectPixel(front, 110, 110, kUpperRight);
    ExpectPixel(front, 20, 20, kBlack);
    // A quarter turn shows a face of axis 0, which has no image.
    ASSERT_EQ(scene.Rotate(1, 90), ERR_OK);
    const std::vector<uint8_t> side = RenderAndRead(scene);
    ExpectPixel(side, 110, 110, kGrey);
    ExpectPixel(side, 20, 20, kBlack);
}

TEST_F(GlSceneRender, AnotherViewsDrawingInBetweenChangesNothing)
{
    CrossPlaneRenderer scene;
    Prepare(scene);
    UploadAll(scene, Quadrants());
    const std::vector<uint8_t> first = RenderAndRead(scene);
    quadrel::GlContext other;
    ASSERT_EQ(other.CreateOffscreen(kSide, kSide), ERR_OK);
    const quadrel::GlApi& gl = other.Api();
    gl.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> again(kImageBytes, 0);
    ASSERT_EQ(scene.ReadImage(again.data()), ERR_OK);
    EXPECT_EQ(again, first);
    EXPECT_EQ(RenderAndRead(scene), first);
}

}  // namespace
