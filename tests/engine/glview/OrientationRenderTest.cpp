// The orientation picture on a real driver (llvmpipe, no display): a black
// background, the teal shell with the black section plane in it, repeatable
// bytes, slice moves, and isolation from other contexts.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/glview/GlContext.h"
#include "engine/glview/OrientationRenderer.h"
#include "platform/EglOffscreen.h"
#include "quadrel/msg3d.h"
#include "tests/engine/glview/OrientationTestSupport.h"
#include "tests/support/EglDisplayStarts.h"

namespace {

using quadrel::EglOffscreen;
using quadrel::OrientationRenderer;
using quadrel::test::OrientationVolume;
using Image = std::vector<uint8_t>;

struct Pixel {
    int blue;
    int green;
    int red;
};

// Rows are packed without padding, three bytes a pixel in blue, green, red order. In a picture of
// side 96 the pixel (48, 48) starts at byte (48 * 96 + 48) * 3 = 13968.
Pixel At(const Image& image, int32_t side, int32_t x, int32_t y)
{
    const size_t offset = (static_cast<size_t>(y) * side + x) * 3;
    return {image[offset], image[offset + 1], image[offset + 2]};
}

void ExpectBlackCorners(const Image& image, int32_t side)
{
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {side - 1, 0}, {0, side - 1},
                                                                         {side - 1, side - 1}}) {
        const Pixel p = At(image, side, x, y);
        // Channels are bytes and cannot be negative, so a sum of 0 means that all three are 0.
        EXPECT_EQ(p.blue + p.green + p.red, 0) << "corner " << x << ", " << y;
    }
}

// The function is looked up through EglOffscreen and reports on the context current on the calling
// thread. Reading the error also clears it, so a second call does not see the same one again.
GLenum GlError()
{
    const auto getError = reinterpret_cast<decltype(&::glGetError)>(EglOffscreen::ProcAddress("glGetError"));
    return getError();
}

class OrientationRender : public ::testing::TestWithParam<OrientationVolume> {
protected:
    void SetUp() override
    {
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
    }

    // A function that returns a value cannot hold a GoogleTest ASSERT, so a failed Draw or
    // CopyImage is recorded and the image still comes back.
    static Image DrawAndCopy(OrientationRenderer& renderer, int32_t side)
    {
        // The fill 0x77 is not black, so a corner that CopyImage left unwritten would fail the
        // corner check.
        Image image(static_cast<size_t>(side) * side * 3, 0x77);
        EXPECT_EQ(renderer.Draw(), ERR_OK);
        EXPECT_EQ(renderer.CopyImage(image.data()), ERR_OK);
        return image;
    }

    // Takes a new renderer through the steps that DrawAndCopy relies on: geometry, preset, camera,
    // size, then the render target. A failed ASSERT returns from this helper only, and the calling
    // test goes on.
    static void Prepare(OrientationRenderer& renderer, const OrientationVolume& volume, int32_t side)
    {
        ASSERT_EQ(renderer.BuildGeometry(volume.header.data(), volume.LineTable(), volume.FrameTable()), ERR_OK);
        ASSERT_EQ(renderer.SetPreset(100), ERR_OK);
        ASSERT_EQ(renderer.ResetCamera(), ERR_OK);
        ASSERT_EQ(renderer.SetOutputSize(side, side), ERR_OK);
        ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    }
};

INSTANTIATE_TEST_SUITE_P(Volumes, OrientationRender, ::testing::ValuesIn(quadrel::test::OrientationVolumes()),
                         [](const ::testing::TestParamInfo<OrientationVolume>& row) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name once, which binds the names in OrientationVolumes.
                             return std::string(row.param.name);
                         });

TEST_P(OrientationRender, DrawsATealShellOnBlack)
{
    constexpr int32_t kSide = 96;
    OrientationRenderer renderer;
    Prepare(renderer, GetParam(), kSide);
    const Image first = DrawAndCopy(renderer, kSide);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
    ExpectBlackCorners(first, kSide);
    const Pixel centre = At(first, kSide, kSide / 2, kSide / 2);
    EXPECT_GT(centre.blue + centre.green + centre.red, 0);
    // Only the order of the channels is checked, so the shade may vary with the lighting. Green
    // above red also rules out a grey or black pixel.
    EXPECT_GE(centre.blue, centre.green);
    EXPECT_GT(centre.green, centre.red);
    EXPECT_EQ(DrawAndCopy(renderer, kSide), first);

    // Paging plane 70 back by 60 one-voxel slices moves the plane into or out
    // of the shell (the geometry-1 crossing point lies at its fan's apex, the
    // fan opening towards the pages before it): a different picture, still on
    // black.
    ASSERT_EQ(renderer.MoveSlice(1.0, -60.0), ERR_OK);
    // RenderToImage is not called again, so Draw itself has to pick up the moved slice.
    const Image moved = DrawAndCopy(renderer, kSide);
    EXPECT_NE(moved, first);
    ExpectBlackCorners(moved, kSide);
}

class OrientationRenderCases : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!quadrel::test::EglDisplayStarts()) {
            return;
        }
    }
    // Tests pick volumes by position. Entry 0 is built without tables, so it has to stay the
    // Cartesian box; entry 2 is built with its own tables.
    const std::vector<OrientationVolume> volumes_ = quadrel::test::OrientationVolumes();
};

TEST_F(OrientationRenderCases, FullSizePictureOfTheCartesianBox)
{
    constexpr int32_t kSide = ORIENTATION_IMAGE_SIDE;
    OrientationRenderer renderer;
    // No preset or camera reset follows, so this also checks that the camera is usable straight
    // after BuildGeometry.
    ASSERT_EQ(renderer.BuildGeometry(volumes_[0].header.data(), nullptr, nullptr), ERR_OK);
    ASSERT_EQ(renderer.SetOutputSize(kSide, kSide), ERR_OK);
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    Image image(static_cast<size_t>(kSide) * kSide * 3, 0x77);
    ASSERT_EQ(renderer.Draw(), ERR_OK);
    ASSERT_EQ(renderer.CopyImage(image.data()), ERR_OK);
    ExpectBlackCorners(image, kSide);
    const Pixel centre = At(image, kSide, kSide / 2, kSide / 2);
    EXPECT_GE(centre.blue, centre.green);
    EXPECT_GT(centre.green, centre.red);
}

TEST_F(OrientationRenderCases, AnotherContextLeavesThePictureAlone)
{
    constexpr int32_t kSide = 64;
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(volumes_[2].header.data(), volumes_[2].LineTable(), volumes_[2].FrameTable()),
              ERR_OK);
    ASSERT_EQ(renderer.SetOutputSize(kSide, kSide), ERR_OK);
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    Image before(static_cast<size_t>(kSide) * kSide * 3, 0);
    ASSERT_EQ(renderer.Draw(), ERR_OK);
    ASSERT_EQ(renderer.CopyImage(before.data()), ERR_OK);

    quadrel::GlContext other;
    ASSERT_EQ(other.CreateOffscreen(kSide, kSide), ERR_OK);
    // The other context is cleared to white, so a renderer drawing into or reading from it would
    // show up as changed bytes.
    other.Api().ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    other.Api().Clear(GL_COLOR_BUFFER_BIT);

    // The two buffers start with different fills, 0 and 1, so a CopyImage that wrote nothing could
    // not make them equal.
    Image after(before.size(), 1);
    // The test does not switch contexts back, so Draw has to work although another context was
    // used last.
    ASSERT_EQ(renderer.Draw(), ERR_OK);
    ASSERT_EQ(renderer.CopyImage(after.data()), ERR_OK);
    EXPECT_EQ(after, before);
}

TEST_F(OrientationRenderCases, EmptySizeRendersOnePixelAndReleaseTwice)
{
    OrientationRenderer renderer;
    ASSERT_EQ(renderer.BuildGeometry(volumes_[0].header.data(), nullptr, nullptr), ERR_OK);
    ASSERT_EQ(renderer.SetOutputSize(0, 0), ERR_OK);
    ASSERT_EQ(renderer.RenderToImage(), ERR_OK);
    ASSERT_EQ(renderer.Draw(), ERR_OK);
    // A 0 x 0 output is rendered as one pixel, so the copy needs 3 bytes and not 0.
    std::vector<uint8_t> pixel(3, 0x77);
    ASSERT_EQ(renderer.CopyImage(pixel.data()), ERR_OK);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(renderer.ReleaseContext(), ERR_OK);
    // Releasing again is allowed and succeeds, while a copy after the release is refused because
    // there is no picture left to read.
    EXPECT_EQ(renderer.ReleaseContext(), ERR_OK);
    EXPECT_EQ(renderer.CopyImage(pixel.data()), ERR_NULL_OBJECT);
}

}  // namespace
